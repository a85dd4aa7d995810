// POSIX (Linux) forms of the platform interface.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/system.h"

// The process's environment, handed unchanged to every spawned program so that it inherits the
// same variables.
extern char** environ;

namespace sys {
namespace {

// Builds the "op path: reason" text of every file error, e.g. ("open", "/x", ENOENT) gives "open
// /x: No such file or directory".
Error systemError(const std::string& op, const std::string& path, int err) {
  return Error{op + " " + path + ": " + std::strerror(err)};
}

// Read anew on each call, so a changed HOME is seen at once; empty when unset or empty.
std::string homeDir() {
  return getEnv("HOME");
}

// Reads XDG_DOCUMENTS_DIR from the user-dirs file; "" when it is not there.
std::string xdgDocuments() {
  // The same base as settingsBase(): XDG_CONFIG_HOME, else $HOME/.config; with neither there is no
  // file to look in.
  std::string config = getEnv("XDG_CONFIG_HOME");
  if (config.empty()) {
    if (homeDir().empty()) return "";
    config = posixpath::join({homeDir(), ".config"});
  }
  // A missing or unreadable file leaves the stream failed, so the loop does not run and "" is
  // returned.
  std::ifstream in(posixpath::join({config, "user-dirs.dirs"}));
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // rfind(key, 0) is a prefix test; comment lines and other keys are skipped, and the first
    // matching line decides the result.
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // Example with HOME=/home/u: the value "$HOME/Docs" loses its quotes, then $HOME is replaced,
    // giving /home/u/Docs.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) {
      if (homeDir().empty()) return "";
      v = homeDir() + v.substr(5);
    }
    // A value that is still not absolute after expansion is refused, so documentsDir() falls back
    // to $HOME/Documents.
    if (v.empty() || v[0] != '/') return "";
    return posixpath::clean(v);
  }
  return "";
}

// The pointers borrow the strings' buffers, so program and args must outlive the spawn; the
// trailing nullptr ends the list as exec requires.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Spawns with the standard streams on the null device. Returns the pid, or -1.
pid_t spawnQuiet(const std::string& program, const std::vector<std::string>& args, bool newGroup) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Descriptor 0 is opened for reading and 1 and 2 for writing, all on /dev/null.
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // Nothing else is inherited: a browser that outlives us must not hold the listener's port.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // An empty signal mask, so the child does not inherit signals this thread has blocked.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGMASK;
  // Process group 0 gives the child a group whose id is its own pid, which lets Child::kill()
  // signal the whole group with -pid.
  if (newGroup) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);
  auto argv = argvOf(program, args);
  pid_t pid = -1;
  // A name without a slash is searched on PATH like a shell would; with a slash it is used as
  // given.
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), &fa, &attr, argv.data(), environ)
               : posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // posix_spawn reports its error as the return value, not in errno; callers get only a pid or -1.
  return rc == 0 ? pid : -1;
}

}  // namespace

std::string getEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string tempDir() {
  std::string t = getEnv("TMPDIR");
  return t.empty() ? std::string("/tmp") : t;
}

std::string settingsBase() {
  std::string x = getEnv("XDG_CONFIG_HOME");
  if (!x.empty()) return x;
  if (homeDir().empty()) return "";
  return posixpath::join({homeDir(), ".config"});
}

std::string localDataBase() {
  std::string x = getEnv("XDG_DATA_HOME");
  if (!x.empty()) return x;
  if (homeDir().empty()) return "";
  return posixpath::join({homeDir(), ".local", "share"});
}

std::string documentsDir() {
  std::string d = xdgDocuments();
  if (!d.empty()) return d;
  return posixpath::join({homeDir(), "Documents"});
}

std::string joinPath(const std::vector<std::string_view>& e) {
  return posixpath::join(e);
}
std::string cleanPath(std::string_view p) {
  return posixpath::clean(p);
}
std::string dirPart(std::string_view p) {
  return posixpath::dir(p);
}

Exists pathExists(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return Exists::kFound;
  // ENOTDIR means a path component is a regular file, e.g. "/etc/hosts/x", so nothing can be there
  // either.
  if (errno == ENOENT || errno == ENOTDIR) return Exists::kNotFound;
  return Exists::kUnknown;
}

Result<std::string> readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError("open", path, errno);
  std::string out;
  char buf[65536];
  for (;;) {
    // Reads in 64 KiB pieces until read returns 0, so the size never needs to be known up front.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return systemError("read", path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {
Status writeAll(int fd, const std::string& path, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered; the loop resumes after what was written.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  return Status::ok();
}
}  // namespace

Status writeFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return systemError("open", path, errno);
  Status s = writeAll(fd, path, bytes);
  // A failed close is reported only when writing succeeded, so the first error is the one
  // returned.
  if (::close(fd) != 0 && s.isOk()) return systemError("close", path, errno);
  return s;
}

CreateOutcome createNewFile(const std::string& path, std::string_view bytes, Error* error) {
  // O_EXCL makes the check and the create one step: of two callers racing for one name, only one
  // gets the file.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    // kExists leaves *error untouched.
    if (errno == EEXIST) return CreateOutcome::kExists;
    if (error) *error = systemError("open", path, errno);
    return CreateOutcome::kFailed;
  }
  Status s = writeAll(fd, path, bytes);
  if (::close(fd) != 0 && s.isOk()) s = systemError("close", path, errno);
  if (!s.isOk()) {
    ::unlink(path.c_str());
    if (error) *error = s.error();
    return CreateOutcome::kFailed;
  }
  return CreateOutcome::kCreated;
}

Status makeDirs(const std::string& path) {
  std::string p = posixpath::clean(path);
  struct stat st;
  // An existing folder also ends the recursion.
  if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::ok();
  std::string parent = posixpath::dir(p);
  // Recursion stops at "." and "/", which cannot be made. Example: for /a/b/c where only /a
  // exists, /a/b is made first, then /a/b/c.
  if (parent != p && parent != "." && parent != "/") {
    Status s = makeDirs(parent);
    if (!s.isOk()) return s;
  }
  // EEXIST is accepted because another process may make the folder meanwhile; the stat below then
  // rejects a file of that name with ENOTDIR.
  if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return systemError("mkdir", p, errno);
  if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return systemError("mkdir", p, ENOTDIR);
  return Status::ok();
}

Status renameFile(const std::string& from, const std::string& to) {
  // Within one file system the target is replaced atomically; across file systems rename fails
  // with EXDEV.
  if (::rename(from.c_str(), to.c_str()) != 0) return systemError("rename", from, errno);
  return Status::ok();
}

Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return systemError("remove", path, errno);
  return Status::ok();
}

Status randomBytes(uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // Without flags getrandom blocks until the pool is ready and may deliver fewer bytes than
    // asked; the loop asks for the rest.
    ssize_t got = ::getrandom(out + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error{std::string("getrandom: ") + std::strerror(errno)};
    }
    done += static_cast<std::size_t>(got);
  }
  return Status::ok();
}

std::string browserPath() {
  // Names are the outer loop, so microsoft-edge anywhere on PATH wins over chromium in the first
  // folder.
  static const char* const kNames[] = {"microsoft-edge", "microsoft-edge-stable",
                                       "chromium",       "chromium-browser",
                                       "google-chrome",  "google-chrome-stable"};
  std::string path = getEnv("PATH");
  std::vector<std::string> dirs;
  std::stringstream ss(path);
  std::string d;
  while (std::getline(ss, d, ':')) dirs.push_back(d.empty() ? "." : d);
  for (const char* name : kNames) {
    for (const auto& dir : dirs) {
      std::string candidate = posixpath::join({dir, name});
      struct stat st;
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
  }
  return "";
}

std::vector<std::string> browserExtraArgs() {
  // The effective user id decides, so a setuid-root run also gets the switch.
  if (::geteuid() == 0) return {"--no-sandbox"};
  return {};
}

std::vector<std::string> shellOpenCommand() {
  return {"xdg-open"};
}

Status startDetached(const std::string& program, const std::vector<std::string>& args,
                     bool /*hidden*/) {
  // A short-lived intermediate child starts the program and exits at once, so the program is
  // adopted by init and never stays behind as a zombie of ours.
  pid_t mid = ::fork();
  if (mid < 0) return Error{std::string("fork: ") + std::strerror(errno)};
  // In the forked copy: setsid leaves this session, and _exit skips exit handlers and stdio
  // flushes that belong to the parent.
  if (mid == 0) {
    ::setsid();
    pid_t pid = spawnQuiet(program, args, false);
    ::_exit(pid > 0 ? 0 : 127);
  }
  int status = 0;
  // Waits only for the intermediate, which exits at once; its 127 marks a failed spawn.
  while (::waitpid(mid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Status::ok();
  return Error{"cannot start " + program};
}

Child::~Child() {
  bool reaped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // waited_ is read under the lock, because wait() may set it from another thread.
    reaped = waited_;
  }
  // Started but not reaped: end the program and reap it so no zombie outlives this object.
  if (handle_ > 0 && !reaped) {
    kill();
    wait();
  }
}

Status Child::start(const std::string& program, const std::vector<std::string>& args) {
  pid_t pid = spawnQuiet(program, args, true);
  if (pid <= 0) return Error{"cannot start " + program};
  handle_ = pid;
  waited_ = false;
  return Status::ok();
}

int Child::wait() {
  if (handle_ <= 0) return -1;
  const pid_t pid = static_cast<pid_t>(handle_);
  // Wait for the end without reaping, so that the process id cannot be reused while kill()
  // may still aim at it; then reap under the lock.
  siginfo_t info{};
  // WNOWAIT leaves the ended process as a zombie, so its pid stays reserved until the reap below.
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(mu_);
  int status = 0;
  pid_t r;
  // The reap happens under mu_, so kill() sees waited_ true before the pid can be reused.
  while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  waited_ = true;
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGKILL (9) yields 128 + 9 = 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void Child::kill() {
  // The browser starts helper processes of its own: end its whole process group.
  std::lock_guard<std::mutex> lock(mu_);
  // A negative pid addresses the process group made in spawnQuiet; nothing is sent once the
  // program has been reaped.
  if (handle_ > 0 && !waited_) ::kill(-static_cast<pid_t>(handle_), SIGKILL);
}

void prepareListener(std::intptr_t nativeSocket) {
  // SO_REUSEADDR lets bind take the port while old connections are in TIME_WAIT; setsockopt's
  // result is discarded.
  int one = 1;
  ::setsockopt(static_cast<int>(nativeSocket), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

// _exit runs no atexit handlers or static destructors and flushes no stdio buffers.
void exitNow(int code) {
  ::_exit(code);
}

}  // namespace sys
