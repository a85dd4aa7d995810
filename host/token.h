// The token that every API call must carry: 24 bytes from the operating system's cryptographic
// random source, written as 48 lowercase hexadecimal characters. Made once per start.
// Threading: no state; call from any thread.
#pragma once

#include <string>

#include "service/result.h"

// Success: 48 lowercase hex characters, high four bits of each byte first. Failure: the random
// source could not deliver (a weaker token is never made).
Result<std::string> newToken();
