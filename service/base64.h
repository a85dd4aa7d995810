// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding, no line breaks).
// Pure; call from any thread.
#pragma once

#include <string>
#include <string_view>

std::string base64(std::string_view bytes);
