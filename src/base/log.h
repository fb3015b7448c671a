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

// Text from a remote site or a page, made safe for a log line: control characters (and DEL) are
// written as \n, \r, \t or \xHH, so a hostile text cannot forge further lines.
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
