// Page filling: turns a page template into a finished, self-contained page by replacing its
// placeholders with the token, the sheet stylesheet and script, the pictures as data addresses,
// the credit text, the product name and the version.
// Pure: reads only constant assets and the given token; call from any thread.
#pragma once

#include <string>
#include <string_view>

// Replaces, in this order and each time every occurrence from left to right, "__TOKEN__",
// "__PAGECSS__", "__PAGEJS__", "__EMBLEM__", "__LOGO__", "__CREDITJSON__", "__TITLE__" and
// "__VERSION__". "__PUZZLE__" is left for the print page handler. Cannot fail.
std::string fill(std::string_view pageTemplate, std::string_view token);

// Replaces every occurrence of `from` in `text`, left to right, without rescanning what was put in.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
