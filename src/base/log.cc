#include "base/log.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace zorvel::base {
namespace {

std::mutex& log_mutex() {
  static std::mutex mu;
  return mu;
}

// The newest capture alive; null when lines go to standard error. Guarded by log_mutex().
LogCapture* g_capture = nullptr;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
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
  write_all(STDERR_FILENO, out);
}

std::string escape_for_log(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xf]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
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
