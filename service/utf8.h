// UTF-8 text helpers shared by the JSON codec, the puzzle rules and the file names: decoding one
// code point, counting code points, and the Unicode White_Space property.
// Pure functions; call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace utf8 {

// Decodes the sequence at s[i]: returns its length and sets *cp. A byte that does not start a
// well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short) counts as one code
// point of its own, U+FFFD.
std::size_t decode(std::string_view s, std::size_t i, uint32_t* cp);

// The number of code points; each ill-formed byte counts as one.
std::size_t codePoints(std::string_view s);

// The Unicode White_Space property: tab, line feed, vertical tab, form feed, carriage return,
// space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool isWhiteSpace(uint32_t cp);

// The text without white space at either end.
std::string_view trimSpace(std::string_view s);

}  // namespace utf8
