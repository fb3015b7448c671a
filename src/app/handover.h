#pragma once
// The hand-over between two clients on one data folder. The client that holds the folder (its lock,
// main_window.h) listens on a Unix socket beside the lock; a second client started on the folder (the
// icon started again because the window is behind others or minimised) asks it to show its window
// and exits at once. The socket takes one fixed request from a process of the same user and can do
// nothing but bring window "main" to the front: no other command, no data, no path.
#include <chrono>
#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "platform/app.h"

namespace zorvel::app {

// The socket file in the data folder, owner-only.
inline constexpr std::string_view kHandoverSocket = "client.sock";
// The one request the socket takes: these bytes and then the end of the sender's stream.
inline constexpr std::string_view kShowWindowRequest = "zorvel show-window\n";
// The holder's answers: the window is being brought to the front; or the holder is closing (its
// window is gone and it lets go of the folder shortly), so the asker waits for the folder instead.
inline constexpr std::string_view kShownAnswer = "shown\n";
inline constexpr std::string_view kClosingAnswer = "closing\n";
// How long a peer may take to send its request, and an asker to wait for the answer.
inline constexpr std::chrono::milliseconds kHandoverBound{1000};

enum class Handover {
  Shown,     // the holder brings its window to the front
  Closing,   // the holder is closing
  NoAnswer,  // nobody listens (no holder, one still starting, another user's socket), or no answer in time
};

// The second client's side: asks the holder of `data_dir` to show its window. Blocks at most
// kHandoverBound. Any thread.
Handover ask_holder_to_show(const std::filesystem::path& data_dir);

// The holder's side, once it has taken the folder: makes the socket (a stale one of an ended run
// is replaced) and starts the worker "handover" that answers on it until the client stops; the worker
// removes the socket when it ends. A request from a process of another user, or any other bytes, is
// refused with a log line and no answer. While the client is not closing, each request posts the
// raise of window "main" to the UI thread. UI thread. An error (the socket cannot be made, the worker
// cannot start) leaves the client without a hand-over.
Result<void> start_handover_listener(const platform::AppHandle& app, const std::filesystem::path& data_dir);

// Brings window "main" to the front unless the client is closing (the posted task of a request).
// UI thread.
void show_main_window(const platform::AppHandle& app);

}  // namespace zorvel::app
