#pragma once
// The web origins built into the program (set at configure time; see CMakeLists.txt). Core code takes
// origins from the Config it is given, so unit tests can use any origin without a rebuild.
#include <string>

namespace zorvel::shell {

struct Origins {
  std::string service = ZORVEL_SERVICE_ORIGIN;  // e.g. "https://www.zorveljobs.com"
  std::string career = ZORVEL_CAREER_ORIGIN;
};

}  // namespace zorvel::shell
