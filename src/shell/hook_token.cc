#include "shell/hook_token.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "base/fatal.h"
#include "base/hex.h"

namespace zorvel::shell {

namespace {

struct HookTokens {
  std::mutex mu;  // the tokens are read on the UI thread; the lock keeps a stray worker safe
  std::map<std::string, std::deque<std::string>> by_label;
};

HookTokens& tokens(const platform::AppHandle& app) { return app->state_or_default<HookTokens>(); }

// Compares without an early exit, so that timing tells nothing about how much of a guess was right.
bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string issue_hook_token(const platform::AppHandle& app, const std::string& label) {
  std::array<uint8_t, 16> bytes{};
  // Without random bytes a token could be guessed; that is no state to go on in.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) base::fatal("no random bytes for a hook token");
  std::string token = base::hex_lower(std::span<const uint8_t>(bytes));
  auto& t = tokens(app);
  std::lock_guard lock(t.mu);
  auto& live = t.by_label[label];
  live.push_back(token);
  while (live.size() > kLiveTokensPerTab) live.pop_front();
  return token;
}

bool take_hook_token(const platform::AppHandle& app, const std::string& label, base::Url& hook) {
  if (!hook.fragment || !hook.fragment->starts_with(kHookTokenKey)) return false;
  std::string_view rest = std::string_view(*hook.fragment).substr(kHookTokenKey.size());
  const size_t amp = rest.find('&');
  std::string_view given = rest.substr(0, amp);
  bool known = false;
  {
    auto& t = tokens(app);
    std::lock_guard lock(t.mu);
    auto it = t.by_label.find(label);
    if (it != t.by_label.end()) {
      for (const auto& token : it->second) known |= same_token(token, given);
    }
  }
  if (!known || given.empty()) return false;
  if (amp == std::string_view::npos) {
    hook.fragment.reset();
  } else {
    hook.fragment = std::string(rest.substr(amp + 1));
  }
  hook.href = hook.href.substr(0, hook.href.find('#')) + (hook.fragment ? "#" + *hook.fragment : "");
  return true;
}

}  // namespace zorvel::shell
