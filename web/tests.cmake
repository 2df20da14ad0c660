# The shared unit tests, the golden test and the golden digests, built for wasm and run under
# node (ctest --test-dir build-web/web). GoogleTest comes from Debian's source of it
# (libgtest-dev installs it in /usr/src/googletest), built here for wasm. Tests that need a
# terminal, other processes or the POSIX settings file stay out, each listed as a skipped test
# that says why.
set(googletest_source /usr/src/googletest CACHE PATH "GoogleTest's source, built for wasm")
if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
  message(FATAL_ERROR "QUORVEL_WEB_TESTS needs GoogleTest's source in ${googletest_source}: "
                      "install libgtest-dev")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${googletest_source} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own code is not held to our warnings.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

include(GoogleTest)
enable_testing()

# Node runs each test program with the real file system (the golden files, a home of its own);
# the wasm inside the script, since node 20 cannot fetch a separate one from disk.
set(node_test_link_options -sSINGLE_FILE=1 -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
add_library(web_test_support STATIC ${tests_dir}/support/headless.cpp ${tests_dir}/support/screen_text.cpp
                                    ${tests_dir}/support/bytes.cpp ${tests_dir}/support/temp_dir.cpp)
target_include_directories(web_test_support PUBLIC ${tests_dir} ${PROJECT_SOURCE_DIR})
target_link_libraries(web_test_support PUBLIC console)
add_library(web_test_main STATIC ${tests_dir}/support/test_main.cpp)
target_link_libraries(web_test_main PUBLIC gtest)

# name, libraries, sources
function(add_web_test name libraries)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${libraries} web_test_support web_test_main)
  target_link_options(${name} PRIVATE ${node_test_link_options})
  link_with_debian_node(${name})
  # Node by its path: emcmake passes node with an option node 20 no longer knows.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${QUORVEL_NODE})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
endfunction()

add_web_test(extended_test extended ${tests_dir}/extended/extended_test.cpp)
add_web_test(elementary_test extended ${tests_dir}/extended/elementary_test.cpp)
add_web_test(filter_test filter ${tests_dir}/filter/filter_test.cpp)
add_web_test(console_test console ${tests_dir}/console/screen_test.cpp ${tests_dir}/console/sign_off_test.cpp
             ${tests_dir}/console/cprintf_test.cpp ${tests_dir}/console/glyphs_test.cpp)
add_web_test(settings_codec_test settings_format ${tests_dir}/settings/codec_test.cpp)
add_web_test(calc_test "app;calc;filter;extended"
             ${tests_dir}/calc/nearest_extended_test.cpp ${tests_dir}/calc/value_argument_test.cpp
             ${tests_dir}/calc/standard_parts_test.cpp ${tests_dir}/calc/band_response_test.cpp
             ${tests_dir}/calc/spice_deck_test.cpp ${tests_dir}/calc/standard_set_test.cpp
             ${tests_dir}/calc/amplifier_test.cpp ${tests_dir}/calc/tolerance_test.cpp
             ${tests_dir}/calc/record_format_test.cpp)
# Trying every standard set is slow in wasm too: a share of the designs, as under emulation.
target_compile_definitions(calc_test PRIVATE BRUTE_FORCE_SHARE_PER_CENT=20)
add_web_test(app_test app ${tests_dir}/app/options_test.cpp ${tests_dir}/app/quoted_test.cpp)
add_web_test(golden_test app ${tests_dir}/golden/golden_test.cpp)
target_compile_definitions(golden_test PRIVATE QUORVEL_GOLDEN_FILE="${tests_dir}/golden/golden.txt")
add_web_test(golden_digest_test app ${tests_dir}/golden/digest_test.cpp)
target_compile_definitions(golden_digest_test PRIVATE QUORVEL_DIGEST_FILE="${tests_dir}/golden/digests.txt")

# What stays out, and why: ctest lists each as skipped.
set(skipped
    "extended_x87_test: the x87 witness is x86 hardware, not wasm"
    "console_terminal_test keys_test lifecycle e2e: the real terminal (ncursesw, signals, ptys, tmux)"
    "settings_tests exit_allocation_tests: the POSIX settings file, the page's store is tested in the browser"
    "flow_test parameter_keys_test help_manual_test: the flow over the POSIX settings file and the manual pages, the page's tests run the flow in the browser"
    "spice formats install: they run the native program and the simulators"
    "double_text_test: its witness, the double-conversion library, is not built for wasm")
set(number 0)
foreach(reason IN LISTS skipped)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE ":.*" "" names "${reason}")
  string(REPLACE " " "_" names "${names}")
  add_test(NAME web_skips_${names} COMMAND ${CMAKE_COMMAND} -E echo "not under node: ${reason}")
  set_tests_properties(web_skips_${names} PROPERTIES SKIP_REGULAR_EXPRESSION "not under node")
endforeach()
