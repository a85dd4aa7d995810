/*
 * Builds finished pages from templates by plain text substitution, with replaceAll doing each pass
 * and fill applying the placeholders one after another.
 */
#include "service/page.h"

#include "service/assets.h"
#include "service/base64.h"
#include "service/json.h"

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search resumes after the match in the source, so inserted text is never rescanned: "a"
    // to "aa" in "aXa" gives "aaXaa".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string fill(std::string_view pageTemplate, std::string_view token) {
  std::string s = replaceAll(pageTemplate, "__TOKEN__", token);
  s = replaceAll(s, "__PAGECSS__", assets::sheetStyle());
  s = replaceAll(s, "__PAGEJS__", assets::sheetScript());
  s = replaceAll(s, "__EMBLEM__", "data:image/png;base64," + base64(assets::emblemPng()));
  s = replaceAll(s, "__LOGO__", "data:image/webp;base64," + base64(assets::logoWebp()));
  s = replaceAll(s, "__CREDITJSON__", json::quote(assets::kCredit));
  s = replaceAll(s, "__TITLE__", assets::kProductName);
  s = replaceAll(s, "__VERSION__", assets::kVersion);
  return s;
}
