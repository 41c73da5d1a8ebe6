# The game layer's include path. Game code includes "platform/X.h" and headers of the
# game folders by the same "folder/X.h" form as everywhere else, so the path is a folder
# of the build tree holding links to exactly those folders: engine/ and app/ are not in
# it. The libraries that live in the system include folder cannot be hidden that way, so
# the same folder shadows their headers with ones that stop the build with the reason.
# GLM and fmt stay reachable: they are part of the platform API (platform/Math.h,
# platform/Log.h).
set(HELLWAVE_GAME_INCLUDE ${CMAKE_BINARY_DIR}/game_include)
file(MAKE_DIRECTORY ${HELLWAVE_GAME_INCLUDE})
foreach(folder platform ${HELLWAVE_GAME_FOLDERS})
  if(NOT EXISTS ${HELLWAVE_GAME_INCLUDE}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${HELLWAVE_GAME_INCLUDE}/${folder} SYMBOLIC)
  endif()
endforeach()

set(HELLWAVE_ENGINE_ONLY_HEADERS
  SDL.h SDL2/SDL.h SDL2/SDL_audio.h SDL2/SDL_events.h SDL2/SDL_gamecontroller.h
  sqlite3.h nlohmann/json.hpp nlohmann/json_fwd.hpp spdlog/spdlog.h
  epoxy/gl.h btBulletDynamicsCommon.h bullet/btBulletDynamicsCommon.h
  BulletCollision/CollisionDispatch/btCollisionWorld.h LinearMath/btVector3.h
  recastnavigation/Recast.h recastnavigation/DetourNavMesh.h
  recastnavigation/DetourNavMeshQuery.h recastnavigation/DetourCrowd.h
  tweeny/tweeny.h stb/stb_truetype.h stb/stb_image.h stb/stb_image_write.h
  tiny_gltf.h)
foreach(header ${HELLWAVE_ENGINE_ONLY_HEADERS})
  file(CONFIGURE OUTPUT ${HELLWAVE_GAME_INCLUDE}/${header} CONTENT
    "#error \"${header} is an engine library header: game code sees only platform/\"\n")
endforeach()

# hellwave_game_library(NAME SOURCES...): an object library of game code.
function(hellwave_game_library name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${HELLWAVE_GAME_INCLUDE})
  target_compile_options(${name} PRIVATE ${HELLWAVE_WARNINGS})
  target_compile_definitions(${name} PUBLIC GLM_FORCE_XYZW_ONLY)
  target_link_libraries(${name} PUBLIC glm::glm fmt::fmt)
endfunction()
