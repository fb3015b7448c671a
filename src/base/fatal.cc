#include "base/fatal.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zorvel::base {

void fatal(std::string_view message) {
  // Straight to file descriptor 2 in one write: no capture, no locks, since the process is ending and
  // the failing code may hold any of them.
  std::string line(message);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  std::_Exit(kFatalExitCode);
}

}  // namespace zorvel::base
