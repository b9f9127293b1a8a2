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
