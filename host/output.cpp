#include "host/output.h"

#include <vector>

#include "platform/system.h"

namespace {

// Decodes the code point at s[i] leniently (an invalid byte stands for itself); returns its size.
std::size_t codePointAt(std::string_view s, std::size_t i, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
  if (n == 1) {
    *cp = c;
    return 1;
  }
  char32_t v = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *cp = v;
  return n;
}

// The previous code point's start before position `end`.
std::size_t prevStart(std::string_view s, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  char32_t cp;
  if (i + codePointAt(s, i, &cp) != end) return end - 1;
  return i;
}

}  // namespace

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trimSpace(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    char32_t cp;
    std::size_t n = codePointAt(s, b, &cp);
    if (!isWhiteSpace(cp)) break;
    b += n;
  }
  std::size_t e = s.size();
  while (e > b) {
    std::size_t start = prevStart(s, e);
    char32_t cp;
    codePointAt(s, start, &cp);
    if (!isWhiteSpace(cp)) break;
    e = start;
  }
  return s.substr(b, e - b);
}

std::string outputDir() {
  return sys::joinPath({sys::documentsDir(), "תשבצים"});
}

std::string fileName(std::string_view title) {
  std::string_view t = trimSpace(title);
  std::string kept;
  for (char c : t) {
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
    if (count == 60) return name.substr(0, i);
    char32_t cp;
    i += codePointAt(name, i, &cp);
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
