#pragma once
// The few failures that the client does not survive (a state registered twice or missing, a start
// URL that does not parse, a thread that cannot be started, ...): one line on standard error, then
// the process ends with exit code 101.
#include <string_view>

namespace zorvel::base {

inline constexpr int kFatalExitCode = 101;

[[noreturn]] void fatal(std::string_view message);

}  // namespace zorvel::base
