# The engine layer, the game's libraries and the front end's headless part,
# defined once for the desktop (CMakeLists.txt), web (cmake/web.cmake) and
# fuzz (fuzz/CMakeLists.txt) builds. The including build sets first:
#   BQ_PLATFORM_LINK  the engine's own dependencies (JSON and Bullet, as that
#                     build finds them)
#   BQ_DECODER_LINK   libpng and libjpeg-turbo as that build finds them, for
#                     the picture decoder; left unset by the web build (the
#                     browser decodes pictures itself)
#   BQ_APP_LINK       what the front end links besides the game (stb's PNG
#                     writer as that build finds it); left unset by the fuzz
#                     build, which has no front end
#   BQ_APP_IMPORT     ON where the front end has the `import` command (the
#                     desktop)

# The engine layer: no game knowledge.
add_library(platform STATIC ${PLATFORM_SOURCES})
target_include_directories(platform PUBLIC ${BQ_SRC})
# Only the engine's own sources may include platform/internal/.
target_compile_definitions(platform PRIVATE BQ_PLATFORM_INTERNAL=1)
target_link_libraries(platform PUBLIC ${BQ_PLATFORM_LINK})

# Code on bytes from outside (import/): nothing of the engine or the game.
add_library(import STATIC ${IMPORT_SOURCES})
target_include_directories(import PUBLIC ${BQ_SRC})
if(DEFINED BQ_DECODER_LINK)
  add_library(decoders STATIC ${DECODER_SOURCES})
  target_link_libraries(decoders PUBLIC import ${BQ_DECODER_LINK})
endif()

# The game's behaviours, the stage and its scene content. Its assets are found beside
# the program at run time (platform/asset_source.h): nothing of this machine
# is compiled in.
add_library(game STATIC ${GAME_SOURCES})
target_link_libraries(game PUBLIC platform import)

# The front end's headless part: the runner, pacing, the bot, the test hooks
# (no SDL, no GL, so tests link it); each build adds its own windowed parts.
if(DEFINED BQ_APP_LINK)
  set(BQ_APP_SOURCES ${APP_SOURCES})
  if(BQ_APP_IMPORT)
    list(APPEND BQ_APP_SOURCES ${APP_IMPORT_SOURCES})
  endif()
  add_library(app STATIC ${BQ_APP_SOURCES})
  target_link_libraries(app PUBLIC game ${BQ_APP_LINK})
  if(BQ_APP_IMPORT)
    target_link_libraries(app PUBLIC decoders)
  endif()
endif()

# A build folder's programs find the source tree's assets through this link,
# as an installed program finds its own copy.
if(NOT EXISTS "${CMAKE_BINARY_DIR}/assets")
  file(CREATE_LINK "${CMAKE_CURRENT_LIST_DIR}/../assets" "${CMAKE_BINARY_DIR}/assets" SYMBOLIC)
endif()
