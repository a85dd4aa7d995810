/*
 * Composes WordprocessingML as text by appending to a single output string. Small helpers write
 * integers, escaped text, runs, paragraph openings and borders. appendGridTable and appendClues
 * build the two tables on top of them, and appendPage joins title, subtitle, grid, spacer and
 * clues. documentXML wraps one or two pages in the document and its section. Each public function
 * wraps an append helper in a fresh string, and estimateSize only sizes the reservation.
 */
#include "output/docx_layout.h"

#include <algorithm>
#include <charconv>

#include "service/assets.h"

namespace docx {
namespace {

constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::string_view kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kNsR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kNsWp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

constexpr std::string_view kUntitled = "תשבץ";
constexpr std::string_view kSolutionPrefix = "פתרון: ";
constexpr std::string_view kSolutionSubtitle = "התשבץ המלא";
constexpr std::string_view kSubtitleTail = " הגדרות · מאוזן ומאונך";  // after the clue count
constexpr std::string_view kAcross = "מאוזן";
constexpr std::string_view kDown = "מאונך";

constexpr int kClueColumnWidth = 4953;

// Word reads "left" and "right" in the alignment and the indents of a right-to-left (w:bidi)
// paragraph as the start and the end of the line, not as sides of the page. A paragraph that is
// to stand flush against the right edge, where Hebrew text starts, is therefore aligned "left",
// and its hanging indent is measured from the "left" (start) side.
constexpr std::string_view kStartAlign = "left";

// 24 characters hold any long long, so to_chars cannot run out of room and its error code is not
// needed.
void appendInt(std::string& out, long long v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// Appends `s` with the five escapes, dropping what XML 1.0 cannot hold and replacing malformed
// UTF-8 with U+FFFD.
void appendEscaped(std::string& out, std::string_view s) {
  // Reading the bytes as unsigned makes the comparisons against 0x80 and above work whatever the
  // signedness of char.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  // A continuation byte has the form 10xxxxxx; the bounds check turns a sequence cut off at the
  // end of the text into a failed match.
  auto cont = [&](size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '\'':
          out += "&#39;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&#34;";
          break;
        default:
          // Other bytes below 0x20 are dropped: 0x01 disappears, while tab, line feed and carriage
          // return are kept.
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    size_t len = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII; for example C0
    // 80 gives two U+FFFD, since the lone 80 also starts nothing.
    if (c >= 0xC2 && c <= 0xDF) {
      if (cont(i + 1)) len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // After E0, a second byte of at least A0 rules out overlong forms; after ED, one of at most
      // 9F rules out the surrogates.
      const unsigned char lo = (c == 0xE0) ? 0xA0 : 0x80;
      const unsigned char hi = (c == 0xED) ? 0x9F : 0xBF;
      if (i + 1 < n && p[i + 1] >= lo && p[i + 1] <= hi && cont(i + 2)) len = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // After F0, a second byte of at least 90 rules out overlong forms; after F4, one of at most
      // 8F keeps the code point at or below U+10FFFF; F5 to FF never start a sequence.
      const unsigned char lo = (c == 0xF0) ? 0x90 : 0x80;
      const unsigned char hi = (c == 0xF4) ? 0x8F : 0xBF;
      if (i + 1 < n && p[i + 1] >= lo && p[i + 1] <= hi && cont(i + 2) && cont(i + 3)) len = 4;
    }
    // Only one byte is consumed on failure, so the bytes after it are read again: E2 28 A1 becomes
    // U+FFFD, "(", U+FFFD.
    if (len == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no well-formed sequence
      ++i;
      continue;
    }
    // U+FFFE and U+FFFF are not XML characters.
    const bool nonCharacter = len == 3 && c == 0xEF && p[i + 1] == 0xBF && p[i + 2] >= 0xBE;
    // EF BF BE and EF BF BF are dropped outright rather than replaced.
    if (!nonCharacter) out.append(s.data() + i, len);
    i += len;
  }
}

void appendRun(std::string& out, std::string_view text, int size, bool bold,
               std::string_view colour) {
  // Arial is used for Latin text and David for complex-script (Hebrew) text; w:rtl marks the run
  // as right to left.
  out += "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"David\"/>";
  if (bold) out += "<w:b/><w:bCs/>";
  out += "<w:color w:val=\"";
  out += colour;
  // The same size goes to both sz and szCs, so Latin and Hebrew in one run come out equally large.
  out += "\"/><w:sz w:val=\"";
  appendInt(out, size);
  out += "\"/><w:szCs w:val=\"";
  appendInt(out, size);
  // xml:space="preserve" keeps leading and trailing spaces, such as the ".  " after a clue number
  // and the two-space run in the footer.
  out += "\"/><w:rtl/></w:rPr><w:t xml:space=\"preserve\">";
  appendEscaped(out, text);
  out += "</w:t></w:r>";
}

// The opening of a block paragraph, up to where its content goes.
void openBlock(std::string& out, int after, std::string_view align) {
  // w:bidi makes the paragraph right to left; a line value of 240 with the "auto" rule is single
  // spacing.
  out += "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"";
  appendInt(out, after);
  out += "\" w:line=\"240\" w:lineRule=\"auto\"/><w:jc w:val=\"";
  out += align;
  out += "\"/></w:pPr>";
}

void appendBlockRun(std::string& out, int after, std::string_view align, std::string_view text,
                    int size, bool bold, std::string_view colour) {
  openBlock(out, after, align);
  appendRun(out, text, size, bold, colour);
  out += "</w:p>";
}

void appendBorder(std::string& out, std::string_view side, int width, int space,
                  std::string_view colour) {
  out += "<w:";
  out += side;
  out += " w:val=\"single\" w:sz=\"";
  appendInt(out, width);
  out += "\" w:space=\"";
  appendInt(out, space);
  out += "\" w:color=\"";
  out += colour;
  out += "\"/>";
}

// All table borders are switched off, so the only lines drawn are the ones on letter cells.
constexpr std::string_view kNilBorders =
    "<w:tblBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom w:val=\"nil\"/>"
    "<w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/></w:tblBorders>";

void appendGridTable(std::string& out, const Puzzle& p, bool solutionPage) {
  const size_t rows = p.Grid.size();
  // The column count comes from the first row; a shorter row is padded with blank squares further
  // down.
  const size_t cols = rows == 0 ? 0 : p.Grid[0].size();
  // For a 15 by 15 grid: square = min(506, 647, 620) = 506, number = 12, letter = 25, numberLine =
  // 140.
  const GridMeasures m = gridMeasures(rows, cols);

  // bidiVisual puts column 0 at the right; the fixed layout keeps Word from resizing the columns
  // to fit their content.
  out += "<w:tbl><w:tblPr><w:bidiVisual/><w:jc w:val=\"center\"/><w:tblLayout w:type=\"fixed\"/>";
  out += kNilBorders;
  out +=
      "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"20\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"20\" w:type=\"dxa\"/></w:tblCellMar>"
      "</w:tblPr><w:tblGrid>";

  // Pieces that every row or cell repeats, made once per table.
  std::string gridCol = "<w:gridCol w:w=\"";
  appendInt(gridCol, m.square);
  gridCol += "\"/>";
  for (size_t c = 0; c < cols; ++c) out += gridCol;
  out += "</w:tblGrid>";

  std::string rowOpen = "<w:tr><w:trPr><w:trHeight w:val=\"";
  appendInt(rowOpen, m.square);
  // The exact row height equals the column width, so every square is drawn square.
  rowOpen += "\" w:hRule=\"exact\"/><w:jc w:val=\"center\"/></w:trPr>";

  std::string cellWidth = "<w:tcW w:w=\"";
  appendInt(cellWidth, m.square);
  cellWidth += "\" w:type=\"dxa\"/>";

  // A blank square has neither borders nor shading; the empty paragraph is there because a table
  // cell must contain a paragraph.
  const std::string blankCell = "<w:tc><w:tcPr>" + cellWidth + "</w:tcPr><w:p/></w:tc>";

  std::string letterCellOpen = "<w:tc><w:tcPr>" + cellWidth + "<w:tcBorders>";
  for (std::string_view side : {"top", "left", "bottom", "right"}) {
    // Each side gets a w:sz of 8 (in eighths of a point, so one point) in navy.
    appendBorder(letterCellOpen, side, 8, 0, kNavy);
  }
  letterCellOpen += "</w:tcBorders><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"";
  // The fill is fixed once per table: pale gold on the solution page and white otherwise.
  letterCellOpen += solutionPage ? kPaleGold : kWhite;
  letterCellOpen += "\"/></w:tcPr>";

  std::string numberOpen = "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"";
  // The exact line height keeps the number paragraph from making the row taller.
  appendInt(numberOpen, m.numberLine);
  numberOpen += "\" w:lineRule=\"exact\"/><w:jc w:val=\"";
  numberOpen += kStartAlign;
  numberOpen += "\"/></w:pPr>";

  char digits[24];
  for (size_t r = 0; r < rows; ++r) {
    const auto& gridRow = p.Grid[r];
    // A missing numbers row gives a null pointer, and every square in that row then counts as
    // unnumbered.
    const std::vector<int64_t>* numRow = r < p.Nums.size() ? &p.Nums[r] : nullptr;
    out += rowOpen;
    for (size_t c = 0; c < cols; ++c) {
      const std::string_view square = c < gridRow.size() ? std::string_view(gridRow[c]) : "";
      if (square.empty()) {
        out += blankCell;
        continue;
      }
      out += letterCellOpen;
      const int64_t num = (numRow && c < numRow->size()) ? (*numRow)[c] : 0;
      bool wrote = false;
      // Only numbers of 1 or more are written; 0 and negative values mean the square carries no
      // number.
      if (num >= 1) {
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, num);
        out += numberOpen;
        appendRun(out, std::string_view(digits, end - digits), m.number, true, kGold);
        out += "</w:p>";
        wrote = true;
      }
      // On the solution page the letter follows the number as its own centred paragraph.
      if (solutionPage) {
        appendBlockRun(out, 0, "center", square, m.letter, true, kNavy);
        wrote = true;
      }
      // A puzzle-page letter square without a number still needs its one required paragraph.
      if (!wrote) out += "<w:p/>";
      out += "</w:tc>";
    }
    out += "</w:tr>";
  }
  out += "</w:tbl>";
}

void appendClueColumn(std::string& out, std::string_view heading, const std::vector<Clue>& list,
                      bool showLen) {
  // The heading is 14 point (28 half-points) gold, with 80 twips of space after it.
  appendBlockRun(out, 80, kStartAlign, heading, 28, true, kGold);
  // One buffer is reused for every clue, so its capacity carries over from clue to clue.
  std::string text;
  for (const Clue& clue : list) {
    out +=
        "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"60\"/>"
        "<w:ind w:left=\"340\" w:hanging=\"340\"/><w:jc w:val=\"left\"/></w:pPr>";
    std::string number;
    appendInt(number, clue.Num);
    number += ".  ";
    appendRun(out, number, 22, true, kNavy);
    // The length is added only when showLen is set and the length is not empty, for example "text
    // (5)".
    if (showLen && !clue.Len.empty()) {
      text.assign(clue.Text);
      text += " (";
      text += clue.Len;
      text += ')';
      appendRun(out, text, 22, false, kNavy);
    } else {
      appendRun(out, clue.Text, 22, false, kNavy);
    }
    out += "</w:p>";
  }
}

const std::vector<Clue>& orEmpty(const std::optional<std::vector<Clue>>& list) {
  // A static empty list gives missing clue lists a reference that stays valid for as long as the
  // caller needs it.
  static const std::vector<Clue> kNone;
  return list ? *list : kNone;
}

void appendClues(std::string& out, const Puzzle& p) {
  out += "<w:tbl><w:tblPr><w:bidiVisual/><w:jc w:val=\"center\"/><w:tblLayout w:type=\"fixed\"/>";
  out += kNilBorders;
  out += "</w:tblPr><w:tblGrid>";
  std::string width;
  appendInt(width, kClueColumnWidth);
  // Two columns of 4953 twips fill the 9906-twip text width, which is the 11906-twip page minus
  // the two 1000-twip side margins.
  for (int i = 0; i < 2; ++i) out += "<w:gridCol w:w=\"" + width + "\"/>";
  out += "</w:tblGrid><w:tr>";
  const std::string cellOpen =
      "<w:tc><w:tcPr><w:tcW w:w=\"" + width + "\" w:type=\"dxa\"/></w:tcPr>";
  out += cellOpen;
  // With bidiVisual the first cell, across, stands at the right.
  appendClueColumn(out, kAcross, orEmpty(p.Across), p.ShowLen);
  out += "</w:tc>";
  out += cellOpen;
  appendClueColumn(out, kDown, orEmpty(p.Down), p.ShowLen);
  out += "</w:tc></w:tr></w:tbl>";
}

void appendPage(std::string& out, const Puzzle& p, bool solutionPage) {
  std::string title;
  if (solutionPage) title += kSolutionPrefix;
  // An empty title falls back to the untitled text; the solution page puts its prefix before
  // either one.
  title += p.Title.empty() ? kUntitled : std::string_view(p.Title);
  appendBlockRun(out, 60, "center", title, 52, true, kNavy);

  std::string subtitle;
  if (solutionPage) {
    subtitle = kSolutionSubtitle;
  } else {
    // The count sums both lists: 12 across and 10 down give "22" followed by the tail.
    appendInt(subtitle, static_cast<long long>(orEmpty(p.Across).size() + orEmpty(p.Down).size()));
    subtitle += kSubtitleTail;
  }
  appendBlockRun(out, 240, "center", subtitle, 24, false, kGold);

  appendGridTable(out, p, solutionPage);

  // An empty paragraph with 240 twips after it acts as a spacer below the grid.
  openBlock(out, 240, "center");  // spacer
  out += "</w:p>";

  if (!solutionPage) appendClues(out, p);
}

size_t estimateSize(const Puzzle& p) {
  size_t squares = 0;
  for (const auto& row : p.Grid) squares += row.size();
  const size_t clueCount = orEmpty(p.Across).size() + orEmpty(p.Down).size();
  // For 15 by 15 squares and 60 clues this gives 4096 + 225000 + 48000 = 277096 bytes; the figure
  // only sizes the reservation, so a low estimate just costs regrowth.
  return 4096 + squares * 1000 + clueCount * 800;
}

}  // namespace

GridMeasures gridMeasures(size_t rows, size_t cols) {
  // A count of 0 becomes 1 before dividing.
  const long long r = static_cast<long long>(std::max<size_t>(rows, 1));
  const long long c = static_cast<long long>(std::max<size_t>(cols, 1));
  // For example, a 5 by 5 grid gives min(1520, 1941, 620) = 620, then number 15, letter 31 and
  // numberLine 170.
  const int square = static_cast<int>(std::min({7600 / r, 9706 / c, 620LL}));
  // Integer division truncates before the floors apply: a square of 300 gives 7, which is raised
  // to 10.
  const int number = std::max(25 * square / 1000, 10);
  const int letter = std::max(5 * square / 100, 14);
  return GridMeasures{square, number, letter, 10 * number + 20};
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string run(std::string_view text, int size, bool bold, std::string_view colour) {
  std::string out;
  appendRun(out, text, size, bold, colour);
  return out;
}

std::string gridTable(const Puzzle& p, bool solutionPage) {
  std::string out;
  appendGridTable(out, p, solutionPage);
  return out;
}

std::string clueColumn(std::string_view heading, const std::vector<Clue>& list, bool showLen) {
  std::string out;
  appendClueColumn(out, heading, list, showLen);
  return out;
}

std::string clues(const Puzzle& p) {
  std::string out;
  appendClues(out, p);
  return out;
}

std::string pageOf(const Puzzle& p, bool solutionPage) {
  std::string out;
  appendPage(out, p, solutionPage);
  return out;
}

std::string documentXML(const Puzzle& p) {
  std::string out;
  // The estimate is doubled when a solution page follows, since that page repeats the grid.
  out.reserve(estimateSize(p) * (p.Solution ? 2 : 1));
  out += kDeclaration;
  out += "<w:document xmlns:w=\"";
  out += kNsW;
  out += "\" xmlns:r=\"";
  out += kNsR;
  out += "\"><w:body>";
  appendPage(out, p, false);
  if (p.Solution) {
    // A paragraph holding only a page break separates the puzzle page from the solution page.
    out += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    appendPage(out, p, true);
  }
  // 11906 by 16838 twips is A4; w:bidi makes the section right to left, and rIdFooter ties to the
  // document relationships part.
  out +=
      "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>"
      "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1000\" w:right=\"1000\" w:bottom=\"1200\" w:left=\"1000\" "
      "w:header=\"500\" w:footer=\"450\" w:gutter=\"0\"/><w:bidi/></w:sectPr></w:body>"
      "</w:document>";
  return out;
}

std::string footerXML() {
  std::string out;
  out.reserve(2048);
  out += kDeclaration;
  out += "<w:ftr xmlns:w=\"";
  out += kNsW;
  out += "\" xmlns:r=\"";
  out += kNsR;
  out += "\" xmlns:wp=\"";
  out += kNsWp;
  out += "\"><w:p><w:pPr><w:bidi/><w:pBdr>";
  appendBorder(out, "top", 6, 6, kRuleGold);
  // Extents are in EMU: 260000 by 260000 draws the emblem as a small square inline with the
  // credit.
  out +=
      "</w:pBdr><w:spacing w:before=\"120\" w:after=\"0\"/><w:jc w:val=\"center\"/></w:pPr>"
      "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
      "<wp:extent cx=\"260000\" cy=\"260000\"/><wp:docPr id=\"1\" name=\"Halvenor\"/>"
      "<a:graphic xmlns:a=\"";
  out += kNsA;
  out += "\"><a:graphicData uri=\"";
  out += kNsPic;
  out += "\"><pic:pic xmlns:pic=\"";
  out += kNsPic;
  // The blip's r:embed "rIdEmblem" is looked up in the footer's own relationships part.
  out +=
      "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"emblem.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"rIdEmblem\"/><a:stretch><a:fillRect/></a:stretch>"
      "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"260000\" cy=\"260000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
      "</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
      "</w:r>";
  // A two-space run separates the picture from the credit text.
  appendRun(out, "  ", 18, false, kGrey);
  appendRun(out, assets::kCredit, 18, false, kGrey);
  out += "</w:p></w:ftr>";
  return out;
}

}  // namespace docx
