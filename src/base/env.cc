/*
 * Sorts a variable's raw bytes into unset, not Unicode or set. The bytes come from the virtual
 * raw(), so the process environment and a fixed map go through the same check.
 */
#include "base/env.h"

#include <cstdlib>

#include "base/url.h"

namespace zorvel::base {

EnvValue Env::read(const std::string& name) const {
  std::optional<std::string> bytes = raw(name);
  if (!bytes) return {};
  // The value is left empty, so the rejected bytes can be had only from raw().
  if (!is_valid_utf8(*bytes)) return {EnvValue::Kind::NotUnicode, {}};
  return {EnvValue::Kind::Set, std::move(*bytes)};
}

namespace {

class ProcessEnv final : public Env {
 public:
  std::optional<std::string> raw(const std::string& name) const override {
    // getenv is safe against concurrent getenv; the client never calls setenv after start-up.
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  }
};

}  // namespace

Env& process_env() {
  static ProcessEnv env;
  return env;
}

std::optional<std::string> MapEnv::raw(const std::string& name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

}  // namespace zorvel::base
