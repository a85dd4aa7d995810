/*
 * Starts the editor window: it looks up the browser, builds the app-window arguments with a
 * profile folder under dataDir, and starts the browser detached; when no browser is found or the
 * start fails, it hands the target to the shell's open command instead.
 */
#include "host/window.h"

#include "platform/system.h"

std::string edgePath() {
  return sys::browserPath();
}

std::string dataDir() {
  std::string base = sys::localDataBase();
  // An empty local data base falls back to the temporary folder, so the joined path is never
  // empty.
  if (base.empty()) base = sys::tempDir();
  return sys::joinPath({base, "Lexora"});
}

std::vector<std::string> appWindowArgs(const std::string& target, const std::string& profile) {
  return {"--app=" + target,
          "--user-data-dir=" + profile,
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-features=Translate",
          "--window-size=1280,860"};
}

void openApp(const std::string& target) {
  std::string browser = edgePath();
  if (browser.empty()) {
    openPath(target);
    return;
  }
  // The profile lives in "window" under dataDir; the platform's extra arguments are added after
  // the six fixed ones.
  std::vector<std::string> args = appWindowArgs(target, sys::joinPath({dataDir(), "window"}));
  for (auto& extra : sys::browserExtraArgs()) args.push_back(extra);
  if (!sys::startDetached(browser, args, false)) openPath(target);
}

void openPath(const std::string& target) {
  // The first element of the shell command is the program; its remaining elements come next and
  // the target goes last.
  std::vector<std::string> cmd = sys::shellOpenCommand();
  std::string program = cmd.front();
  std::vector<std::string> args(cmd.begin() + 1, cmd.end());
  args.push_back(target);
  (void)sys::startDetached(program, args, true);
}
