# Compiler settings shared by every target of the project.
add_library(tintora_options INTERFACE)
target_compile_options(tintora_options INTERFACE -Wall -Wextra)
if(TINTORA_WERROR)
  target_compile_options(tintora_options INTERFACE -Werror)
endif()
if(TINTORA_SANITIZE)
  target_compile_options(tintora_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                   -fno-omit-frame-pointer)
  target_link_options(tintora_options INTERFACE -fsanitize=address,undefined)
endif()

# Sources of a folder, so that adding a file needs no edit here.
function(tintora_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
if(TINTORA_FUZZ)
  # Coverage for libFuzzer in every object; the fuzzers link its driver.
  target_compile_options(tintora_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                   -fno-omit-frame-pointer)
  target_link_options(tintora_options INTERFACE -fsanitize=address,undefined)
endif()

# A folder of the build tree that holds a link to each of the given folders
# of `base` and nothing else; on a target's include path it makes those
# folders' headers reachable as "folder/header.h" and no others. It is made
# anew at every configure, so a link left from an earlier list of folders
# does not go on compiling until a clean build.
function(tintora_header_root out name base)
  set(root ${CMAKE_BINARY_DIR}/header-roots/${name})
  file(REMOVE_RECURSE ${root})
  foreach(dir IN LISTS ARGN)
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${base}/${dir} ${root}/${dir} SYMBOLIC)
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# A library of one folder of the program. Its headers are seen by those who
# link it, and it sees only the folders of what it links (`USES`), so an
# include of a folder above it does not compile. `HEADERS` names single
# headers of another folder that it may include without linking that folder
# (header-only constants); they sit on its header root beside its own folder,
# so those who link it see them too, and nothing else of that folder.
function(tintora_program_library folder)
  cmake_parse_arguments(arg "" "" "USES;LIBS;HEADERS" ${ARGN})
  tintora_header_root(root program/${folder} ${CMAKE_SOURCE_DIR} ${folder} ${arg_HEADERS})
  tintora_sources(srcs ${folder})
  add_library(tintora_${folder} STATIC ${srcs})
  target_include_directories(tintora_${folder} PUBLIC ${root})
  list(TRANSFORM arg_USES PREPEND tintora_)
  target_link_libraries(tintora_${folder} PUBLIC ${arg_USES} tintora_platform tintora_options ${arg_LIBS})
endfunction()
