# Each library shows others its own folder's headers and no more: its public include directory
# holds only a link to that folder, under the folder's path from the checkout's root, so that
# "extended/extended.h" is found by every library that links extended, and an include of a
# library one does not link fails to build. The layers the README draws are kept so.
function(quorvel_public_headers target folder)
  set(root ${PROJECT_BINARY_DIR}/headers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
