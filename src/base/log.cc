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

// Code points that must not reach a terminal or log viewer as they are: C1 controls, the bidi
// embedding, override and isolate controls and marks, and the line and paragraph separators.
bool escaped_code_point(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
         (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its code point; 0 when the
// first byte starts none.
size_t utf8_sequence(std::string_view s, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  size_t len;
  char32_t min;
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    len = 2, cp = b0 & 0x1f, min = 0x80;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    len = 3, cp = b0 & 0x0f, min = 0x800;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return len;
}

}  // namespace

std::string escape_for_log(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7f) {
            append_byte_escape(out, c);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      text.remove_prefix(1);
      continue;
    }
    char32_t cp = 0;
    const size_t len = utf8_sequence(text, cp);
    if (len == 0) {
      // A byte that starts no character: a terminal may read a lone 0x80-0x9f as a C1 control.
      append_byte_escape(out, c);
      text.remove_prefix(1);
    } else {
      if (escaped_code_point(cp)) {
        append_code_point_escape(out, cp);
      } else {
        out.append(text.substr(0, len));
      }
      text.remove_prefix(len);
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
