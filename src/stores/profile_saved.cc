/*
 * Keeps the save observers in the app's state, where subscribing and notifying reach the same
 * list.
 */
#include "stores/profile_saved.h"

#include "platform/ui_thread.h"

namespace zorvel::stores {

void on_profile_saved(const platform::AppHandle& app, ProfileSavedObserver observer) {
  app->state_or_default<ProfileSavedObservers>().observers.push_back(std::move(observer));
}

void profile_saved(const platform::AppHandle& app) {
  platform::require_ui_thread(app->shell(), "profile_saved");
  // A copy: an observer may subscribe another.
  const std::vector<ProfileSavedObserver> observers = app->state_or_default<ProfileSavedObservers>().observers;
  // One that subscribes during this loop is first told at the next save.
  for (const auto& observer : observers) observer(app);
}

}  // namespace zorvel::stores
