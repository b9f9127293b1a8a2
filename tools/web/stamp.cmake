# Writes the page and its service worker into the web folder with the
# build's stamp, a hash of every file the page loads and of the two
# templates, so that each build that changes anything is a new offline copy.
#   cmake -DSOURCE=tools/web -DFOLDER=build/web -P stamp.cmake
set(hashes "")
foreach(file ${FOLDER}/tintora.js ${FOLDER}/tintora.wasm ${FOLDER}/tintora.data ${FOLDER}/icon-192.png
             ${FOLDER}/icon-512.png ${SOURCE}/index.html ${SOURCE}/sw.js ${SOURCE}/manifest.webmanifest)
  file(SHA256 ${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 stamp "${hashes}")
string(SUBSTRING ${stamp} 0 16 TINTORA_WEB_BUILD)
configure_file(${SOURCE}/index.html ${FOLDER}/index.html @ONLY)
configure_file(${SOURCE}/sw.js ${FOLDER}/sw.js @ONLY)
