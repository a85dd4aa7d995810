// The request and response as handlers see them, independent of the HTTP library.
//
// Threading: one Request and one Response belong to one connection task; handlers run on that
// task and may block without holding up other connections.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/result.h"

// What a body read delivered: at most the limit's bytes, and whether more followed them.
struct Body {
  std::string bytes;
  bool truncated = false;  // the body went on past the limit
  bool failed = false;     // the connection failed before the body ended
};

struct Request {
  std::string method;  // as sent, case kept
  std::string path;    // decoded path
  std::string query;   // raw query, without "?"
  std::vector<std::pair<std::string, std::string>> headers;
  // Reads the body through a byte limit; reads at most limit + 1 bytes from the connection.
  std::function<Body(std::size_t limit)> readBody;

  // The first value of the header, names compared without regard to case; "" when missing.
  std::string header(std::string_view name) const;
  // The first value of a query key, percent-decoded; "" when missing.
  std::string queryValue(std::string_view key) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void set(std::string_view name, std::string_view value);
  void remove(std::string_view name);
};

// A function of the response and the request that either writes its reply and returns success,
// or returns an error and writes nothing.
using Operation = std::function<Status(Response&, Request&)>;
using Handler = std::function<void(Request&, Response&)>;

// The HTML page reply: status 200, "text/html; charset=utf-8", "Cache-Control: no-store",
// "X-Frame-Options: DENY", the text unchanged.
void page(Response& res, std::string_view html);
// The JSON reply: status 200, "application/json", the JSON text and one line feed.
void reply(Response& res, std::string_view jsonText);
// The error reply: drops any Content-Length, "text/plain; charset=utf-8",
// "X-Content-Type-Options: nosniff", the status, the message and one line feed.
void errorReply(Response& res, int status, std::string_view message);

// Percent-decodes text ("+" stays "+" unless `plusIsSpace`). Fails on a bad escape.
bool percentDecode(std::string_view in, std::string* out, bool plusIsSpace = false);
