# The engine layer and the game's libraries, defined once for the desktop
# (CMakeLists.txt), web (cmake/web.cmake) and fuzz (fuzz/CMakeLists.txt)
# builds. The including build sets BQ_PLATFORM_LINK to the engine's own
# dependencies (JSON and Bullet, as that build finds them) first.

# The engine layer: no game knowledge.
add_library(platform STATIC ${PLATFORM_SOURCES})
target_include_directories(platform PUBLIC ${BQ_SRC})
# Only the engine's own sources may include platform/internal/.
target_compile_definitions(platform PRIVATE BQ_PLATFORM_INTERNAL=1)
target_link_libraries(platform PUBLIC ${BQ_PLATFORM_LINK})

# The game's behaviours and its scene content. Its assets are found beside
# the program at run time (platform/asset_source.h): nothing of this machine
# is compiled in.
add_library(game STATIC ${GAME_SOURCES})
target_link_libraries(game PUBLIC platform)

# A build folder's programs find the source tree's assets through this link,
# as an installed program finds its own copy.
if(NOT EXISTS "${CMAKE_BINARY_DIR}/assets")
  file(CREATE_LINK "${CMAKE_CURRENT_LIST_DIR}/../assets" "${CMAKE_BINARY_DIR}/assets" SYMBOLIC)
endif()
