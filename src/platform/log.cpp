/*
 * Sends each log line to stderr or, while a LogCapture lives, to the innermost one, and keeps
 * account of errors nobody declared. Captures form a stack linked through outer_ with innermost at
 * its head. While watching is on, undeclared gathers error lines that match no expectation on the
 * stack, and expectations still unmet when their capture ends; taking the list or setting the
 * watch again empties it.
 */
#include "platform/log.h"

#include <cassert>
#include <cstdio>
#include <utility>

namespace bq {

namespace {
constexpr std::string_view kErrorPrefix = "error: ";
LogCapture* innermost = nullptr;
bool verboseOn = false;
bool watching = false;
std::vector<std::string> undeclared;
}

namespace detail {
void WriteLogLine(std::string_view prefix, std::string_view message) {
  std::string line;
  line.reserve(prefix.size() + message.size() + 1);
  line.append(prefix).append(message);
  if (watching && prefix == kErrorPrefix) {
    bool declared = false;
    // The search does not stop at the first match: each expectation that fits, in inner and outer
    // captures alike, is marked seen, so one line can satisfy several.
    for (LogCapture* c = innermost; c; c = c->outer_)
      for (auto& e : c->expected_)
        if (line.find(e.text) != std::string::npos) declared = e.seen = true;
    if (!declared) undeclared.push_back(line);
  }
  if (innermost) {
    // A capture that keeps no lines still swallows them: neither stderr nor an outer capture gets
    // the line.
    if (innermost->keep_) innermost->lines_.push_back(std::move(line));
    return;
  }
  // One write per line so lines from other processes sharing the terminal don't interleave.
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace detail

namespace Log {
void Info(std::string_view message) { detail::WriteLogLine("", message); }
void Warning(std::string_view message) { detail::WriteLogLine("warning: ", message); }
void Error(std::string_view message) { detail::WriteLogLine("error: ", message); }
void Debug(std::string_view message) {
  if (verboseOn || innermost) detail::WriteLogLine("", message);
}
void SetVerbose(bool on) { verboseOn = on; }
void WatchUndeclaredErrors(bool on) {
  watching = on;
  undeclared.clear();
}
std::vector<std::string> TakeUndeclared() { return std::exchange(undeclared, {}); }
}  // namespace Log

LogCapture::LogCapture() : outer_(innermost) { innermost = this; }
LogCapture::LogCapture(bool keepLines) : outer_(innermost), keep_(keepLines) { innermost = this; }

LogCapture::~LogCapture() {
  if (watching)
    for (const Expected& e : expected_)
      if (!e.seen) undeclared.push_back("an error declared expected was never logged: \"" + e.text + "\"");
  assert(innermost == this && "LogCapture ended out of order");
  // With asserts compiled out, a capture that ends out of order passes this test by and is
  // unlinked by the loop below.
  if (innermost == this) {
    innermost = outer_;
    return;
  }
  // Unlink from the middle so no capture is left pointing at this one.
  for (LogCapture* c = innermost; c; c = c->outer_)
    if (c->outer_ == this) c->outer_ = outer_;
}

LogCapture& LogCapture::ExpectError(std::string_view text) {
  expected_.push_back({std::string(text)});
  return *this;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const std::string& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace bq
