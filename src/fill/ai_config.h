#pragma once
// The AI switch and the AI fill plan's settings. Worked out afresh on every call, from the
// environment (ZORVEL_FILL_AI), the "fill_ai" setting of settings.json and fill-ai.json in the data
// directory; nothing is cached and nothing here writes any file, so an edit takes effect at the next
// injection or request.
//
// Threads: any (the UI thread, delayed-injection threads, AI request threads). No shared state.
#include <cstdint>
#include <optional>
#include <string>

#include "base/env.h"
#include "base/json.h"
#include "platform/app.h"

namespace zorvel::fill {

inline constexpr const char* kFillAiFile = "fill-ai.json";
inline constexpr const char* kFillAiEnv = "ZORVEL_FILL_AI";

struct FillAiConfig {
  std::string channel = "proxy";                                // "proxy" sends plan and step requests to the service
  std::string base_url = "https://api.deepseek-flash.example";  // kept, never used
  std::string model = "deepseek-flash";
  std::string api_key_env = "ZORVEL_FILL_AI_KEY";  // kept; the variable it names is never read
  std::optional<std::string> api_key_file;         // kept, never read
  double in_miss = 0.3;        // US dollars per million input tokens not served from the model's cache
  double in_hit = 0.006;       // ... served from the model's cache
  double out = 1.2;            // ... per million output tokens
  double usd_cny = 7.1;        // yuan per US dollar
  uint64_t timeout_s = 100;    // whole-request timeout of plan requests, 5..300
  uint64_t max_tokens = 6000;  // kept, never sent; 256..16000
  bool enabled = true;         // false in fill-ai.json switches the AI off
  friend bool operator==(const FillAiConfig&, const FillAiConfig&) = default;
};

// Reads every member it knows from `value`; members of another kind, and any value that is not an
// object, give the defaults. Never fails.
FillAiConfig parse_fill_ai_config(const base::Json& value);

// The active configuration, or none when the AI is switched off: ZORVEL_FILL_AI set to exactly "0",
// "fill_ai" false in settings.json, or "enabled" false in fill-ai.json. A missing, unreadable or
// malformed fill-ai.json gives every default with the AI on.
std::optional<FillAiConfig> load_fill_ai_config(const base::Env& env);
std::optional<FillAiConfig> load_fill_ai_config(const platform::AppHandle& app);

}  // namespace zorvel::fill
