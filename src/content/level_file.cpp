/*
 * Turns the text of a level file into a palette of groups and a list of beads. One loop reads it
 * in two phases: keyword lines first, then, after the grid line, the remaining lines as rows of
 * symbols. A table from symbol to group index joins the phases, so a group has to be declared
 * before the grid that uses it. The result grows in a local definition and reaches the caller only
 * once the whole-file checks pass, so a failed parse sets the error and leaves the caller's level
 * as it was.
 */
#include "content/level_file.h"

#include <cstdio>
#include <sstream>

namespace bq {

int LevelDefinition::BeadCount(int group) const {
  int n = 0;
  for (auto& b : beads) n += b.group == group;
  return n;
}

namespace {
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  // Without this check a blank string would reach substr with npos as its start, which throws.
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A symbol as a message shows it: quoted when printable, else as its byte value.
std::string Shown(unsigned char ch) {
  if (ch > ' ' && ch <= '~') return std::string("'") + static_cast<char>(ch) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", ch);
  return std::string("byte ") + hex;
}
}  // namespace

bool ParseLevel(const std::string& text, const std::string& fileName, LevelDefinition& out, std::string& error) {
  LevelDefinition def;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool inGrid = false;
  int gridLine = 0, row = 0;
  auto fail = [&](int line, const std::string& why) {
    error = fileName + ":" + std::to_string(std::max(line, 1)) + ": " + why;
    return false;
  };
  int groupOf[256];
  for (int& g : groupOf) g = -1;

  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (inGrid) {
      // Only the right end is cut: leading spaces hold columns, so "  R" puts its bead in column
      // 2.
      std::string line = raw;
      size_t end = line.find_last_not_of(" \t");
      line = end == std::string::npos ? std::string() : line.substr(0, end + 1);
      for (size_t c = 0; c < line.size(); ++c) {
        unsigned char ch = static_cast<unsigned char>(line[c]);
        if (ch == '.' || ch == ' ') continue;
        if (groupOf[ch] < 0)
          return fail(lineNo, "unknown symbol " + Shown(ch) + " (declare it with a group line)");
        if (static_cast<int>(def.beads.size()) == kMaxLevelBeads)
          return fail(lineNo, "more than " + std::to_string(kMaxLevelBeads) + " beads (make the picture smaller)");
        def.beads.push_back({groupOf[ch], static_cast<int>(c), row});
        // Width ends at the rightmost bead, not at the line's end: "..R.." gives 3.
        def.width = std::max(def.width, static_cast<int>(c) + 1);
      }
      // Blank lines are rows too, even after the last bead, and add to the height.
      ++row;
      continue;
    }
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "name") {
      std::string name;
      words >> name;
      if (name.empty()) return fail(lineNo, "name needs a value");
      def.name = name;
    } else if (key == "group") {
      std::string symbol, name;
      int r = -1, g = -1, b = -1;
      words >> symbol >> r >> g >> b >> name;
      // The stream fails on a missing field or a channel that is not a number; the size check also
      // refuses a character of several bytes.
      if (words.fail() || symbol.size() != 1 || name.empty())
        return fail(lineNo, "expected: group <symbol> <red> <green> <blue> <name>");
      unsigned char ch = static_cast<unsigned char>(symbol[0]);
      if (ch == '.' || ch == '#' || ch <= ' ' || ch > '~') return fail(lineNo, "a group symbol must be printable and not '.' or '#'");
      if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return fail(lineNo, "colour channels must be 0..255");
      if (groupOf[ch] >= 0) return fail(lineNo, std::string("symbol '") + symbol + "' declared twice");
      if (name == "final")
        for (auto& grp : def.groups)
          if (grp.name == "final") return fail(lineNo, "only one group may be named \"final\"");
      // Taken before the push, so the size is the index the new group gets.
      groupOf[ch] = static_cast<int>(def.groups.size());
      def.groups.push_back({symbol[0], Color::FromBytes(r, g, b), name});
    } else if (key == "grid") {
      inGrid = true;
      gridLine = lineNo;
    } else {
      return fail(lineNo, "unknown line '" + key + "' (expected name, group or grid)");
    }
  }
  if (def.name.empty()) return fail(lineNo, "no name line");
  if (def.groups.empty()) return fail(lineNo, "no group lines");
  if (!inGrid) return fail(lineNo, "no grid line");
  if (def.beads.empty()) return fail(gridLine, "the grid has no beads (put rows of group symbols after this line)");
  def.height = row;
  for (size_t g = 0; g < def.groups.size(); ++g)
    if (def.BeadCount(static_cast<int>(g)) == 0)
      return fail(gridLine, "group '" + def.groups[g].name + "' has no beads in the grid");
  out = std::move(def);
  return true;
}

}  // namespace bq
