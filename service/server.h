// The HTTP/1.1 server on the loopback listener: one task (thread) per connection, so a request
// that blocks (a PDF export waiting for the browser) never holds up another; a 5 s limit on
// reading a request's header; no other read, write or idle limit.
//
// Threading: listen() and serve() run on the main task. Each connection runs on a thread of its
// own with its own I/O context and calls the handler there. close() may be called from any
// thread to make serve() return.
#pragma once

#include <boost/system/error_code.hpp>
#include <cstdint>
#include <memory>

#include "service/http.h"
#include "service/result.h"

// What a failed accept means: one connection went away before it was taken, the process is
// short of descriptors or buffers for a while, or the listener itself has failed.
enum class AcceptFailure { kConnection, kResources, kListener };
AcceptFailure classifyAcceptError(const boost::system::error_code& ec);

class Listener {
 public:
  ~Listener();
  // Listens on 127.0.0.1:port (0 picks a free port) without sharing the address with another
  // socket. Failure: the system's reason (for the fixed port: another copy is serving).
  static Result<std::unique_ptr<Listener>> listen(uint16_t port);
  uint16_t port() const;
  // Accepts connections and serves each on its own thread until the listener fails or is closed.
  // A failure of one pending connection is skipped; a shortage of descriptors or buffers is
  // waited out with a growing pause; any other failure of accept ends serving.
  void serve(Handler handler);
  void close();

 private:
  struct Impl;
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
