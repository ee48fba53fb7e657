/*
 * Keeps name text in two ways. A Name points to one counted block holding header and characters
 * together, made with one reference and freed when the last is dropped. An InternedName is an
 * index into a shared table whose entries are added on first use and never removed.
 */
#include "platform/name.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <ostream>
#include <unordered_map>

#include "platform/small_alloc.h"

namespace bq {

Name::Rep* Name::Make(std::string_view text) {
  if (text.empty()) return nullptr;
  auto* rep = static_cast<Rep*>(detail::SmallAlloc(offsetof(Rep, text) + text.size() + 1));
  rep->refs = 1;
  rep->size = static_cast<uint32_t>(text.size());
  std::memcpy(rep->text, text.data(), text.size());
  rep->text[text.size()] = '\0';
  return rep;
}

void Name::Drop(Rep* rep) {
  if (!rep || --rep->refs != 0) return;
  // The size must match the one Make allocated, so change both formulas together.
  detail::SmallFree(rep, offsetof(Rep, text) + rep->size + 1);
}

namespace {
struct Words {
  std::deque<std::string> texts{std::string()};  // a deque keeps references stable
  // Keys view the strings in texts; id 0 is seeded as the empty word to match a default
  // InternedName.
  std::unordered_map<std::string_view, uint32_t> ids{{std::string_view(), 0}};
};
Words& W() {
  static Words* w = new Words();  // outlives static destructors that still read names
  return *w;
}
}  // namespace

uint32_t InternedName::Intern(std::string_view text) {
  Words& w = W();
  if (auto it = w.ids.find(text); it != w.ids.end()) return it->second;
  w.texts.emplace_back(text);
  auto id = static_cast<uint32_t>(w.texts.size() - 1);
  // The key must view the stored copy, since the caller's text may not outlive this call.
  w.ids.emplace(w.texts.back(), id);
  return id;
}

const std::string& InternedName::Text(uint32_t id) { return W().texts[id]; }

std::string operator+(const Name& a, std::string_view b) {
  std::string s(a.view());
  s.append(b);
  return s;
}

std::string operator+(std::string_view a, const Name& b) {
  std::string s(a);
  s.append(b.view());
  return s;
}

std::string operator+(const Name& a, const Name& b) { return a + b.view(); }

std::ostream& operator<<(std::ostream& out, const Name& n) { return out << n.view(); }
std::ostream& operator<<(std::ostream& out, const InternedName& n) { return out << n.str(); }

}  // namespace bq
