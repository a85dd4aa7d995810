#include "host/lifetime.h"

#include <thread>

#include "host/settings.h"
#include "host/token.h"
#include "host/window.h"
#include "platform/system.h"
#include "service/router.h"
#include "service/server.h"

using std::chrono::steady_clock;

bool idleExpired(steady_clock::time_point ping, steady_clock::time_point now) {
  return now - ping > std::chrono::seconds(45);
}

namespace {

[[noreturn]] void watchdog(app& a) {
  const auto period = std::chrono::seconds(5);
  auto next = steady_clock::now() + period;
  for (;;) {
    std::this_thread::sleep_until(next);
    next += period;
    steady_clock::time_point ping;
    {
      std::lock_guard<std::mutex> lock(a.mu);
      ping = a.ping;
    }
    if (idleExpired(ping, steady_clock::now())) sys::exitNow(0);
  }
}

}  // namespace

void run() {
  auto listener = Listener::listen(kPort);
  if (!listener) {
    // Another copy is serving: point a window at it and end, touching nothing else.
    openApp(kServiceRoot);
    sys::exitNow(0);
  }
  auto token = newToken();
  if (!token) sys::exitNow(0);

  static app a;  // lives until the process ends; shared by every handler and the watchdog
  a.token = token.value();
  a.settings = loadSettings();
  a.ping = steady_clock::now();

  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    openApp(kServiceRoot);
  }).detach();
  std::thread([] { watchdog(a); }).detach();

  listener.value()->serve(handler(a, kPort));
  sys::exitNow(0);
}
