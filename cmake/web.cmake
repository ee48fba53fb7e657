# The web build (emcmake cmake -S . -B build-web): the same sources as the
# desktop (cmake/sources.cmake), compiled with Emscripten. Two programs:
#   bramblequay_node.js  the headless game for Node (one file, the real file
#                        system): the quick determinism check against the
#                        native build
#   site/bramblequay.js  the page's game: WebGL2, touch, saves in IndexedDB
# Bullet and Dear ImGui come from Debian's sources of the desktop's versions,
# fetched into build-web/sources/ by `scripts/deps web`.

set(BQ_WEB_SOURCES "${CMAKE_BINARY_DIR}/sources" CACHE PATH "Debian's bullet and imgui sources, unpacked")
file(GLOB BQ_BULLET_DIR LIST_DIRECTORIES true "${BQ_WEB_SOURCES}/bullet-*")
file(GLOB BQ_IMGUI_DIR LIST_DIRECTORIES true "${BQ_WEB_SOURCES}/imgui-*")
list(FILTER BQ_BULLET_DIR INCLUDE REGEX "/bullet-[^/]*$")
list(FILTER BQ_IMGUI_DIR INCLUDE REGEX "/imgui-[^/]*$")
if(NOT BQ_BULLET_DIR OR NOT BQ_IMGUI_DIR)
  message(FATAL_ERROR "Bullet's and Dear ImGui's sources are missing from ${BQ_WEB_SOURCES}: run scripts/deps web")
endif()

# Header-only libraries of the desktop build, without the rest of the host's
# /usr/include (whose C library headers must not mix with Emscripten's).
set(BQ_WEB_INCLUDE "${CMAKE_BINARY_DIR}/include")
file(MAKE_DIRECTORY "${BQ_WEB_INCLUDE}")
foreach(dir nlohmann CLI)
  if(NOT EXISTS "${BQ_WEB_INCLUDE}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${BQ_WEB_INCLUDE}/${dir}" SYMBOLIC)
  endif()
endforeach()

# The same game bit for bit: IEEE arithmetic as written, no contraction into
# fused multiply-adds, no fast-math; wasm's own sqrt is exact like the CPU's.
set(BQ_WEB_FLAGS -fwasm-exceptions -ffp-contract=off -fno-fast-math)
add_compile_options(${BQ_WEB_FLAGS})
# Compiled for size: the page's wasm is most of what a player downloads (a quarter smaller than
# at -O3), and its frame waits on the browser's drawing, not on our code. The physics steps every
# frame and stays at -O3 (set on its library below).
add_compile_options(-Os)
add_link_options(-fwasm-exceptions)

add_library(bullet STATIC
  ${BQ_BULLET_DIR}/src/btLinearMathAll.cpp
  ${BQ_BULLET_DIR}/src/btBulletCollisionAll.cpp
  ${BQ_BULLET_DIR}/src/btBulletDynamicsAll.cpp)
target_include_directories(bullet SYSTEM PUBLIC ${BQ_BULLET_DIR}/src)
target_compile_options(bullet PRIVATE -w -O3)

# Without glDrawElementsBaseVertex (WebGL2), 32-bit indices keep every draw
# list in one vertex range (app/render/gl.h).
add_library(imgui STATIC
  ${BQ_IMGUI_DIR}/imgui.cpp ${BQ_IMGUI_DIR}/imgui_draw.cpp
  ${BQ_IMGUI_DIR}/imgui_tables.cpp ${BQ_IMGUI_DIR}/imgui_widgets.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${BQ_IMGUI_DIR})
target_compile_definitions(imgui PUBLIC "ImDrawIdx=unsigned int" IMGUI_DISABLE_DEMO_WINDOWS)
target_compile_options(imgui PRIVATE -w)

include(${CMAKE_CURRENT_LIST_DIR}/warnings.cmake)
add_compile_options(${BQ_WARNINGS} -Wno-deprecated-experimental-coroutine)

# stb's PNG writer (saved pictures, app/picture_capture.cpp), compiled from Debian's header.
if(NOT EXISTS "${BQ_WEB_INCLUDE}/stb_image_write.h")
  file(CREATE_LINK "/usr/include/stb/stb_image_write.h" "${BQ_WEB_INCLUDE}/stb_image_write.h" SYMBOLIC)
endif()
# and its font rasteriser (the kept picture's title, app/keepsake.cpp).
if(NOT EXISTS "${BQ_WEB_INCLUDE}/stb_truetype.h")
  file(CREATE_LINK "/usr/include/stb/stb_truetype.h" "${BQ_WEB_INCLUDE}/stb_truetype.h" SYMBOLIC)
endif()
file(WRITE "${CMAKE_BINARY_DIR}/stb_image_write.cpp" "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(stb_image_write STATIC "${CMAKE_BINARY_DIR}/stb_image_write.cpp")
target_include_directories(stb_image_write SYSTEM PUBLIC ${BQ_WEB_INCLUDE})
target_compile_options(stb_image_write PRIVATE -w)

set(BQ_PLATFORM_LINK bullet)
set(BQ_APP_LINK stb_image_write)
set(BQ_APP_IMPORT OFF)  # the browser decodes pictures itself
include(${CMAKE_CURRENT_LIST_DIR}/libraries.cmake)
target_include_directories(platform SYSTEM PUBLIC ${BQ_SRC}/platform/web_compat ${BQ_WEB_INCLUDE})

# WebAssembly memory starts small and grows as a level needs it.
set(BQ_WEB_LINK -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sTOTAL_STACK=1MB)

add_executable(bramblequay_node src/app/main.cpp)
target_link_libraries(bramblequay_node PRIVATE app)
target_compile_definitions(bramblequay_node PRIVATE BQ_VERSION="${PROJECT_VERSION}")
target_link_options(bramblequay_node PRIVATE ${BQ_WEB_LINK}
  -sSINGLE_FILE=1 -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/node_pre.js")

add_executable(bramblequay src/app/main.cpp ${APP_RENDER_SOURCES} ${APP_PAGE_SOURCES})
target_link_libraries(bramblequay PRIVATE app imgui)
target_compile_definitions(bramblequay PRIVATE BQ_VERSION="${PROJECT_VERSION}" BQ_WEB_PAGE=1)
set(BQ_SITE "${CMAKE_BINARY_DIR}/site")
set_target_properties(bramblequay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${BQ_SITE}" SUFFIX ".js")

# The picture library in a package of its own (library.data, its file list in
# library.js.metadata), loaded beside the game's (bramblequay.data: the levels
# of the rotation and the interface's font, cut down to what it draws).
set(BQ_LIBRARY_LOADER "${CMAKE_BINARY_DIR}/library/library.js")
file(GLOB_RECURSE BQ_LIBRARY_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/Library/*)
add_custom_command(
  OUTPUT ${BQ_SITE}/library.data ${BQ_SITE}/library.js.metadata ${BQ_LIBRARY_LOADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BQ_SITE} ${CMAKE_BINARY_DIR}/library
  COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${BQ_SITE}/library.data
          --preload ${CMAKE_CURRENT_SOURCE_DIR}/assets/Library@/assets/Library
          --js-output=${BQ_LIBRARY_LOADER} --separate-metadata
  COMMAND ${CMAKE_COMMAND} -E rename ${BQ_LIBRARY_LOADER}.metadata ${BQ_SITE}/library.js.metadata
  DEPENDS ${BQ_LIBRARY_FILES}
  COMMENT "Packing the picture library"
  VERBATIM)
add_custom_target(library_package DEPENDS ${BQ_SITE}/library.data ${BQ_LIBRARY_LOADER})
add_dependencies(bramblequay library_package)

target_link_options(bramblequay PRIVATE ${BQ_WEB_LINK}
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_bq_web_bot_take,_bq_web_bot_sent,_bq_web_bot_ack,_bq_web_photo,_bq_web_file,_bq_web_text,_bq_web_button,_bq_web_state,_bq_web_store_trouble -sEXPORTED_RUNTIME_METHODS=FS -lidbfs.js
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js"
  "SHELL:--pre-js ${BQ_LIBRARY_LOADER}"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets/Levels@/assets/Levels"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets/Fonts@/assets/Fonts")
set_property(TARGET bramblequay APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js ${BQ_LIBRARY_LOADER})

# The rest of the site: the page, its manifest, service worker and icons.
file(GLOB BQ_SITE_FILES CONFIGURE_DEPENDS web/site/*)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BQ_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BQ_SITE_FILES} ${BQ_SITE}
  DEPENDS ${BQ_SITE_FILES})
