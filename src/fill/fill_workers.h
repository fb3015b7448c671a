#pragma once
// The background workers of the fill's native side: native input and AI plan / cache-put / step
// requests, on the application's workers. Each kind is bounded, so a page that loops requests cannot
// exhaust the client's threads; a refused request gets its own error reply from the caller.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/app.h"

namespace zorvel::fill {

// Kinds and their bounds (workers of the kind running at once).
inline constexpr std::string_view kNativeWorkers = "fill-native";
inline constexpr std::string_view kAiWorkers = "fill-ai";
inline constexpr size_t kNativeWorkerLimit = 8;
inline constexpr size_t kAiWorkerLimit = 16;

// The message of a refusal when a kind is at its bound (or the client is stopping).
inline constexpr std::string_view kWorkersBusy = "busy";

// Starts `body` on a worker of `kind`; an error means `body` was dropped unrun. Any thread.
Result<void> spawn_fill_worker(const platform::AppHandle& app, std::string_view kind, std::string name,
                               std::function<void()> body);

}  // namespace zorvel::fill
