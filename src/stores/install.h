#pragma once
// What the stores add to the client at start-up (called by app/wiring): their actions on the three
// roads.
// - desktop: "profile-get", "profile-save" (reply in "main"), "open-profile" and the five attachment
//   actions "attach-list", "attach-begin", "attach-chunk", "attach-commit", "attach-delete";
// - profile: the five attachment actions, "profile-save", "settings-get", "settings-set" and
//   "profile-get-tab" (replies in "profile");
// - tab: the read-out "attach-meta" and "attach-get" (replies in the asking tab).
// UI thread, before the event loop runs.
#include "platform/app.h"

namespace zorvel::stores {

void install(const platform::AppHandle& app);

}  // namespace zorvel::stores
