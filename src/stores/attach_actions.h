#pragma once
// The attachment management actions of the service page and the profile page: "attach-list",
// "attach-begin", "attach-chunk", "attach-commit" and "attach-delete". Each answers with one reply
// object through window.__zorvelAttach in the web view that asked.
//
// Threads: UI thread, one action at a time.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/url.h"
#include "platform/app.h"

namespace zorvel::stores {

// A number parameter ("size", "seq"): an optional '+', then decimal digits only, at most 2^64-1;
// anything else reads as 0.
uint64_t number_param(std::string_view text);

base::Json attach_ok_reply(std::string_view op, base::Json list, base::Json up);
base::Json attach_error_reply(std::string_view op, std::string_view msg);

// "20MB" at a start; at a chunk the same for a whole number of MiB, else whole KiB ("1536KB").
std::string limit_text_at_start(uint64_t limit);
std::string limit_text_at_chunk(uint64_t limit);

// Runs attachment action `action` (one of the five) and replies `__zorvelAttach` in `reply_label`.
void handle_attach_action(const platform::AppHandle& app, const std::string& reply_label, const std::string& action,
                          const base::QueryMap& query);

}  // namespace zorvel::stores
