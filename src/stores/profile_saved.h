#pragma once
// Who is told when the profile or the AI switch has been saved: what the fill hands to every tab
// comes from both, so the fill subscribes here (app/wiring) rather than the store calling up to it.
// UI thread only.
#include <functional>
#include <vector>

#include "platform/app.h"

namespace zorvel::stores {

using ProfileSavedObserver = std::function<void(const platform::AppHandle& app)>;

struct ProfileSavedObservers {
  std::vector<ProfileSavedObserver> observers;  // in the order they subscribed
};

// Adds `observer`, told after every successful save of the profile or of the AI switch, before the
// saving page gets its answer.
void on_profile_saved(const platform::AppHandle& app, ProfileSavedObserver observer);

// Tells every observer, in order.
void profile_saved(const platform::AppHandle& app);

}  // namespace zorvel::stores
