#pragma once
// Test names for table rows: the row's `name` with every character but letters and digits as '_'.
#include <cctype>
#include <string>

namespace zorvel::testing {

struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string n = info.param.name;
    for (char& c : n) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return n;
  }
};

}  // namespace zorvel::testing
