/*
 * Implements the helpers declared in service/utf8.h. Only decode interprets bytes; codePoints and
 * trimSpace walk a string by calling it repeatedly, and since every call returns at least 1, each
 * loop advances and ends.
 */
#include "service/utf8.h"

namespace utf8 {

// Requires i < s.size(), because s[i] is read unchecked.
std::size_t decode(std::string_view s, std::size_t i, uint32_t* cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  std::size_t len;
  uint32_t v, min;
  // Lead bytes C0 and C1 could only start overlong pairs, and F4 is the last lead that can stay
  // within U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    *cp = 0xFFFD;
    return 1;
  }
  if (i + len > s.size()) {
    *cp = 0xFFFD;
    return 1;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      *cp = 0xFFFD;
      return 1;
    }
    // Example: C3 A9 gives v = 0x03, then (0x03 << 6) | 0x29 = 0xE9, with length 2.
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  // The min check rejects overlong forms, e.g. E0 80 80 decodes to 0, below 0x800.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    *cp = 0xFFFD;
    return 1;
  }
  *cp = v;
  return len;
}

std::size_t codePoints(std::string_view s) {
  std::size_t n = 0;
  uint32_t cp;
  for (std::size_t i = 0; i < s.size(); ++n) i += decode(s, i, &cp);
  return n;
}

bool isWhiteSpace(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

std::string_view trimSpace(std::string_view s) {
  std::size_t b = 0;
  uint32_t cp;
  while (b < s.size()) {
    std::size_t n = decode(s, b, &cp);
    if (!isWhiteSpace(cp)) break;
    b += n;
  }
  // Scan forward, remembering where the last non-space code point ended.
  std::size_t e = b;
  for (std::size_t i = b; i < s.size();) {
    std::size_t n = decode(s, i, &cp);
    i += n;
    if (!isWhiteSpace(cp)) e = i;
  }
  // Returns a view into s, valid only while s's storage lives.
  return s.substr(b, e - b);
}

}  // namespace utf8
