#pragma once
// The application: the shell backend, the background workers, the registry of shared states, and the
// clock and environment the client reads. Code above the platform layer receives an AppHandle (a shared, cloneable handle)
// and reaches everything through it.
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "base/clock.h"
#include "base/env.h"
#include "base/fatal.h"
#include "platform/shell.h"
#include "platform/workers.h"

namespace zorvel::platform {

class App {
 public:
  App(std::unique_ptr<Shell> shell, base::Clock& clock, const base::Env& env)
      : shell_(std::move(shell)), clock_(&clock), env_(&env), workers_(clock) {}
  // Never on a worker thread (the owner rule of workers.h): the workers are joined and the shell goes
  // on the thread that owns them. A release on a worker ends the process with a line that says so.
  ~App() {
    if (Workers::on_worker_thread()) base::fatal("platform::App::~App called on a worker thread");
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Shell& shell() { return *shell_; }
  // Every background thread of the client is one of these workers (platform/workers.h).
  Workers& workers() { return workers_; }
  base::Clock& clock() { return *clock_; }
  const base::Env& env() const { return *env_; }

  // Registers the shared state of type T. Registering a type twice is fatal.
  template <class T>
  void register_state(std::shared_ptr<T> value) {
    std::lock_guard lock(states_mu_);
    auto [it, inserted] = states_.emplace(std::type_index(typeid(T)), std::move(value));
    if (!inserted) base::fatal(std::string("state registered twice: ") + typeid(T).name());
  }
  template <class T>
  void register_state(T value) {
    register_state<T>(std::make_shared<T>(std::move(value)));
  }

  // The shared state of type T. A state that was never registered is fatal.
  template <class T>
  T& state() {
    std::lock_guard lock(states_mu_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) base::fatal(std::string("state not registered: ") + typeid(T).name());
    return *std::static_pointer_cast<T>(it->second);
  }

  // The shared state of type T, registered with its default value by the first call. For states that
  // start empty and fill as the client runs (tables of handlers and hooks, queues of counts).
  template <class T>
  T& state_or_default() {
    std::lock_guard lock(states_mu_);
    std::shared_ptr<void>& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *std::static_pointer_cast<T>(slot);
  }

  template <class T>
  bool has_state() {
    std::lock_guard lock(states_mu_);
    return states_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  std::unique_ptr<Shell> shell_;
  base::Clock* clock_;
  const base::Env* env_;
  Workers workers_;  // after the shell: stopped and joined before the shell goes
  std::mutex states_mu_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

using AppHandle = std::shared_ptr<App>;

}  // namespace zorvel::platform
