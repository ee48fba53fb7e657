#pragma once
// The JSON value type of the game: keys keep their insertion order, so files written back keep the
// layout they were read with. For .cpp files; headers that only name the type include
// <nlohmann/json_fwd.hpp> instead.
#include <nlohmann/json.hpp>

namespace bq {
using Json = nlohmann::ordered_json;
}  // namespace bq
