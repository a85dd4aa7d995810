// The life of the process: single instance on the fixed loopback port, start-up in its order,
// the window opener and the idle watchdog.
// Threading: run() is the main task. It starts the window opener (once, after 150 ms) and the
// watchdog (every 5 s for the life of the process), which reads `ping` under `app.mu`.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "service/app.h"

inline constexpr uint16_t kPort = 47821;
inline constexpr const char* kServiceRoot = "http://127.0.0.1:47821/";

// True when more than the idle limit (45 s) has passed between `ping` and `now`; exactly 45 s is
// not enough.
bool idleExpired(std::chrono::steady_clock::time_point ping,
                 std::chrono::steady_clock::time_point now);

// Runs the program: serves until the watchdog ends the process, or forwards to the running copy.
// Every orderly end has exit code 0. Does not return.
[[noreturn]] void run();
