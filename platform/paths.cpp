// Lexical path rules of both platforms. See paths.h for the rules themselves.
//
// Both flavours share one cleaner: it takes the text after the volume name, splits it at the
// separators, drops "." elements, resolves ".." against the element before it, and joins what is
// left with the flavour's separator. The Windows flavour first finds the volume name (a drive
// such as "C:" or a share such as "\\server\share") and puts it back unchanged in front.
#include "platform/paths.h"

#include <cstddef>

namespace {

bool isWinSep(char c) {
  return c == '\\' || c == '/';
}
bool isPosixSep(char c) {
  return c == '/';
}
bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Cleans `rest`, the part of a path after its volume name: `isSep` tells the separators, `sep`
// is the one written. Returns "" for an empty relative rest so that the caller decides what an
// empty result becomes.
template <class IsSep>
std::string cleanRest(std::string_view rest, IsSep isSep, char sep) {
  const bool rooted = !rest.empty() && isSep(rest.front());
  std::vector<std::string_view> kept;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSep(rest[i])) ++i;
    std::size_t start = i;
    while (i < rest.size() && !isSep(rest[i])) ++i;
    std::string_view element = rest.substr(start, i - start);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);  // a relative path keeps its leading ".."
      }                           // right after the root ".." goes alone
      continue;
    }
    kept.push_back(element);
  }
  std::string out;
  if (rooted) out.push_back(sep);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out.push_back(sep);
    out.append(kept[k]);
  }
  return out;
}

// Index of the first separator at or after `from`, or the size of the path.
std::size_t nextWinSep(std::string_view path, std::size_t from) {
  while (from < path.size() && !isWinSep(path[from])) ++from;
  return from;
}
// Index of the first non-separator at or after `from`, or the size of the path.
std::size_t skipWinSeps(std::string_view path, std::size_t from) {
  while (from < path.size() && isWinSep(path[from])) ++from;
  return from;
}

// The volume name at the start of a Windows path, written with "\" as its separators, and the
// length of the text it takes in the original path.
struct Volume {
  std::string text;
  std::size_t length = 0;
  bool share = false;  // a "\\server..." name rather than a drive
};

Volume winVolume(std::string_view path) {
  Volume v;
  if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') {
    v.text = std::string(path.substr(0, 2));
    v.length = 2;
    return v;
  }
  if (path.size() < 3 || !isWinSep(path[0]) || !isWinSep(path[1]) || isWinSep(path[2])) {
    return v;  // not "\\" followed by a server name
  }
  // "\\server\share": the server name, then after one or more separators the share name. The
  // device forms "\\?\UNC\server\share" and "\\.\UNC\server\share" carry the server and share
  // after their "UNC" element, so those belong to the volume as well.
  std::size_t serverEnd = nextWinSep(path, 2);
  std::string_view server = path.substr(2, serverEnd - 2);
  std::vector<std::string_view> parts{server};
  std::size_t wanted = 2;
  if (server == "?" || server == ".") {
    std::size_t s = skipWinSeps(path, serverEnd);
    std::size_t e = nextWinSep(path, s);
    std::string_view second = path.substr(s, e - s);
    if (second.size() == 3 && (second[0] == 'U' || second[0] == 'u') &&
        (second[1] == 'N' || second[1] == 'n') && (second[2] == 'C' || second[2] == 'c')) {
      wanted = 4;
    }
  }
  std::size_t end = serverEnd;
  while (parts.size() < wanted) {
    std::size_t s = skipWinSeps(path, end);
    if (s == path.size() || s == end) break;  // nothing follows the separators
    std::size_t e = nextWinSep(path, s);
    parts.push_back(path.substr(s, e - s));
    end = e;
  }
  v.text = "\\\\";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) v.text.push_back('\\');
    v.text.append(parts[k]);
  }
  v.length = end;
  v.share = true;
  return v;
}

}  // namespace

namespace winpath {

std::string clean(std::string_view path) {
  Volume vol = winVolume(path);
  std::string rest = cleanRest(path.substr(vol.length), isWinSep, '\\');
  if (rest.empty()) {
    // A share stands for its own root; a drive alone means the current folder on that drive.
    return vol.share ? vol.text : vol.text + ".";
  }
  if (vol.text.empty() && rest.front() != '\\' && rest.size() >= 2 && isAsciiLetter(rest[0]) &&
      rest[1] == ':') {
    // "a\..\C:x" must not turn into the drive path "C:x": keep it relative.
    return ".\\" + rest;
  }
  return vol.text + rest;
}

std::string join(const std::vector<std::string_view>& elements) {
  std::string joined;
  for (std::string_view e : elements) {
    if (e.empty()) continue;
    if (!joined.empty()) {
      if (isWinSep(joined.back())) {
        // Leading separators of a later element must not make "\" + "\x" into the share "\\x".
        while (!e.empty() && isWinSep(e.front())) e.remove_prefix(1);
      } else {
        joined.push_back('\\');
      }
    }
    joined.append(e);
  }
  if (joined.empty()) return "";
  return clean(joined);
}

std::string dir(std::string_view path) {
  Volume vol = winVolume(path);
  std::size_t i = path.size();
  while (i > vol.length && !isWinSep(path[i - 1])) --i;
  if (i == vol.length) {
    // No separator after the volume name.
    if (vol.text.empty()) return ".";
    return vol.share ? vol.text : vol.text + ".";
  }
  // Keep the last separator itself so that the folder part of "C:\a" is the root "C:\".
  return clean(path.substr(0, i));
}

}  // namespace winpath

namespace posixpath {

std::string clean(std::string_view path) {
  std::string out = cleanRest(path, isPosixSep, '/');
  return out.empty() ? "." : out;
}

std::string join(const std::vector<std::string_view>& elements) {
  std::string joined;
  for (std::string_view e : elements) {
    if (e.empty()) continue;
    if (!joined.empty()) joined.push_back('/');
    joined.append(e);
  }
  if (joined.empty()) return "";
  return clean(joined);
}

std::string dir(std::string_view path) {
  std::size_t i = path.rfind('/');
  if (i == std::string_view::npos) return ".";
  return clean(path.substr(0, i + 1));
}

}  // namespace posixpath
