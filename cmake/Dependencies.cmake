# Every library comes from a Debian package: installed by tools/setup.sh for the desktop, built
# for WebAssembly from Debian's source packages by tools/web/build-deps.sh for the page (found
# there through the prefix that emcmake is given: see tools/web/README.md).
#
# VELMORA_PLATFORM_LIBS: what only one target links. The desktop finds fonts with fontconfig and
# fetches with libcurl; the page carries its fonts and fetches with the browser.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf)
# The mixer and the picture library: what the first frame of a run does not need.
pkg_check_modules(SDL2_LATE REQUIRED IMPORTED_TARGET SDL2_image SDL2_mixer)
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
  set(VELMORA_PLATFORM_LIBS PkgConfig::FONTCONFIG)
endif()

# VELMORA_LATE_LIBRARIES: on the desktop the libraries only some runs use (the sound mixer, the
# picture library, libcurl, SQLite) are opened when first needed (engine/platform/SharedLibrary.h),
# by these file names (their Debian packages' sonames, which the Debian package depends on); the
# page links them in. Either way their headers come from these packages.
if(VELMORA_WEB)
  set(VELMORA_LATE_LIBRARIES OFF)
  set(VELMORA_LATE_LIBS PkgConfig::SDL2_LATE SQLite::SQLite3)
  set(VELMORA_LATE_INCLUDES "")
else()
  set(VELMORA_LATE_LIBRARIES ON)
  set(VELMORA_LATE_LIBS ${CMAKE_DL_LIBS})
  set(VELMORA_LATE_INCLUDES ${SDL2_LATE_INCLUDE_DIRS} ${CURL_INCLUDE_DIRS} ${SQLite3_INCLUDE_DIRS})
endif()
set(VELMORA_LATE_LIBRARY_FILES VELMORA_MIXER_LIBRARY="libSDL2_mixer-2.0.so.0"
    VELMORA_IMAGE_LIBRARY="libSDL2_image-2.0.so.0" VELMORA_CURL_LIBRARY="libcurl.so.4"
    VELMORA_SQLITE_LIBRARY="libsqlite3.so.0")

# Threads on the page need a cross-origin isolated server and a threads build of the libraries
# (tools/web/build-deps.sh --threads); without them everything runs on the main thread.
if(VELMORA_WEB)
  option(VELMORA_WEB_THREADS "Build the page with threads (needs a cross-origin isolated server)" OFF)
  set(VELMORA_HAVE_THREADS ${VELMORA_WEB_THREADS})
else()
  set(VELMORA_HAVE_THREADS ON)
endif()
