#pragma once
// The JSON value type of the game: keys keep their insertion order, so files written back keep the
// layout they were read with. For .cpp files; headers that only name the type include
// <nlohmann/json_fwd.hpp> instead.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace bq {
using Json = nlohmann::ordered_json;

// Reads `text` as exactly one JSON object, the way every record file of the game is read. The
// parser takes a NUL as the end of the text, so a NUL is refused: whatever followed it would go
// unseen. A member named twice in one object is refused too. On a refusal, `error` says why (`record` names what the text should be, for the NUL's
// message) and `out` is left as it was.
inline bool ParseJsonObject(const std::string& text, Json& out, std::string& error, const char* record = nullptr) {
  if (text.find('\0') != std::string::npos) {
    error = "a NUL byte in the text";
    if (record) error += std::string(" (a ") + record + " is one JSON record and nothing after it)";
    return false;
  }
  // The parser keeps the last of a member named twice; a record like that was not written by us
  // and is refused, so that no reader picks either value.
  std::vector<std::set<std::string>> keys;
  std::string twice;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) keys.emplace_back();
    else if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
    else if (event == Json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second &&
             twice.empty())
      twice = parsed.get<std::string>();
    return true;
  };
  Json j = Json::parse(text, watch, false);
  if (j.is_discarded() || !j.is_object()) {
    error = j.is_discarded() ? "not valid JSON" : "not a JSON object";
    return false;
  }
  if (!twice.empty()) {
    error = "member \"" + twice + "\" appears twice";
    return false;
  }
  out = std::move(j);
  return true;
}
}  // namespace bq
