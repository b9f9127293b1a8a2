# The libraries the browser build needs, compiled from Debian's source
# packages (scripts/web-sources unpacks them into TINTORA_WEB_SOURCES) into
# the build folder, under the names the desktop's find_package gives them:
# ZLIB::ZLIB, PNG::PNG, JPEG::JPEG, Freetype::Freetype, GIF::GIF, and
# ImageQuant::ImageQuant for libimagequant. Emscripten's own
# ports download their sources, so none is used. The builds stay in the build
# folder: a second configure or build of it reuses them.
set(TINTORA_WEB_SOURCES "${CMAKE_SOURCE_DIR}/.cache/web-sources" CACHE PATH
    "Unpacked Debian source packages of FreeType, libjpeg-turbo, libpng, zlib, giflib and libimagequant")

function(tintora_web_source out package)
  file(GLOB found LIST_DIRECTORIES true "${TINTORA_WEB_SOURCES}/${package}-[0-9]*")
  if(NOT found)
    message(FATAL_ERROR "No source of ${package} in ${TINTORA_WEB_SOURCES}: run scripts/web-sources")
  endif()
  list(GET found 0 dir)
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

tintora_web_source(zlib_dir zlib)
tintora_web_source(png_dir libpng1.6)
tintora_web_source(jpeg_dir libjpeg-turbo)
tintora_web_source(freetype_dir freetype)
tintora_web_source(gif_dir giflib)
tintora_web_source(imagequant_dir libimagequant)

# Third-party code keeps its own warnings out of ours.
set(web_third_party_flags -w)

# zlib and libpng are small and plain C: compiled here from their file lists
# (Debian's zlib source lacks files its own CMake build expects).
set(zlib_files adler32 compress crc32 deflate gzclose gzlib gzread gzwrite inflate infback inftrees inffast
               trees uncompr zutil)
list(TRANSFORM zlib_files PREPEND "${zlib_dir}/")
list(TRANSFORM zlib_files APPEND ".c")
add_library(web_zlib STATIC ${zlib_files})
target_include_directories(web_zlib SYSTEM PUBLIC "${zlib_dir}")
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)
target_compile_options(web_zlib PRIVATE ${web_third_party_flags})
add_library(ZLIB::ZLIB ALIAS web_zlib)

set(png_files png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite
              pngwtran pngwutil)
list(TRANSFORM png_files PREPEND "${png_dir}/")
list(TRANSFORM png_files APPEND ".c")
set(png_config_dir "${CMAKE_BINARY_DIR}/deps/png")
configure_file("${png_dir}/scripts/pnglibconf.h.prebuilt" "${png_config_dir}/pnglibconf.h" COPYONLY)
add_library(web_png STATIC ${png_files})
target_include_directories(web_png SYSTEM PUBLIC "${png_dir}" "${png_config_dir}")
target_compile_options(web_png PRIVATE ${web_third_party_flags})
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PNG::PNG ALIAS web_png)

# giflib and libimagequant are plain C too; giflib has no CMake build, and
# libimagequant's would build a shared library and look for OpenMP. Neither
# uses SSE in WebAssembly.
set(gif_files dgif_lib egif_lib gif_err gif_font gif_hash gifalloc openbsd-reallocarray quantize)
list(TRANSFORM gif_files PREPEND "${gif_dir}/")
list(TRANSFORM gif_files APPEND ".c")
add_library(web_gif STATIC ${gif_files})
target_include_directories(web_gif SYSTEM PUBLIC "${gif_dir}")
# Used only when a GIF is saved, and small beside the decoders that run at
# every open: built for size, to keep the bundle small.
set(web_for_size_flags -Os)
target_compile_options(web_gif PRIVATE ${web_third_party_flags} ${web_for_size_flags})
add_library(GIF::GIF ALIAS web_gif)

set(imagequant_files libimagequant blur mediancut mempool nearest pam kmeans)
list(TRANSFORM imagequant_files PREPEND "${imagequant_dir}/")
list(TRANSFORM imagequant_files APPEND ".c")
add_library(web_imagequant STATIC ${imagequant_files})
target_include_directories(web_imagequant SYSTEM PUBLIC "${imagequant_dir}")
target_compile_options(web_imagequant PRIVATE ${web_third_party_flags} ${web_for_size_flags} -std=c99)
add_library(ImageQuant::ImageQuant ALIAS web_imagequant)

# libjpeg-turbo and FreeType configure themselves: their own CMake builds,
# run once into the build folder.
include(ExternalProject)
set(web_cmake_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS=${web_third_party_flags}"
  "-DCMAKE_C_FLAGS_RELEASE=${CMAKE_C_FLAGS_RELEASE}")

# Its type-size probes run a program, which the compiler's Node.js emulator
# cannot start here; wasm32 sizes are fixed anyway.
set(jpeg_build "${CMAKE_BINARY_DIR}/deps/libjpeg-turbo")
ExternalProject_Add(web_jpeg_build
  SOURCE_DIR "${jpeg_dir}"
  BINARY_DIR "${jpeg_build}"
  # The decoder's C paths at -O3, for the compiler to vectorise what it can.
  CMAKE_ARGS ${web_cmake_args} "-DCMAKE_C_FLAGS_RELEASE=-O3 -msimd128 -DNDEBUG" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
             -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target jpeg-static
  BUILD_BYPRODUCTS "${jpeg_build}/libjpeg.a"
  INSTALL_COMMAND "")
add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
file(MAKE_DIRECTORY "${jpeg_build}")
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION "${jpeg_build}/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${jpeg_dir};${jpeg_build}")
add_dependencies(JPEG::JPEG web_jpeg_build)

set(freetype_build "${CMAKE_BINARY_DIR}/deps/freetype")
ExternalProject_Add(web_freetype_build
  SOURCE_DIR "${freetype_dir}"
  BINARY_DIR "${freetype_build}"
  # Its compressed fonts go through the zlib above, as Debian builds it.
  # Small rather than fast: each glyph is rendered once and then drawn from
  # the cache, and FreeType is the largest part of the module.
  CMAKE_ARGS ${web_cmake_args} "-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=OFF -DFT_REQUIRE_ZLIB=ON
             -DZLIB_INCLUDE_DIR=${zlib_dir}
             -DZLIB_LIBRARY=$<TARGET_FILE:web_zlib> -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
             -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target freetype
  BUILD_BYPRODUCTS "${freetype_build}/libfreetype.a"
  INSTALL_COMMAND "")
add_library(Freetype::Freetype STATIC IMPORTED GLOBAL)
file(MAKE_DIRECTORY "${freetype_build}/include")
set_target_properties(Freetype::Freetype PROPERTIES
  IMPORTED_LOCATION "${freetype_build}/libfreetype.a"
  INTERFACE_INCLUDE_DIRECTORIES "${freetype_build}/include;${freetype_dir}/include"
  INTERFACE_LINK_LIBRARIES web_zlib)
add_dependencies(Freetype::Freetype web_freetype_build)
