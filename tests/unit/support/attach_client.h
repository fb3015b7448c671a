#pragma once
// Drives the attachment actions the way a page does: hook URLs with form-encoded parameters through
// the real dispatchers, and the replies read back from the callbacks evaluated in the asking view.
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/json.h"
#include "shell/dispatch.h"
#include "support/tabs_world.h"

namespace zorvel::testing {

// Every byte but unreserved ones as %XX, as URLSearchParams would send '+', '/' and '='.
inline std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

// The JSON argument of the last callback `global` evaluated in `label` (null when there is none).
inline base::Json last_callback(const TabsWorld& w, const std::string& label, const std::string& global) {
  const std::string head = "window." + global + "&&window." + global + "(";
  auto scripts = w.scripts(label);
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    if (it->rfind(head, 0) == 0 && it->ends_with(");")) {
      auto json = base::parse_json(it->substr(head.size(), it->size() - head.size() - 2));
      return json ? *json : base::Json("<unparsable>");
    }
  }
  return nullptr;
}

class AttachClient {
 public:
  explicit AttachClient(TabsWorld& w) : w_(w) {}

  // Sends one action from the service page; returns its reply.
  base::Json act(const std::string& query) {
    auto before = w_.scripts("main").size();
    auto url = base::parse_url("https://www.zorveljobs.com/__desktop_hook__?" + query);
    // Sent by the service page that "main" shows.
    const std::string page = std::string(kService) + "/";
    (void)shell::dispatch_desktop_hook(w_.app, *url, shell::hook_sender({page, page}));
    if (w_.scripts("main").size() == before) return "<no reply>";
    return last_callback(w_, "main", "__zorvelAttach");
  }

  base::Json begin(const std::string& kind, const std::string& name, uint64_t size, const std::string& extra = "") {
    return act("action=attach-begin&kind=" + form_encode(kind) + "&name=" + form_encode(name) +
               "&size=" + std::to_string(size) + extra);
  }
  base::Json chunk(const std::string& up, uint64_t seq, std::string_view bytes) {
    return act("action=attach-chunk&up=" + up + "&seq=" + std::to_string(seq) +
               "&data=" + form_encode(base::base64_encode(bytes)));
  }
  base::Json commit(const std::string& up) { return act("action=attach-commit&up=" + up); }

  // begin, chunks of `chunk_size`, commit; the commit's reply (or the first failing one).
  base::Json upload(const std::string& kind, const std::string& name, const std::string& bytes,
                    size_t chunk_size = 65536, const std::string& extra = "") {
    auto r = begin(kind, name, bytes.size(), extra);
    if (!r.value("ok", false)) return r;
    const std::string up = r["up"];
    uint64_t seq = 0;
    for (size_t at = 0; at < bytes.size(); at += chunk_size) {
      auto c = chunk(up, seq++, std::string_view(bytes).substr(at, chunk_size));
      if (!c.value("ok", false)) return c;
    }
    return commit(up);
  }

 private:
  TabsWorld& w_;
};

}  // namespace zorvel::testing
