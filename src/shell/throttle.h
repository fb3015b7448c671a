#pragma once
// Work that a page can ask for as often as it likes (an injection on every title report, the tab-list
// push on every title change) runs at most once per gap for each key: the first request runs at once,
// requests within the gap after a run are folded into one run at the gap's end, and that run reads
// the state of its own moment, so the last request is always honoured. At most one run per key waits
// at any time. UI thread only; the waits are shell timers.
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "platform/app.h"

namespace zorvel::shell {

class Throttle {
 public:
  using Task = std::function<void(const platform::AppHandle& app)>;

  explicit Throttle(std::chrono::milliseconds gap) : gap_(gap) {}

  // Runs `task` now when no run of `key` happened within the gap; otherwise makes sure one run of
  // `key` follows at the gap's end (the task given last is the one run). UI thread.
  void request(const platform::AppHandle& app, const std::string& key, Task task);

  // Whether a run of `key` is due at a gap's end. For tests.
  bool waiting(const std::string& key) const;

 private:
  struct Key {
    bool waiting = false;  // a run is due at the end of the current gap
    Task task;
  };
  void gap_ended(const platform::AppHandle& app, const std::string& key);
  void start_gap(const platform::AppHandle& app, const std::string& key);

  std::chrono::milliseconds gap_;
  // Keys within a gap after a run; a key leaves when its gap ends with nothing waiting.
  std::map<std::string, Key> cooling_;
};

}  // namespace zorvel::shell
