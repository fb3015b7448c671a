#pragma once
// Files put into the program by cmake/embed.cmake: ZORVEL_EMBEDDED(sym) declares the bytes of the
// file embedded under `sym` and defines `sym_view()` returning them (without the NUL that follows).
#include <cstddef>
#include <string_view>

#define ZORVEL_EMBEDDED(sym)                                                                    \
  extern "C" const unsigned char sym[];                                                         \
  extern "C" const unsigned char sym##_end[];                                                   \
  inline std::string_view sym##_view() {                                                        \
    return {reinterpret_cast<const char*>(sym), static_cast<std::size_t>(sym##_end - sym) - 1}; \
  }
