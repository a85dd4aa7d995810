/*
 * Helpers behind Request and Response. Header lookups and header sets compare names without regard
 * to ASCII case. The query lookup splits on '&' and percent-decodes each key and value before
 * comparing. page, reply and errorReply each fill a Response with a status, content headers and a
 * body, replacing whatever body was there.
 */
#include "service/http.h"

namespace {
// Only ASCII letters are folded; bytes from 0x80 up must match exactly.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Returns the first match in header order, so a header sent with an empty value looks the same as
// a missing one.
std::string Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
  return "";
}

// Pairs containing ';' are skipped, and so are pairs whose key or value has a bad escape, so
// "a=%zz&a=1" yields "1". A pair without '=' gives an empty value.
std::string Request::queryValue(std::string_view key) const {
  std::string_view q = query;
  while (!q.empty()) {
    std::size_t amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    q = amp == std::string_view::npos ? std::string_view() : q.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    std::size_t eq = pair.find('=');
    std::string k, v;
    if (!percentDecode(pair.substr(0, eq), &k, true)) continue;
    if (eq != std::string_view::npos && !percentDecode(pair.substr(eq + 1), &v, true)) continue;
    if (k == key) return v;
  }
  return "";
}

void Response::set(std::string_view name, std::string_view value) {
  // Replaces only the first header with this name and keeps its position; any later duplicates
  // stay as they were.
  for (auto& [k, v] : headers) {
    if (sameName(k, name)) {
      v = std::string(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::string(value));
}

void Response::remove(std::string_view name) {
  std::erase_if(headers, [&](const auto& h) { return sameName(h.first, name); });
}

void page(Response& res, std::string_view html) {
  res.set("Content-Type", "text/html; charset=utf-8");
  res.set("Cache-Control", "no-store");
  res.set("X-Frame-Options", "DENY");
  res.status = 200;
  res.body.assign(html);
}

void reply(Response& res, std::string_view jsonText) {
  res.set("Content-Type", "application/json");
  res.status = 200;
  res.body.assign(jsonText);
  res.body += '\n';
}

void errorReply(Response& res, int status, std::string_view message) {
  // Drops any length set earlier so that it is not sent with this new body.
  res.remove("Content-Length");
  res.set("Content-Type", "text/plain; charset=utf-8");
  res.set("X-Content-Type-Options", "nosniff");
  res.status = status;
  res.body.assign(message);
  res.body += '\n';
}

bool percentDecode(std::string_view in, std::string* out, bool plusIsSpace) {
  out->clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // Needs two more characters after '%'. For example, "%2" at the end fails, and "%2F" decodes
      // to 2 * 16 + 15 = 47, which is '/'.
      if (i + 2 >= in.size()) return false;
      int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      *out += ' ';
    } else {
      *out += c;
    }
  }
  return true;
}
