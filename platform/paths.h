// Lexical path rules of both platforms, as pure functions: joining, cleaning and the folder part.
// They work on the text alone, never on the disk, so both flavours are tested on every build
// whatever the host. The running program uses its own platform's flavour through
// platform/system.h. Pure; call from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace winpath {
// Cleans a Windows path: keeps the volume name ("C:" or "\\server\share") as written; both "/" and
// "\" are separators and come out as "\"; runs of separators become one; "." elements go; ".."
// goes with the element before it (after the root it goes alone; at the start of a relative path
// it stays); a trailing separator goes unless it is the root; an empty result becomes ".".
std::string clean(std::string_view path);
// Joins the non-empty elements with "\" and cleans the result; "" when all are empty.
std::string join(const std::vector<std::string_view>& elements);
// Everything before the last separator, cleaned; "." when there is no separator.
std::string dir(std::string_view path);
}  // namespace winpath

namespace posixpath {
// The same rules with "/" as the only separator and no volume name.
std::string clean(std::string_view path);
std::string join(const std::vector<std::string_view>& elements);
std::string dir(std::string_view path);
}  // namespace posixpath
