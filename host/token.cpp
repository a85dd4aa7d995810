/*
 * Draws 24 bytes from the system random source and writes each one as two lowercase hex digits,
 * high four bits first, giving 48 characters.
 */
#include "host/token.h"

#include <cstdint>

#include "platform/system.h"

Result<std::string> newToken() {
  uint8_t bytes[24];
  Status s = sys::randomBytes(bytes, sizeof bytes);
  if (!s) return s.error();
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}
