# cmake -DSOURCE=web -DSITE=DIR -P lay-out-site.cmake: copies the page's own files beside the
# built game and writes the service worker with the list of every file, a hash of each one's
# contents, and the version (a hash of them all).
file(GLOB files RELATIVE ${SOURCE} ${SOURCE}/*.html ${SOURCE}/*.css ${SOURCE}/*.webmanifest ${SOURCE}/page.js
  ${SOURCE}/icons/*)
foreach(f ${files})
  configure_file(${SOURCE}/${f} ${SITE}/${f} COPYONLY)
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
