#pragma once
// Diagnostics: single lines on standard error ("[desktop] ...", "[native] ..."). Tests capture them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvel::base {

// Writes `line` followed by a newline to standard error (or to the installed capture), as one write.
// A trailing newline already in `line` is not doubled.
void print_error_line(std::string_view line);

// Text from a remote site or a page, made safe for a log line, so that a hostile text can neither
// forge further lines nor reorder or hide what a reader sees: C0 controls and DEL are written as \n,
// \r, \t or \xHH; C1 controls, bidi controls (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069) and the line and paragraph separators as \uHHHH; bytes that are no well-formed UTF-8
// as \xHH. Every other character is kept.
std::string escape_for_log(std::string_view text);

// While alive, error lines go to this object instead of standard error (process-wide; tests only).
// Captures nest: the newest one alive receives the lines; when it ends, the one before it does.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;  // each without its trailing newline
  void clear();
  bool contains(std::string_view line) const;

 private:
  friend void print_error_line(std::string_view line);
  std::vector<std::string> lines_;  // guarded by the log's mutex
  LogCapture* previous_ = nullptr;
};

}  // namespace zorvel::base
