# Every library comes from a Debian package: installed by tools/setup.sh for the desktop, built
# for WebAssembly from Debian's source packages by tools/web/build-deps.sh for the page (found
# there through the prefix that emcmake is given: see tools/web/README.md).
#
# VELMORA_PLATFORM_LIBS: what only one target links. The desktop finds fonts with fontconfig and
# fetches with libcurl; the page carries its fonts and fetches with the browser.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf SDL2_mixer)
# FreeType, which SDL2_ttf is built on, read directly for glyph advances and coverage.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)

if(EMSCRIPTEN)
  set(VELMORA_WEB ON)
  set(VELMORA_PLATFORM_LIBS "")
else()
  set(VELMORA_WEB OFF)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  find_package(CURL REQUIRED)
  set(VELMORA_PLATFORM_LIBS PkgConfig::FONTCONFIG CURL::libcurl)
endif()

# Threads on the page need a cross-origin isolated server and a threads build of the libraries
# (tools/web/build-deps.sh --threads); without them everything runs on the main thread.
if(VELMORA_WEB)
  option(VELMORA_WEB_THREADS "Build the page with threads (needs a cross-origin isolated server)" OFF)
  set(VELMORA_HAVE_THREADS ${VELMORA_WEB_THREADS})
else()
  set(VELMORA_HAVE_THREADS ON)
endif()
