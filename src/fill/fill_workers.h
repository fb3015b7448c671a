#pragma once
// The background workers of the fill's native side: native input, AI plan / cache-put / step
// requests and the delayed injection after a tab's navigation. Each kind is bounded, so a page that
// loops requests cannot exhaust the client's threads; a refused request gets its own error reply from
// the caller.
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
inline constexpr std::string_view kInjectWorkers = "fill-inject";
inline constexpr size_t kNativeWorkerLimit = 8;
inline constexpr size_t kAiWorkerLimit = 16;
inline constexpr size_t kInjectWorkerLimit = 32;

// The text of a refusal when a kind is at its bound.
inline constexpr std::string_view kWorkersBusy = "busy";

// Starts `body` on a worker of `kind`; an error (the bound is reached, or no thread could start) means
// `body` was dropped unrun. Any thread.
Result<void> spawn_fill_worker(const platform::AppHandle& app, std::string_view kind, std::string name,
                               std::function<void()> body);

// Workers of `kind` running now (tests and benchmarks).
size_t running_fill_workers(std::string_view kind);

}  // namespace zorvel::fill
