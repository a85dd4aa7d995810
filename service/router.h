// The front of the loopback HTTP service: the router with its fixed paths, the guard in front of
// every "/api/" path (token, method, idle clock, error reply), the root handler and the ping.
//
// Threading: the router and everything it holds are built once before serving starts and are
// read-only afterwards; handlers run concurrently on connection tasks. The guard takes `app.mu`
// only to refresh `ping`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/app.h"
#include "service/http.h"

// The router for this app record, with both page templates filled once. Requests whose Host
// header is not "127.0.0.1:<port>" or "localhost:<port>" are refused with 403 "forbidden" (the
// editor page carries the token, so a page that rebinds its own host name to this address must
// not read it).
Handler handler(app& a, uint16_t port);

// Wraps an operation in the guard: the token in constant time (403 "forbidden"), then the method
// "POST" exactly (405 "method"), then refreshes the idle clock and runs the operation, turning
// its error into status 400 with the error's text.
Handler guard(app& a, Operation op);

// True when both texts are equal; texts of equal length are compared over all their bytes.
bool tokenEquals(std::string_view given, std::string_view token);

// The canonical form of a request path: rooted, no repeated slashes, no "." or ".." elements,
// a trailing slash kept. A request whose path differs from it is redirected there.
std::string canonicalPath(std::string_view path);

// Percent-encodes a path for a Location header.
std::string escapePath(std::string_view path);
