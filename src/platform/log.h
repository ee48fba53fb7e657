#pragma once
// Diagnostics for people: one line per message on standard error. Debug lines (the game's
// tracing) are printed only when verbose is on; warnings and errors always. Tests swap the output
// for a LogCapture, which records every line, debug lines included. Single-threaded by design:
// log from the main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace bq {

namespace Log {
void Info(std::string_view message);     // writes "message"
void Warning(std::string_view message);  // writes "warning: message"
void Error(std::string_view message);    // writes "error: message"
void Debug(std::string_view message);    // writes "message", to standard error only when verbose
void SetVerbose(bool on);                // off at start
// Tests: while on, every error line that no live capture declared (see
// LogCapture::ExpectError), and every declared error that a capture saw
// none of, is kept for TakeUndeclared; the test's run fails on them. Off at
// start: the game keeps nothing.
void WatchUndeclaredErrors(bool on);
std::vector<std::string> TakeUndeclared();
}  // namespace Log

namespace detail {
void WriteLogLine(std::string_view prefix, std::string_view message);
}

// While one exists, log lines are recorded here instead of printed. Captures nest: the innermost
// records, and the one outside it resumes when it ends. End them in reverse order of creation.
class LogCapture {
 public:
  LogCapture();
  // keepLines false: lines are dropped, not recorded (long runs that want quiet).
  explicit LogCapture(bool keepLines);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The recorded lines, with their "warning: " / "error: " prefixes, without newlines.
  const std::vector<std::string>& lines() const { return lines_; }
  // True when any recorded line contains text.
  bool Contains(std::string_view text) const;
  // Declares that error lines containing text are expected while this capture
  // lives (and that at least one comes); see Log::WatchUndeclaredErrors.
  LogCapture& ExpectError(std::string_view text);

 private:
  friend void detail::WriteLogLine(std::string_view, std::string_view);
  struct Expected {
    std::string text;
    bool seen = false;
  };
  LogCapture* outer_;
  bool keep_ = true;
  std::vector<std::string> lines_;
  std::vector<Expected> expected_;
};

}  // namespace bq
