/*
 * Cleans a title into a file name and picks a free path for it. uniquePath and saveNew walk the
 * same candidates from candidate: name, then name (2), up to name (999). uniquePath only tests
 * whether each exists, while saveNew reserves a name by creating the file exclusively.
 */
#include "host/output.h"

#include <vector>

#include "platform/system.h"
#include "service/utf8.h"

std::string outputDir() {
  return sys::joinPath({sys::documentsDir(), "תשבצים"});
}

std::string fileName(std::string_view title) {
  std::string_view t = utf8::trimSpace(title);
  std::string kept;
  for (char c : t) {
    // Dropping single bytes does not break UTF-8, since every byte of a multi-byte sequence is
    // 0x80 or above, so only ASCII bytes are removed; DEL (0x7f) stays.
    if (static_cast<unsigned char>(c) < 32) continue;
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) continue;
    kept += c;
  }
  std::size_t b = 0, e = kept.size();
  while (b < e && (kept[b] == '.' || kept[b] == ' ')) ++b;
  while (e > b && (kept[e - 1] == '.' || kept[e - 1] == ' ')) --e;
  std::string name = kept.substr(b, e - b);
  if (name.empty()) return "תשבץ";
  std::size_t count = 0, i = 0;
  while (i < name.size()) {
    // Trimming ran before this cut, so a cut can end in a space: 59 alefs + " x" keeps the 59
    // alefs and the space.
    if (count == 60) return name.substr(0, i);
    uint32_t cp;
    i += utf8::decode(name, i, &cp);
    ++count;
  }
  return name;
}

namespace {
std::string candidate(const std::string& dir, const std::string& name, const std::string& ext,
                      int n) {
  std::string file = n == 1 ? name + ext : name + " (" + std::to_string(n) + ")" + ext;
  return sys::joinPath({dir, file});
}
}  // namespace

std::string uniquePath(const std::string& dir, const std::string& name, const std::string& ext) {
  // Stops before 999, so the last candidate is returned without testing, even when it is taken.
  for (int n = 1; n < 999; ++n) {
    std::string path = candidate(dir, name, ext, n);
    if (sys::pathExists(path) == sys::Exists::kNotFound) return path;
  }
  return candidate(dir, name, ext, 999);
}

Result<std::string> saveNew(const std::string& dir, const std::string& name, const std::string& ext,
                            std::string_view bytes) {
  for (int n = 1; n <= 999; ++n) {
    std::string path = candidate(dir, name, ext, n);
    if (sys::pathExists(path) != sys::Exists::kNotFound) continue;  // taken, or unknown
    Error error;
    switch (sys::createNewFile(path, bytes, &error)) {
      case sys::CreateOutcome::kCreated:
        return path;
      case sys::CreateOutcome::kExists:
        continue;  // another save took it between the test and the create
      case sys::CreateOutcome::kFailed:
        return error;
    }
  }
  return Error{"every name up to 999 is taken"};
}
