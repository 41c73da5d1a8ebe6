# The libraries of Debian's archive we build on; see docs/libraries.md for why each.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)
# glTF models (engine/render/GltfLoader.cpp): a shared library with its own JSON reader.
find_package(TinyGLTF REQUIRED)

# Recast/Detour ship no pkg-config or CMake files on Debian: headers and plain libraries.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
# stb (stb_truetype, stb_image_write) and tweeny are header-only here.
find_path(STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)

add_library(hellwave_deps INTERFACE)
target_link_libraries(hellwave_deps INTERFACE
  PkgConfig::SQLITE3 PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::BULLET
  ${RECAST_LIBRARY} ${DETOUR_LIBRARY} ${DETOUR_CROWD_LIBRARY}
  nlohmann_json::nlohmann_json TinyGLTF::TinyGLTF spdlog::spdlog fmt::fmt glm::glm Threads::Threads)
target_include_directories(hellwave_deps SYSTEM INTERFACE ${RECAST_INCLUDE_DIR} ${STB_INCLUDE_DIR} ${TWEENY_INCLUDE_DIR})
target_compile_definitions(hellwave_deps INTERFACE GLM_FORCE_XYZW_ONLY
  HELLWAVE_FONT_DIR="/usr/share/fonts/truetype/dejavu")
add_library(hellwave::deps ALIAS hellwave_deps)
