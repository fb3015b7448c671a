/*
 * Writes diagnostic lines to standard error, or to the newest LogCapture when one is alive, and
 * escapes foreign text for such lines. The captures form a linked list through previous_, headed
 * by g_capture; one mutex guards that list and the lines stored in each capture. Escaping is a
 * separate step: print_error_line writes what it is given, so callers pass foreign text through
 * escape_for_log first.
 */
#include "base/log.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "base/utf8.h"

namespace zorvel::base {
namespace {

// A function-local static is built on first use, so logging also works while other static objects
// are still being constructed. The mutex is not recursive: code that holds it must not call
// print_error_line.
std::mutex& log_mutex() {
  static std::mutex mu;
  return mu;
}

// The newest capture alive; null when lines go to standard error. Guarded by log_mutex().
LogCapture* g_capture = nullptr;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // One write may take only part of the bytes, so the rest is tried again, as is a call
    // interrupted by a signal. Other errors drop the remainder silently.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void print_error_line(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::lock_guard lock(log_mutex());
  if (g_capture != nullptr) {
    g_capture->lines_.emplace_back(line);
    return;
  }
  std::string out;
  out.reserve(line.size() + 1);
  out.append(line);
  out.push_back('\n');
  // The lock is still held here, so lines of several threads do not mix even when a write is
  // split.
  write_all(STDERR_FILENO, out);
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_byte_escape(std::string& out, unsigned char c) {
  out += "\\x";
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xf]);
}

void append_code_point_escape(std::string& out, char32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(cp >> shift) & 0xf]);
}

}  // namespace

std::string escape_for_log(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    const Utf8Step step = decode_utf8(text);
    if (!step.well_formed()) {
      // A byte that starts no character: a terminal may read a lone 0x80-0x9f as a C1 control.
      append_byte_escape(out, c);
      text.remove_prefix(1);
      continue;
    }
    if (!is_log_escaped(step.cp)) {
      out.append(text.substr(0, step.length));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (step.cp < 0x80) {
      append_byte_escape(out, c);
    } else {
      append_code_point_escape(out, step.cp);
    }
    text.remove_prefix(step.length);
  }
  return out;
}

LogCapture::LogCapture() {
  std::lock_guard lock(log_mutex());
  previous_ = g_capture;
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(log_mutex());
  // Captures end in reverse order of their start; unlink this one wherever it is all the same.
  for (LogCapture** p = &g_capture; *p != nullptr; p = &(*p)->previous_) {
    // Unlinking through the pointer that leads here covers both cases: the head, where g_capture
    // moves back, and the middle, where the newer capture's previous_ skips this one.
    if (*p == this) {
      *p = previous_;
      break;
    }
  }
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(log_mutex());
  return lines_;
}

void LogCapture::clear() {
  std::lock_guard lock(log_mutex());
  lines_.clear();
}

bool LogCapture::contains(std::string_view line) const {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::lock_guard lock(log_mutex());
  for (const auto& l : lines_) {
    if (l == line) return true;
  }
  return false;
}

}  // namespace zorvel::base
