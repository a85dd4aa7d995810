// The assets compiled into the executable: the two page templates, the sheet script and
// stylesheet, the emblem and logo pictures, and the fixed texts that the pages and the Word
// document show. All are constant for the life of the process; read them from any thread.
#pragma once

#include <string_view>

namespace assets {

std::string_view editorTemplate();  // editor page, with the page scripts already inlined
std::string_view printTemplate();   // print page
std::string_view sheetScript();     // drawSheet and fitSheet
std::string_view sheetStyle();      // the A4 sheet's stylesheet
std::string_view emblemPng();       // 192 x 192 RGBA PNG
std::string_view logoWebp();        // 800 x 762 WebP with alpha

// Shown at the foot of every sheet and in the Word footer.
inline constexpr std::string_view kCredit =
    "התשבץ נוצר בחינם בתוכנה של \"Halvenor\" · halvenor.com";
inline constexpr std::string_view kProductName = "Lexora";
inline constexpr std::string_view kVersion = "1.0.0";

}  // namespace assets
