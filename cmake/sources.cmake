# The source lists every build of the game compiles from: the desktop build
# (CMakeLists.txt), the web build (cmake/web.cmake) and the fuzz targets
# (fuzz/CMakeLists.txt). A folder added here is built by all of them.
get_filename_component(BQ_SRC "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)

# The engine layer: no game knowledge.
file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS ${BQ_SRC}/platform/*.cpp)
# Code on bytes from outside, free of the engine and the game: the importer, and apart from
# it the picture decoder over libpng and libjpeg-turbo (the browser decodes pictures itself).
file(GLOB IMPORT_SOURCES CONFIGURE_DEPENDS ${BQ_SRC}/import/*.cpp)
list(FILTER IMPORT_SOURCES EXCLUDE REGEX ".*/picture_decoder\\.cpp$")
set(DECODER_SOURCES ${BQ_SRC}/import/picture_decoder.cpp)
# The game's behaviours, the stage, and its scene content.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${BQ_SRC}/game/*.cpp ${BQ_SRC}/picture/*.cpp ${BQ_SRC}/player/*.cpp ${BQ_SRC}/motion/*.cpp ${BQ_SRC}/ui/*.cpp
  ${BQ_SRC}/effects/*.cpp ${BQ_SRC}/analytics/*.cpp ${BQ_SRC}/util/*.cpp ${BQ_SRC}/prototypes/*.cpp
  ${BQ_SRC}/stage/*.cpp ${BQ_SRC}/content/*.cpp)
# The front end's part without a window: runner, pacing, bot, the headless front end and the
# soak (main.cpp is the program's own), and apart from it the desktop's `import` command.
file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${BQ_SRC}/app/*.cpp ${BQ_SRC}/app/headless/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/(main|import_command)\\.cpp$")
set(APP_IMPORT_SOURCES ${BQ_SRC}/app/import_command.cpp)
# The renderer both windowed front ends draw with, then each one's own part.
file(GLOB APP_RENDER_SOURCES CONFIGURE_DEPENDS ${BQ_SRC}/app/render/*.cpp)
file(GLOB APP_DESKTOP_SOURCES CONFIGURE_DEPENDS ${BQ_SRC}/app/desktop/*.cpp)
file(GLOB APP_PAGE_SOURCES CONFIGURE_DEPENDS ${BQ_SRC}/app/web/*.cpp)
