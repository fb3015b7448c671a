#pragma once
// Failures are values: an operation returns its result or the text of what went wrong.
#include <expected>
#include <string>
#include <utility>

namespace zorvel {

template <class T>
using Result = std::expected<T, std::string>;

// Result<void> with the error case spelt out at the call site: `return fail("no such tab");`
inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace zorvel
