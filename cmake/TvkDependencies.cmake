# The Debian packages the player links (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_MIXER REQUIRED IMPORTED_TARGET SDL_mixer)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)
pkg_check_modules(LZO REQUIRED IMPORTED_TARGET lzo2)
# Xlib, which SDL's video runs on here (it comes with SDL's development files).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

find_path(UCL_INCLUDE_DIR ucl/ucl.h REQUIRED)
find_library(UCL_LIBRARY ucl REQUIRED)
add_library(tvk_ucl INTERFACE)
target_include_directories(tvk_ucl INTERFACE ${UCL_INCLUDE_DIR})
target_link_libraries(tvk_ucl INTERFACE ${UCL_LIBRARY})

find_package(Threads REQUIRED)

if(TVK_TESTS)
  find_package(GTest REQUIRED)
  # XTEST: tests that flood a player's window with input as a person would.
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
endif()
if(TVK_BENCH)
  find_package(benchmark REQUIRED)
  find_package(ZLIB REQUIRED)
endif()
