#pragma once
// Native input requests of the fill bundle ("native" hooks) and their guard. This platform performs
// no trusted input: every request that passes the guard is answered "unsupported-platform", and every
// answer carries ok false. The guard is a second line behind the page's own submit test.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"
#include "platform/app.h"

namespace zorvel::fill {

enum class NativeOp { Click = 0, Type = 1, Key = 2 };

struct NativeInputRequest {
  NativeOp op = NativeOp::Click;
  std::string text;  // Type: the decoded text; Key: the key name; Click: empty
  std::string target_text;
  std::string target_type;
  uint64_t id = 0;
  double x = 0, y = 0;
  bool has_point = false;
  bool enter_safe = false;
  platform::AppHandle app;
  std::string label;
  bool active = false;  // the asking tab was the active one when the request arrived
};

// "click", "type", "key".
std::string_view native_op_name(NativeOp op);

// An unsigned 64-bit decimal: an optional "+", then digits only; none for anything else (empty, a
// lone sign, "-", other characters, overflow).
std::optional<uint64_t> parse_request_id(std::string_view text);

// The request read from a "native" hook (UI thread), or the malformed-request reason ("bad-id",
// "bad-op", "bad-point"). `active` is whether the asking tab is the active one.
struct NativeParse {
  std::optional<NativeInputRequest> request;
  std::string reason;     // when request is none
  uint64_t reply_id = 0;  // the id the reply carries (0 when missing or invalid)
};
NativeParse read_native_request(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                                const base::QueryMap& query, bool active);

// The refusal reason, or none when the request may be performed.
std::optional<std::string> check_native_input(const NativeInputRequest& request, bool active);

// The answer script for tab `label`'s fill world.
std::string native_done_script(uint64_t id, std::string_view message);

// Checks, logs the "[native] ..." line and answers the asking tab. Runs on a native-input worker.
void native_input_thread(const NativeInputRequest& request);

// "native": a native input request of the fill bundle in tab `label` (the private text travels in
// the hook's fragment), read here and answered from a native-input worker. UI thread.
void handle_native_request(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                           const base::QueryMap& query);

}  // namespace zorvel::fill
