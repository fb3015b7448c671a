#include "fill/fill_workers.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace zorvel::fill {

namespace {

struct Kind {
  std::string_view name;
  size_t limit;
  std::atomic<size_t> running{0};
};

Kind g_kinds[] = {{kNativeWorkers, kNativeWorkerLimit}, {kAiWorkers, kAiWorkerLimit}, {kInjectWorkers, kInjectWorkerLimit}};

Kind* kind_of(std::string_view name) {
  for (auto& k : g_kinds) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

}  // namespace

Result<void> spawn_fill_worker(const platform::AppHandle& app, std::string_view kind, std::string name,
                               std::function<void()> body) {
  Kind* k = kind_of(kind);
  if (!k) return fail("unknown worker kind");
  if (k->running.fetch_add(1) >= k->limit) {
    k->running.fetch_sub(1);
    return fail(std::string(kWorkersBusy));
  }
  try {
    // The worker holds the application while it runs: its replies go through the shell.
    std::thread([k, body = std::move(body)] {
      body();
      k->running.fetch_sub(1);
    }).detach();
  } catch (const std::system_error&) {
    k->running.fetch_sub(1);
    return fail("no thread");
  }
  (void)name;
  return {};
}

size_t running_fill_workers(std::string_view kind) {
  Kind* k = kind_of(kind);
  return k ? k->running.load() : 0;
}

}  // namespace zorvel::fill
