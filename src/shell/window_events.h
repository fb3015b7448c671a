#pragma once
// The main window's events (resize, close request, focus) and the shut-down they start, plus the two
// process-wide window flags. The tab strip draws the window buttons, so every resize and focus change
// is pushed to it.
#include <atomic>
#include <chrono>
#include <string>

#include "platform/app.h"

namespace zorvel::shell {

// The full-screen state as last seen on a resize (not a live query). Read by "win-drag" and
// "win-minimize", which do nothing while it is set.
extern std::atomic<bool> FULLSCREEN;
// Set by the first close request, never cleared; taken by an atomic exchange so that exactly one close
// request takes the shut-down path.
extern std::atomic<bool> CLOSING;

// The application's window-event handler, on the UI thread. Resized: re-lays out and pushes the
// maximised or the full-screen state; close requested: the first one is held back, the window is
// hidden, its web views are closed and the process exits with 0 after 1.5 s, a later one passes;
// focused: pushes whether the window is active. Every other event is ignored.
void on_main_window_event(const platform::AppHandle& app, const std::string& window_label,
                          platform::WindowEvent& event);

// Sends `__zorvelSetMaximized` with whether window "main" is maximised (a failed query reads false).
// UI thread.
void push_maximized(const platform::AppHandle& app);
// Reads FULLSCREEN, re-lays out the tabs and sends `__zorvelSetFullscreen` with the value read.
// UI thread.
void push_fullscreen(const platform::AppHandle& app);
// How long after the first close request the client exits (a timer on the shell).
inline constexpr std::chrono::milliseconds kExitDelay{1500};

}  // namespace zorvel::shell
