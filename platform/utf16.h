// Conversion between UTF-8, the program's text, and UTF-16, the text of the Windows system calls.
// Pure functions, built and tested on every platform; the Windows side of platform/system.h
// converts at each system call with them. Call from any thread.
#pragma once

#include <string>
#include <string_view>

namespace utf16 {

// UTF-8 to UTF-16. Each ill-formed part of the input (a stray continuation byte, a sequence cut
// short, an overlong form, an encoded surrogate, a value above U+10FFFF) becomes one U+FFFD per
// maximal ill-formed subpart, as Unicode recommends; everything else converts exactly.
std::u16string fromUtf8(std::string_view text);

// UTF-16 to UTF-8. A surrogate that is not part of a pair becomes U+FFFD; everything else
// converts exactly.
std::string toUtf8(std::u16string_view text);

}  // namespace utf16
