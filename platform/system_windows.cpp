// The operating system on Windows: see platform/system.h. Every text crosses the system calls in
// UTF-16 (the "W" functions), converted from and to the program's UTF-8 with platform/utf16.h.
//
// Threading: the functions keep no state, except the two shell procedures that are bound on
// first use (a thread-safe one-time initialisation).
// Order matters: winsock2.h before windows.h, and bcrypt.h after both.
#include <winsock2.h>

#include <windows.h>

#include <bcrypt.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/system.h"
#include "platform/utf16.h"

namespace sys {
namespace {

// --- Text ------------------------------------------------------------------------------------

std::wstring wide(std::string_view utf8) {
  std::u16string u = utf16::fromUtf8(utf8);
  return std::wstring(u.begin(), u.end());
}

std::string narrow(const wchar_t* text, std::size_t length) {
  std::u16string u(text, text + length);
  return utf16::toUtf8(u);
}

std::string narrow(const std::wstring& text) {
  return narrow(text.data(), text.size());
}

// The system's own wording for an error code, in English where the system has it, else in the
// user's language; without the line break that the system puts at the end.
std::string systemMessage(DWORD code) {
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (n == 0) {
    n = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  }
  std::string text;
  if (n != 0 && buffer != nullptr) text = narrow(buffer, n);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error " + std::to_string(code);
  return text;
}

// "op path: reason", the form of every file error.
Error fileError(const char* op, const std::string& path, DWORD code) {
  return Error{std::string(op) + " " + path + ": " + systemMessage(code)};
}

// A path that holds a NUL cannot be passed to the system without being cut short there.
bool hasNul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

Error nulPathError(const char* op, const std::string& path) {
  return fileError(op, path, ERROR_INVALID_NAME);
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes now and reports whether the close succeeded (a write can fail only there).
  bool close() {
    if (!valid()) return true;
    BOOL ok = CloseHandle(h_);
    h_ = nullptr;
    return ok != 0;
  }

 private:
  HANDLE h_;
};

// Writes all bytes to an open file, in pieces a single WriteFile can take.
bool writeAll(HANDLE file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

DWORD attributes(const std::string& path, DWORD* error) {
  DWORD a = GetFileAttributesW(wide(path).c_str());
  *error = a == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return a;
}

bool isFolder(const std::string& path) {
  DWORD error = 0;
  DWORD a = attributes(path, &error);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// --- The Documents folder from the shell -----------------------------------------------------

// FOLDERID_Documents, {FDD39AD0-238F-46AF-ADB4-6C85480369C7}.
const GUID kFolderIdDocuments = {
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};

using GetKnownFolderPathFn = HRESULT(WINAPI*)(const GUID*, DWORD, HANDLE, wchar_t**);
using TaskMemFreeFn = void(WINAPI*)(void*);

struct ShellProcs {
  GetKnownFolderPathFn getKnownFolderPath = nullptr;
  TaskMemFreeFn taskMemFree = nullptr;
};

template <class Fn>
Fn bind(const wchar_t* library, const char* name) {
  HMODULE module = LoadLibraryW(library);  // kept loaded for the life of the process
  if (module == nullptr) return nullptr;
  FARPROC proc = GetProcAddress(module, name);
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// Binds SHGetKnownFolderPath (shell32.dll) and CoTaskMemFree (ole32.dll) by name on first use.
const ShellProcs& shellProcs() {
  static ShellProcs procs;
  static std::once_flag once;
  std::call_once(once, [] {
    procs.getKnownFolderPath = bind<GetKnownFolderPathFn>(L"shell32.dll", "SHGetKnownFolderPath");
    procs.taskMemFree = bind<TaskMemFreeFn>(L"ole32.dll", "CoTaskMemFree");
  });
  return procs;
}

// The Documents Known Folder, or "" when the shell cannot give it.
std::string knownDocumentsFolder() {
  const ShellProcs& procs = shellProcs();
  // Without the matching free the shell's buffer could not be given back; do not ask then.
  if (procs.getKnownFolderPath == nullptr || procs.taskMemFree == nullptr) return "";
  wchar_t* path = nullptr;
  HRESULT hr = procs.getKnownFolderPath(&kFolderIdDocuments, 0, nullptr, &path);
  std::string result;
  if (hr == 0 && path != nullptr) {
    constexpr std::size_t kMaxUnits = 32768;
    std::size_t length = 0;
    while (length < kMaxUnits && path[length] != L'\0') ++length;
    result = narrow(path, length);
  }
  if (path != nullptr) procs.taskMemFree(path);  // the shell may hand a buffer even on failure
  return hr == 0 ? result : "";
}

// --- Programs --------------------------------------------------------------------------------

// A bare program name ("rundll32.exe") is looked up in the folders of PATH, in order; a name with
// a folder part is taken as it is. The current folder is not searched, so that a file there
// cannot stand in for a system program.
Result<std::string> resolveProgram(const std::string& program) {
  if (program.empty() || hasNul(program)) return Error{"exec \"" + program + "\": invalid name"};
  if (program.find_first_of("\\/:") != std::string::npos) return program;
  std::string path = getEnv("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (!folder.empty()) {
      std::string candidate = winpath::join({folder, program});
      DWORD error = 0;
      DWORD a = attributes(candidate, &error);
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0) return candidate;
    }
    start = end + 1;
  }
  return Error{"exec \"" + program + "\": executable file not found in PATH"};
}

// Starts a program with its standard streams on the null device. Only that one handle is
// inherited (not the listener's socket or any other handle of this process), so a browser
// that outlives this process holds nothing of it. On success the caller owns the process handle.
Result<HANDLE> startProcess(const std::string& program, const std::vector<std::string>& args,
                            bool hidden) {
  Result<std::string> resolved = resolveProgram(program);
  if (!resolved) return resolved.error();
  for (const std::string& a : args) {
    if (hasNul(a)) return Error{"exec \"" + program + "\": argument holds a NUL character"};
  }
  std::wstring application = wide(resolved.value());
  std::wstring commandLine = wide(windowsCommandLine(resolved.value(), args));
  if (commandLine.size() >= 32767) {
    return Error{"exec \"" + program + "\": command line too long"};
  }

  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof(inherit);
  inherit.bInheritHandle = TRUE;
  Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!nul.valid()) return fileError("open", "NUL", GetLastError());

  SIZE_T listSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<unsigned char> listBuffer(listSize);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
    return Error{"exec " + program + ": " + systemMessage(GetLastError())};
  }
  HANDLE inherited[1] = {nul.get()};
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof(inherited), nullptr, nullptr)) {
    DWORD code = GetLastError();
    DeleteProcThreadAttributeList(list);
    return Error{"exec " + program + ": " + systemMessage(code)};
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = nul.get();
  si.StartupInfo.hStdOutput = nul.get();
  si.StartupInfo.hStdError = nul.get();
  DWORD creation = EXTENDED_STARTUPINFO_PRESENT;
  if (hidden) {
    si.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
    creation |= CREATE_NO_WINDOW;  // a console program gets no console window either
  }
  si.lpAttributeList = list;

  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           creation, nullptr, nullptr, &si.StartupInfo, &pi);
  DWORD code = ok ? 0 : GetLastError();
  DeleteProcThreadAttributeList(list);
  if (!ok) return Error{"exec " + resolved.value() + ": " + systemMessage(code)};
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

}  // namespace

// --- Environment and folders -----------------------------------------------------------------

std::string getEnv(const char* name) {
  std::wstring wname = wide(name);
  std::wstring value(128, L'\0');
  for (;;) {
    DWORD n =
        GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return "";  // unset, empty, or not readable
    if (n < value.size()) {
      value.resize(n);
      return narrow(value);
    }
    value.assign(n, L'\0');  // n is the size needed, terminating zero included
  }
}

std::string tempDir() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) break;
    if (n < buffer.size()) {
      buffer.resize(n);
      std::string path = winpath::clean(narrow(buffer));
      if (!path.empty()) return path;
      break;
    }
    buffer.assign(n + 1, L'\0');
  }
  std::string fallback = getEnv("TEMP");
  return fallback.empty() ? std::string(".") : winpath::clean(fallback);
}

std::string settingsBase() {
  return getEnv("AppData");
}

std::string localDataBase() {
  return getEnv("LocalAppData");
}

std::string documentsDir() {
  std::string known = knownDocumentsFolder();
  if (!known.empty()) return known;
  return winpath::join({getEnv("USERPROFILE"), "Documents"});
}

// --- Paths of this platform ------------------------------------------------------------------

std::string joinPath(const std::vector<std::string_view>& elements) {
  return winpath::join(elements);
}

std::string cleanPath(std::string_view path) {
  return winpath::clean(path);
}

std::string dirPart(std::string_view path) {
  return winpath::dir(path);
}

// --- Files -----------------------------------------------------------------------------------

Exists pathExists(const std::string& path) {
  if (hasNul(path)) return Exists::kUnknown;
  DWORD error = 0;
  if (attributes(path, &error) != INVALID_FILE_ATTRIBUTES) return Exists::kFound;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Exists::kNotFound;
  return Exists::kUnknown;
}

Result<std::string> readFile(const std::string& path) {
  if (hasNul(path)) return nulPathError("open", path);
  Handle file(CreateFileW(wide(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return fileError("open", path, GetLastError());
  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  // Read to the end rather than trusting the size: the file may change meanwhile.
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr)) {
      return fileError("read", path, GetLastError());
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return bytes;
}

Status writeFile(const std::string& path, std::string_view bytes) {
  if (hasNul(path)) return nulPathError("open", path);
  Handle file(CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return fileError("open", path, GetLastError());
  if (!writeAll(file.get(), bytes)) return fileError("write", path, GetLastError());
  if (!file.close()) return fileError("close", path, GetLastError());
  return Status::ok();
}

CreateOutcome createNewFile(const std::string& path, std::string_view bytes, Error* error) {
  auto fail = [&](Error e) {
    if (error != nullptr) *error = std::move(e);
    return CreateOutcome::kFailed;
  };
  if (hasNul(path)) return fail(nulPathError("open", path));
  std::wstring wpath = wide(path);
  Handle file(CreateFileW(wpath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
      if (error != nullptr) *error = fileError("open", path, code);
      return CreateOutcome::kExists;
    }
    // A folder of that name answers "access denied" rather than "exists".
    if (code == ERROR_ACCESS_DENIED && pathExists(path) == Exists::kFound) {
      if (error != nullptr) *error = fileError("open", path, ERROR_FILE_EXISTS);
      return CreateOutcome::kExists;
    }
    return fail(fileError("open", path, code));
  }
  // The name was free and is now this file's: if the bytes cannot be written, remove the
  // unfinished file again so that no partial document stays behind under the name.
  if (!writeAll(file.get(), bytes)) {
    DWORD code = GetLastError();
    file.close();
    DeleteFileW(wpath.c_str());
    return fail(fileError("write", path, code));
  }
  if (!file.close()) {
    DWORD code = GetLastError();
    DeleteFileW(wpath.c_str());
    return fail(fileError("close", path, code));
  }
  return CreateOutcome::kCreated;
}

Status makeDirs(const std::string& path) {
  if (hasNul(path)) return nulPathError("mkdir", path);
  std::string target = winpath::clean(path);
  // Walk up to the nearest folder that exists, then make the missing ones downwards.
  std::vector<std::string> missing;
  std::string current = target;
  for (;;) {
    DWORD error = 0;
    DWORD a = attributes(current, &error);
    if (a != INVALID_FILE_ATTRIBUTES) {
      if ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return fileError("mkdir", current, ERROR_ALREADY_EXISTS);  // a file is in the way
      }
      break;
    }
    missing.push_back(current);
    std::string parent = winpath::dir(current);
    if (parent == current || parent == ".") break;
    current = parent;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (CreateDirectoryW(wide(*it).c_str(), nullptr)) continue;
    DWORD code = GetLastError();
    // Made meanwhile by someone else: fine as long as it is a folder.
    if (code == ERROR_ALREADY_EXISTS && isFolder(*it)) continue;
    return fileError("mkdir", *it, code);
  }
  return Status::ok();
}

Status renameFile(const std::string& from, const std::string& to) {
  if (hasNul(from) || hasNul(to)) return nulPathError("rename", from + " " + to);
  if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return fileError("rename", from + " " + to, GetLastError());
  }
  return Status::ok();
}

Status removeFile(const std::string& path) {
  if (hasNul(path)) return nulPathError("remove", path);
  if (DeleteFileW(wide(path).c_str())) return Status::ok();
  DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Status::ok();
  return fileError("remove", path, code);
}

// --- Randomness ------------------------------------------------------------------------------

Status randomBytes(uint8_t* out, std::size_t n) {
  while (n > 0) {
    const ULONG chunk = n > 0x10000000u ? 0x10000000u : static_cast<ULONG>(n);
    NTSTATUS status = BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      static const char kHex[] = "0123456789ABCDEF";
      std::string text = "BCryptGenRandom failed with status 0x";
      const auto bits = static_cast<uint32_t>(status);
      for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kHex[(bits >> shift) & 0xF]);
      return Error{text};
    }
    out += chunk;
    n -= chunk;
  }
  return Status::ok();
}

// --- Programs --------------------------------------------------------------------------------

std::string browserPath() {
  for (const char* variable : {"ProgramFiles(x86)", "ProgramFiles", "LocalAppData"}) {
    std::string base = getEnv(variable);
    if (base.empty()) continue;
    std::string candidate = winpath::join({base, "Microsoft", "Edge", "Application", "msedge.exe"});
    if (pathExists(candidate) == Exists::kFound) return candidate;
  }
  return "";
}

std::vector<std::string> browserExtraArgs() {
  return {};
}

std::vector<std::string> shellOpenCommand() {
  return {"rundll32.exe", "url.dll,FileProtocolHandler"};
}

Status startDetached(const std::string& program, const std::vector<std::string>& args,
                     bool hidden) {
  Result<HANDLE> started = startProcess(program, args, hidden);
  if (!started) return started.error();
  CloseHandle(started.value());  // never waited for; nothing stays behind
  return Status::ok();
}

Child::~Child() {
  if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Status Child::start(const std::string& program, const std::vector<std::string>& args) {
  if (handle_ != 0) return Error{"exec " + program + ": a program was started already"};
  Result<HANDLE> started = startProcess(program, args, true);
  if (!started) return started.error();
  handle_ = reinterpret_cast<std::intptr_t>(started.value());
  return Status::ok();
}

int Child::wait() {
  if (handle_ == 0) return -1;
  HANDLE process = reinterpret_cast<HANDLE>(handle_);
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return -1;
  waited_ = true;
  return static_cast<int>(code);
}

void Child::kill() {
  if (handle_ == 0) return;
  // Fails harmlessly (access denied) once the program has ended.
  TerminateProcess(reinterpret_cast<HANDLE>(handle_), 1);
}

// --- Network ---------------------------------------------------------------------------------

void prepareListener(std::intptr_t nativeSocket) {
  BOOL on = TRUE;
  setsockopt(static_cast<SOCKET>(nativeSocket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&on), sizeof(on));
}

// --- Process ---------------------------------------------------------------------------------

void exitNow(int code) {
  // TerminateProcess ends every thread at once without running any DLL's detach code, which
  // could wait for a lock that a thread cut off mid-request still holds. ExitProcess follows
  // only in case the termination has not taken this thread yet.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace sys
