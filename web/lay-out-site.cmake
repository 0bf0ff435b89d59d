# cmake -DSOURCE=web -DSITE=DIR -DSIMD=DIR -DWASM_OPT=wasm-opt -P lay-out-site.cmake: copies the
# page's own files beside the built game, and the game's SIMD build (SIMD/velmora.js and .wasm) as
# velmora-simd.js and .wasm, and writes the service worker with the list of every file, a hash of
# each one's contents, and the version (a hash of them all). Both builds preload the same
# velmora.data, which the site holds once: the layout fails where they do not.
file(GLOB files RELATIVE ${SOURCE} ${SOURCE}/*.html ${SOURCE}/*.css ${SOURCE}/*.webmanifest ${SOURCE}/page.js
  ${SOURCE}/build.js ${SOURCE}/icons/*)
foreach(f ${files})
  configure_file(${SOURCE}/${f} ${SITE}/${f} COPYONLY)
endforeach()
file(SHA256 ${SITE}/velmora.data plain)
file(SHA256 ${SIMD}/velmora.data simd)
if(NOT plain STREQUAL simd)
  message(FATAL_ERROR "${SIMD}/velmora.data is not ${SITE}/velmora.data: the two builds must preload the same files")
endif()
# Each build is what its name says: the plain one validates without WebAssembly SIMD (a browser
# without it runs it), the other does not (it has vector instructions).
set(features --mvp-features --enable-exception-handling --enable-sign-ext --enable-mutable-globals)
execute_process(COMMAND ${WASM_OPT} ${features} ${SITE}/velmora.wasm -o /dev/null RESULT_VARIABLE plain
                ERROR_VARIABLE why OUTPUT_QUIET)
if(NOT plain EQUAL 0)
  message(FATAL_ERROR "${SITE}/velmora.wasm does not validate without WebAssembly SIMD: ${why}")
endif()
execute_process(COMMAND ${WASM_OPT} ${features} ${SIMD}/velmora.wasm -o /dev/null RESULT_VARIABLE simd
                OUTPUT_QUIET ERROR_QUIET)
if(simd EQUAL 0)
  message(FATAL_ERROR "${SIMD}/velmora.wasm has no WebAssembly SIMD instruction")
endif()
foreach(ext js wasm)
  configure_file(${SIMD}/velmora.${ext} ${SITE}/velmora-simd.${ext} COPYONLY)
endforeach()
file(GLOB_RECURSE site RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM site sw.js)
list(SORT site)
set(list "")
set(all "")
foreach(f ${site})
  file(SHA256 ${SITE}/${f} hash)
  string(APPEND all "${f}:${hash}\n")
  string(SUBSTRING ${hash} 0 16 hash)
  string(APPEND list "  \"./${f}\": \"${hash}\",\n")
  # The page's address serves its index.
  if(f STREQUAL "index.html")
    string(PREPEND list "  \"./\": \"${hash}\",\n")
  endif()
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE}/sw.js worker)
string(REPLACE "\"@VELMORA_FILES@\": \"\"" "\n${list}" worker "${worker}")
string(REPLACE "@VELMORA_VERSION@" "${version}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
