# Every header is included by its path from the top of the tree
# ("refdata/crc32.h"), but no target has the top of the tree on its include
# path. Each folder is reached instead through an include tree of its own in
# the build folder, which holds that folder alone (a link to it), and a
# library's tree is on the include path of the library and of whatever links
# it. A target so includes the headers of the libraries it links and no
# others: refdata/, which links platform/ alone, cannot include a header of
# listing/ or scan/. The layers are the links between the libraries.

set(VORN_INCLUDE_TREES ${PROJECT_BINARY_DIR}/include-trees)

# vorn_include_tree(FOLDER VARIABLE): sets VARIABLE to the include tree of the
# source folder FOLDER (made again when it leads elsewhere, as after the
# source tree moved).
function(vorn_include_tree folder variable)
  set(tree ${VORN_INCLUDE_TREES}/${folder})
  set(link ${tree}/${folder})
  set(target ${PROJECT_SOURCE_DIR}/${folder})
  set(current "")
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
  endif()
  if(NOT current STREQUAL target)
    file(REMOVE ${link})
    file(MAKE_DIRECTORY ${tree})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
  endif()
  set(${variable} ${tree} PARENT_SCOPE)
endfunction()

# vorn_include_folder(TARGET SCOPE FOLDER): FOLDER's headers on TARGET's
# include path, with SCOPE (PUBLIC: also on that of whatever links TARGET).
function(vorn_include_folder target scope folder)
  vorn_include_tree(${folder} tree)
  target_include_directories(${target} ${scope} ${tree})
endfunction()

# vorn_check_layer(LIBRARY FOLDER): FOLDER's headers are LIBRARY's. Makes
# LIBRARY's include tree public and adds to the build one source file that
# includes every header of FOLDER, compiled as LIBRARY's users compile: a
# header that includes one of a library LIBRARY does not link, even one that
# no source file of LIBRARY includes, fails the build.
function(vorn_check_layer library folder)
  vorn_include_folder(${library} PUBLIC ${folder})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(SORT headers)
  set(content "// Every header of ${folder}/, on the include path of ${library}'s users.\n")
  foreach(header ${headers})
    string(APPEND content "#include \"${header}\"\n")
  endforeach()
  set(check ${PROJECT_BINARY_DIR}/layer-checks/${folder}_headers.cpp)
  file(CONFIGURE OUTPUT ${check} CONTENT "${content}")
  add_library(${library}_headers OBJECT ${check})
  target_link_libraries(${library}_headers PRIVATE ${library})
endfunction()
