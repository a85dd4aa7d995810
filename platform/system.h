// The operating system as the rest of the program sees it: environment, well-known folders,
// files, the random source, starting programs, the listener's socket options and the
// immediate end of the process. One header; platform/system_posix.cpp and
// platform/system_windows.cpp implement it, and the build picks the one for its target.
//
// All text is UTF-8, including paths and environment values (the Windows side converts to and from
// UTF-16 at the system call). Every function may be called from any thread; none keeps state
// between calls except where said.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "service/result.h"

namespace sys {

// --- Environment and folders -----------------------------------------------------------------

// The value of an environment variable; empty when it is unset or empty.
std::string getEnv(const char* name);

// The user's temporary folder as the system reports it (Windows: GetTempPath; POSIX: $TMPDIR,
// else /tmp). Never empty.
std::string tempDir();

// The user's roaming settings folder ("AppData"; POSIX: $XDG_CONFIG_HOME, else $HOME/.config).
// Empty when it cannot be found; callers then use tempDir().
std::string settingsBase();

// The user's local data folder ("LocalAppData"; POSIX: $XDG_DATA_HOME, else
// $HOME/.local/share). Empty when it cannot be found; callers then use tempDir().
std::string localDataBase();

// The user's Documents folder (Windows: the Documents Known Folder, else USERPROFILE\Documents;
// POSIX: XDG_DOCUMENTS_DIR from user-dirs.dirs, else $HOME/Documents). When no home folder is
// known either, the relative path "Documents".
std::string documentsDir();

// --- Paths of this platform ------------------------------------------------------------------

// Joins the non-empty elements with this platform's separator and cleans the result lexically.
std::string joinPath(const std::vector<std::string_view>& elements);
// Cleans a path lexically with this platform's rules.
std::string cleanPath(std::string_view path);
// Everything before the last separator, cleaned ("." when there is none).
std::string dirPart(std::string_view path);

// --- Files -----------------------------------------------------------------------------------

enum class Exists { kNotFound, kFound, kUnknown };
// Asks the file system about a path: kNotFound only when it says that nothing is there;
// kUnknown when the question itself failed (for example access denied).
Exists pathExists(const std::string& path);

// Reads a whole file. Failure: the system's reason, naming the path.
Result<std::string> readFile(const std::string& path);

// Writes the whole file in one write, creating it (mode 0644) or cutting it to nothing first.
// Failure: the system's reason, naming the path.
Status writeFile(const std::string& path, std::string_view bytes);

// Creates a new file that must not exist yet (exclusive create, mode 0644) and writes the bytes.
// Failure: kExists when something already has that name; otherwise the system's reason.
enum class CreateOutcome { kCreated, kExists, kFailed };
CreateOutcome createNewFile(const std::string& path, std::string_view bytes, Error* error);

// Makes the folder and every missing parent (mode 0755). Success when the folder exists after.
Status makeDirs(const std::string& path);

// Moves a file into place, replacing the target if it exists (atomic on one volume).
Status renameFile(const std::string& from, const std::string& to);

// Removes a file. Success also when it was already gone.
Status removeFile(const std::string& path);

// --- Randomness ------------------------------------------------------------------------------

// Fills the buffer from the operating system's cryptographic random source. Success, or the
// reason the source could not deliver (the buffer is then not to be used).
Status randomBytes(uint8_t* out, std::size_t n);

// --- Programs --------------------------------------------------------------------------------

// The headless-capable browser of this platform: on Windows Microsoft Edge in its three install
// folders ("ProgramFiles(x86)", "ProgramFiles", "LocalAppData"), on POSIX the first
// Chromium-family browser on PATH. Looked up anew on every call; empty when none is found.
std::string browserPath();

// Switches this platform must add to every browser start (on POSIX "--no-sandbox" when running as
// root, which Chromium requires there; otherwise none).
std::vector<std::string> browserExtraArgs();

// The program and leading arguments that hand a target to the desktop's default action
// (Windows: "rundll32.exe" "url.dll,FileProtocolHandler"; POSIX: "xdg-open").
std::vector<std::string> shellOpenCommand();

// Starts a program with the given arguments without waiting for it; its standard streams go to
// the null device and it inherits the environment and working folder. `hidden` asks for its
// window to be hidden (Windows only). Success when the program was started; it is never waited
// for and leaves no zombie behind.
Status startDetached(const std::string& program, const std::vector<std::string>& args, bool hidden);

// A started program that is waited for with a time limit (the headless PDF printer).
// Threading: one owner; wait() may be called from a waiter task while kill() is called from
// another.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Starts the program hidden, standard streams to the null device. Success when started.
  Status start(const std::string& program, const std::vector<std::string>& args);
  // Waits for the program to end; returns its exit code, or -1 when waiting failed.
  int wait();
  // Ends the program at once. Safe to call after it has ended.
  void kill();

 private:
  std::intptr_t handle_ = 0;  // pid on POSIX, process HANDLE on Windows
  std::mutex mu_;             // orders kill() against the reaping in wait()
  bool waited_ = false;       // guarded by mu_
};

// The command line that Windows programs parse back into `args` (CommandLineToArgvW rules):
// arguments with a space or tab or that are empty are quoted, quotes inside are escaped and
// backslashes doubled where they precede a quote. The program name comes first, quoted likewise.
// Pure; used by the Windows side and tested on every build.
std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& args);

// --- Network ---------------------------------------------------------------------------------

// Sets the listener socket's options before bind: no address sharing on Windows
// (SO_EXCLUSIVEADDRUSE), SO_REUSEADDR only (never SO_REUSEPORT) on POSIX. Ignores failures.
void prepareListener(std::intptr_t nativeSocket);

// --- Process ---------------------------------------------------------------------------------

// Ends the process at once with the given exit code: no clean-up runs, other threads stop.
[[noreturn]] void exitNow(int code);

}  // namespace sys
