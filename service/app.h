// The service's one shared state record. Exactly one exists; start-up creates it and every
// handler and the idle watchdog share it by reference.
//
// Threading: `token` is set before any task that reads it starts and never changes, so it is read
// without the lock. `settings`, `last` and `ping` are guarded by `mu`, the only lock of the
// service; nobody takes it twice or holds another lock with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/settings.h"
#include "service/puzzle.h"

struct app {
  std::string token;
  std::mutex mu;
  Settings settings;
  std::shared_ptr<const Puzzle> last;
  std::chrono::steady_clock::time_point ping;
  uint64_t settingsVersion = 0;  // bumped under mu at every change, orders the settings saves
};
