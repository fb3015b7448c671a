#include "fill/fill_workers.h"

namespace zorvel::fill {

Result<void> spawn_fill_worker(const platform::AppHandle& app, std::string_view kind, std::string name,
                               std::function<void()> body) {
  auto& workers = app->workers();
  // Setting a bound again is harmless; doing it here keeps the bounds beside the kinds.
  workers.set_limit(kNativeWorkers, kNativeWorkerLimit);
  workers.set_limit(kAiWorkers, kAiWorkerLimit);
  return workers.spawn(kind, std::move(name), std::move(body));
}

}  // namespace zorvel::fill
