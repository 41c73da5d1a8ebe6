# The libraries of Debian's archive we build on; see docs/libraries.md for why each.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)

add_library(hellwave_deps INTERFACE)
target_link_libraries(hellwave_deps INTERFACE
  PkgConfig::SQLITE3 nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt glm::glm Threads::Threads)
target_compile_definitions(hellwave_deps INTERFACE GLM_FORCE_XYZW_ONLY)
add_library(hellwave::deps ALIAS hellwave_deps)
