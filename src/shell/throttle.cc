#include "shell/throttle.h"

#include <memory>

#include "platform/ui_thread.h"

namespace zorvel::shell {

void Throttle::request(const platform::AppHandle& app, const std::string& key, Task task) {
  platform::require_ui_thread(app->shell(), "Throttle::request");
  if (auto it = cooling_.find(key); it != cooling_.end()) {
    it->second.waiting = true;
    it->second.task = std::move(task);
    return;
  }
  cooling_[key];
  start_gap(app, key);
  task(app);
}

bool Throttle::waiting(const std::string& key) const {
  auto it = cooling_.find(key);
  return it != cooling_.end() && it->second.waiting;
}

void Throttle::start_gap(const platform::AppHandle& app, const std::string& key) {
  std::weak_ptr<platform::App> weak = app;
  // The throttle lives in the application's state, so it outlives every timer the application runs.
  const bool timer = app->shell().post_after(gap_, [this, weak, key] {
    if (auto live = weak.lock()) gap_ended(live, key);
  });
  // Without a timer nothing would end the gap: the key does not cool, and the next request runs.
  if (!timer) cooling_.erase(key);
}

void Throttle::gap_ended(const platform::AppHandle& app, const std::string& key) {
  auto it = cooling_.find(key);
  if (it == cooling_.end()) return;
  if (!it->second.waiting) {
    cooling_.erase(it);
    return;
  }
  Task task = std::move(it->second.task);
  it->second = Key{};
  start_gap(app, key);
  task(app);
}

}  // namespace zorvel::shell
