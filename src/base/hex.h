#pragma once
// Lower-case hexadecimal text of bytes ("\x01\xab" -> "01ab").
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zorvel::base {

std::string hex_lower(std::span<const uint8_t> bytes);
std::string hex_lower(std::string_view bytes);

}  // namespace zorvel::base
