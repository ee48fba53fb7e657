#pragma once
// Names that a big scene holds by the tens of thousands, in few bytes each.
//
// Name: an object's name, one pointer. Copies share the text (a clone shares
// its template's names), so a picture of thousands of beads keeps one text per
// distinct name; the text goes with its last holder.
//
// InternedName: a word from a small fixed vocabulary (mesh names), 4 bytes:
// an index into one table that only grows, so it suits words a program uses
// over and over, never text made from data.
//
// Both read as text (string_view, std::string, ==, +, <<). One thread, like
// the rest of the engine.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace bq {

class Name {
 public:
  Name() = default;
  explicit Name(std::string_view text) : rep_(Make(text)) {}
  Name(const Name& o) : rep_(o.rep_) {
    if (rep_) ++rep_->refs;
  }
  Name(Name&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
  Name& operator=(const Name& o) {
    Name copy(o);
    std::swap(rep_, copy.rep_);
    return *this;
  }
  Name& operator=(Name&& o) noexcept {
    std::swap(rep_, o.rep_);
    return *this;
  }
  Name& operator=(std::string_view text) { return *this = Name(text); }
  Name& operator=(const char* text) { return *this = Name(std::string_view(text)); }
  Name& operator=(const std::string& text) { return *this = Name(std::string_view(text)); }
  ~Name() { Drop(rep_); }

  std::string_view view() const { return rep_ ? std::string_view(rep_->text, rep_->size) : std::string_view(); }
  std::string str() const { return std::string(view()); }
  const char* c_str() const { return rep_ ? rep_->text : ""; }
  size_t size() const { return rep_ ? rep_->size : 0; }
  bool empty() const { return !rep_; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  bool operator==(const Name& o) const { return rep_ == o.rep_ || view() == o.view(); }
  bool operator==(std::string_view text) const { return view() == text; }

 private:
  struct Rep {
    uint32_t refs;
    uint32_t size;
    char text[1];  // size + 1 bytes, the last a terminator
  };
  static Rep* Make(std::string_view text);
  static void Drop(Rep* rep);
  Rep* rep_ = nullptr;
};

class InternedName {
 public:
  InternedName() = default;  // the empty word
  explicit InternedName(std::string_view text) : id_(Intern(text)) {}
  InternedName& operator=(std::string_view text) { return *this = InternedName(text); }
  InternedName& operator=(const char* text) { return *this = InternedName(std::string_view(text)); }
  InternedName& operator=(const std::string& text) { return *this = InternedName(std::string_view(text)); }

  const std::string& str() const { return Text(id_); }  // valid for the program's life
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return id_ == 0; }

  bool operator==(const InternedName& o) const { return id_ == o.id_; }
  bool operator==(std::string_view text) const { return str() == text; }

 private:
  static uint32_t Intern(std::string_view text);
  static const std::string& Text(uint32_t id);
  uint32_t id_ = 0;
};

// Text joins, so that names read as strings in messages.
std::string operator+(const Name& a, std::string_view b);
std::string operator+(std::string_view a, const Name& b);
std::string operator+(const Name& a, const Name& b);
std::ostream& operator<<(std::ostream& out, const Name& n);
std::ostream& operator<<(std::ostream& out, const InternedName& n);

}  // namespace bq
