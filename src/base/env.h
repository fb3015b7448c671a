#pragma once
// Environment reads that tell apart "unset", "set but not valid UTF-8" and "set" (an empty value
// counts as set). Behind an interface so that start-up can be tested with a table of environments.
#include <map>
#include <optional>
#include <string>

namespace zorvel::base {

struct EnvValue {
  enum class Kind { Unset, NotUnicode, Set };
  Kind kind = Kind::Unset;
  std::string value;  // the value when kind == Set; empty otherwise

  bool is_set() const { return kind == Kind::Set; }
  // Present in the environment at all, whatever its bytes.
  bool present() const { return kind != Kind::Unset; }
};

class Env {
 public:
  virtual ~Env() = default;
  // The raw bytes of the variable, or nullopt when it is not in the environment.
  virtual std::optional<std::string> raw(const std::string& name) const = 0;

  EnvValue read(const std::string& name) const;
  bool present(const std::string& name) const { return raw(name).has_value(); }
};

// The process environment (getenv).
Env& process_env();

// A fixed environment for tests; values are raw bytes (invalid UTF-8 allowed).
class MapEnv final : public Env {
 public:
  MapEnv() = default;
  explicit MapEnv(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  std::optional<std::string> raw(const std::string& name) const override;
  void set(const std::string& name, std::string value) { vars_[name] = std::move(value); }
  void unset(const std::string& name) { vars_.erase(name); }

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace zorvel::base
