# The messages of the code, as xgettext finds them in the calls of messages::translated, each
# with a translation in po/de.po (msgcmp).
#   cmake -DXGETTEXT=... -DMSGCMP=... -DSOURCE_DIR=... -DOUT=....pot -P check_catalogue.cmake
if(NOT XGETTEXT OR NOT MSGCMP)
  message(FATAL_ERROR "xgettext and msgcmp are needed (package gettext)")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/app/*.h"
     "${SOURCE_DIR}/console/*.cpp" "${SOURCE_DIR}/messages/*.cpp")
execute_process(COMMAND "${XGETTEXT}" --language=C++ --from-code=UTF-8 --keyword=translated --output=${OUT}
                        ${sources}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${err}")
endif()
file(STRINGS "${OUT}" found REGEX "^msgid \"..*\"$")
list(LENGTH found count)
if(count LESS 30)
  message(FATAL_ERROR "xgettext found only ${count} messages: are the calls still translated(...)?")
endif()
execute_process(COMMAND "${MSGCMP}" "${SOURCE_DIR}/po/de.po" "${OUT}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "po/de.po lacks messages of the code:\n${err}")
endif()
