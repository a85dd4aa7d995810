/*
 * Builds the service's request handler: a Host check, then, for every method but CONNECT, a 301
 * from any non-canonical path to its canonical form, then an exact route match, the editor page at
 * "/", and otherwise 404. Each route but "/print" is wrapped by guard, which checks the token and
 * the method and stamps app.ping under app.mu before the operation runs.
 */
#include "service/router.h"

#include <map>
#include <memory>

#include "platform/paths.h"
#include "service/assets.h"
#include "service/json.h"
#include "service/operations.h"
#include "service/page.h"

namespace {

bool hostAllowed(std::string_view host, uint16_t port) {
  std::string suffix = ":" + std::to_string(port);
  std::string lower;
  for (char c : host) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "127.0.0.1" + suffix || lower == "localhost" + suffix;
}

// Text for an HTML attribute or element: the five markup characters escaped.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// A length mismatch returns at once. For equal lengths, every byte's XOR is ORed into diff, so the
// time taken does not depend on where the first difference lies; the volatile store keeps each
// step from being dropped.
bool tokenEquals(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i)
    diff = diff | static_cast<unsigned char>(given[i] ^ token[i]);
  return diff == 0;
}

// Example: "/a/../b/" is cleaned to "/b" and, since the input ended in a slash, becomes "/b/". The
// np != "/" test keeps "/" from turning into "//".
std::string canonicalPath(std::string_view p) {
  if (p.empty()) return "/";
  std::string rooted = p[0] == '/' ? std::string(p) : "/" + std::string(p);
  std::string np = posixpath::clean(rooted);
  if (rooted.back() == '/' && np != "/") np += '/';
  return np;
}

std::string escapePath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    // Bytes are taken unsigned so each splits into two hex digits: a space (0x20) becomes "%20",
    // and '%', '?' and '#' are encoded too.
    unsigned char c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("-._~/!$&'()*+,;=:@").find(ch) != std::string_view::npos;
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Handler guard(app& a, Operation op) {
  // The app is captured by reference, so it must outlive the handler. The token is checked before
  // the method, so a request without it learns nothing more.
  return [&a, op = std::move(op)](Request& req, Response& res) {
    if (!tokenEquals(req.header("X-Token"), a.token)) {
      errorReply(res, 403, "forbidden");
      return;
    }
    if (req.method != "POST") {
      errorReply(res, 405, "method");
      return;
    }
    {
      std::lock_guard<std::mutex> lock(a.mu);
      a.ping = std::chrono::steady_clock::now();
    }
    Status s = op(res, req);
    if (!s) {
      // Whatever the failed operation already wrote into the response is dropped before the 400
      // reply.
      res = Response{};
      errorReply(res, 400, s.error().message);
    }
  };
}

Handler handler(app& a, uint16_t port) {
  auto editor = std::make_shared<const std::string>(fill(assets::editorTemplate(), a.token));
  auto print = std::make_shared<const std::string>(fill(assets::printTemplate(), a.token));

  auto routes = std::make_shared<std::map<std::string, Handler, std::less<>>>();
  for (auto& [path, op] : operations(a, print)) {
    // "/print" runs without the guard: no token or method check, no ping refresh, and its Status
    // is discarded.
    if (path == "/print") {
      (*routes)[path] = [op](Request& req, Response& res) { (void)op(res, req); };
    } else {
      (*routes)[path] = guard(a, op);
    }
  }

  return [editor, routes, port](Request& req, Response& res) {
    if (!hostAllowed(req.header("Host"), port)) {
      errorReply(res, 403, "forbidden");
      return;
    }
    if (req.method != "CONNECT") {
      std::string canonical = canonicalPath(req.path);
      if (canonical != req.path) {
        std::string location = escapePath(canonical);
        if (!req.query.empty()) location += "?" + req.query;
        res.status = 301;
        res.set("Location", location);
        if (req.method == "GET" || req.method == "HEAD") {
          res.set("Content-Type", "text/html; charset=utf-8");
          res.body = "<a href=\"" + htmlEscape(location) + "\">Moved Permanently</a>.\n\n";
        }
        return;
      }
    }
    auto it = routes->find(req.path);
    if (it != routes->end()) {
      it->second(req, res);
      return;
    }
    if (req.path == "/") {
      page(res, *editor);
      return;
    }
    errorReply(res, 404, "404 page not found");
  };
}
