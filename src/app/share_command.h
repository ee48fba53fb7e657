#pragma once
// `bramblequay share NAME` and `bramblequay open LINK`: a picture passed on as
// a link (import/share_code.h) and kept again where it arrives.
#include <cstdio>
#include <string>

namespace bq {

// Where a link opens the game when the command line gives no --address: the
// web build's own address as `./play --web` serves it.
inline constexpr const char* kDefaultShareAddress = "http://localhost:8080/";

// Prints the link of NAME: a picture of your own or imported ("Fox"), a library
// picture ("Library/animals/Fox") or a level of the rotation ("Heart"). Returns
// the exit code (0, or 1 with one line on `err`).
int RunShare(const std::string& name, const std::string& address, std::FILE* out = stdout, std::FILE* err = stderr);

// Keeps the link's picture in the data folder's levels/ as an import does (-2,
// -3, ... when its name is taken; a picture already kept is not kept twice),
// reports it, and gives its level name in `levelName`. A bad link gets one line
// on `err`, exit code 1, and nothing is written.
int RunOpen(const std::string& link, std::string& levelName, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace bq
