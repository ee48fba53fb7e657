# The warnings the game's own code is held to, in BQ_WARNINGS. BQ_WERROR makes
# them errors: ./check and the scripts it runs turn it on; it is off by
# default so that a player's build on a newer compiler never stops on a
# warning that compiler added.
option(BQ_WERROR "Treat warnings as errors" OFF)
set(BQ_WARNINGS -Wall -Wextra -Wshadow)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND BQ_WARNINGS -Wpedantic -Wconversion)
elseif(NOT EMSCRIPTEN)
  # clang's -Wconversion also counts signedness, which the tree leaves to
  # the casts it has, and the assert(!"why") idiom; its float and narrowing
  # checks match g++'s.
  list(APPEND BQ_WARNINGS -Wpedantic -Wconversion -Wno-sign-conversion -Wno-string-conversion)
endif()
if(BQ_WERROR)
  list(APPEND BQ_WARNINGS -Werror)
endif()
