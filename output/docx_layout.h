// The Word page layout: the WordprocessingML text (ECMA-376, transitional) of the main document
// part and the footer part of a saved puzzle. The puzzle page holds the title, the subtitle, the
// grid with its square numbers and the two clue columns; when the puzzle asks for a solution, a
// page break and a solution page follow (title with a prefix, another subtitle, the grid with its
// letters written in and the letter squares shaded). Every page shares one footer: a thin gold
// rule, the emblem picture and the credit text.
//
// All parts are right to left: the grid table and the clue table are drawn with their first cell
// at the right, so column 0 of the grid stands at the right edge. Word reads "left" and "right" in
// the alignment and indents of a right-to-left paragraph as the start and end of the line, so the
// paragraphs that stand flush right (square numbers, clue headings, clues) are aligned "left", and
// the clues' hanging indent is given on that start side.
//
// The XML is composed as text, element after element, with no white space between elements;
// attribute values stand in double quotes. Only run texts are escaped (see `escape`).
//
// The puzzle is expected to have passed `valid` (2 to 30 rows and columns, a numbers table of the
// same shape). The functions still never read outside the record they are given: a missing square
// counts as blank and a missing number as 0.
//
// Threading: every function here is pure, keeps no state and cannot fail; any number of threads
// may call them at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "service/puzzle.h"

namespace docx {

// Colours of the page, six uppercase hexadecimal digits.
inline constexpr std::string_view kNavy = "0B1D49";
inline constexpr std::string_view kGold = "B98318";
inline constexpr std::string_view kPaleGold = "F6E3A6";
inline constexpr std::string_view kWhite = "FFFFFF";
inline constexpr std::string_view kGrey = "6B7280";
inline constexpr std::string_view kRuleGold = "E5C66E";

// The sizes of one grid table, worked out in integer arithmetic from its rows and columns.
struct GridMeasures {
  int square;      // twips: the smaller of 7600 / rows and 9706 / columns, at most 620
  int number;      // half-points: 25 * square / 1000, at least 10
  int letter;      // half-points: 5 * square / 100, at least 14
  int numberLine;  // twips: 10 * number + 20
  bool operator==(const GridMeasures&) const = default;
};

// Measures for a grid of `rows` by `cols` squares. A count of 0 is taken as 1, so an empty grid
// never divides by zero. Cannot fail.
GridMeasures gridMeasures(size_t rows, size_t cols);

// Escapes text for an XML text node or attribute value: "&" -> "&amp;", "'" -> "&#39;",
// "<" -> "&lt;", ">" -> "&gt;", "\"" -> "&#34;". Everything else stays as it is, except what an XML
// 1.0 document cannot hold at all: control characters other than tab, line feed and carriage
// return, and U+FFFE and U+FFFF, are dropped, and each byte that is not part of well-formed UTF-8
// becomes U+FFFD. Cannot fail.
std::string escape(std::string_view text);

// One run (`w:r`) of `text` (escaped here) in Arial / David, `size` in half-points, bold or not,
// in `colour`. Cannot fail.
std::string run(std::string_view text, int size, bool bold, std::string_view colour);

// The grid table (`w:tbl`) of the puzzle; with `solutionPage` the letters are written in and the
// letter squares shaded pale gold, otherwise only the square numbers are written. Cannot fail.
std::string gridTable(const Puzzle& p, bool solutionPage);

// The paragraphs of one clue column: the heading, then one paragraph per clue in list order, with
// " (len)" after the text when `showLen` is set and the clue's length is not empty. Cannot fail.
std::string clueColumn(std::string_view heading, const std::vector<Clue>& list, bool showLen);

// The borderless two-column clue table: across ("מאוזן") at the right, down ("מאונך") at the
// left. A missing list gives a column with its heading alone. Cannot fail.
std::string clues(const Puzzle& p);

// The body content of one page: title, subtitle, grid table, spacer and, on the puzzle page only,
// the clue table. Cannot fail.
std::string pageOf(const Puzzle& p, bool solutionPage);

// The complete main document part ("word/document.xml"): the puzzle page, and with `Solution` a
// page break and the solution page, then the A4 right-to-left section with the footer reference
// "rIdFooter". Cannot fail.
std::string documentXML(const Puzzle& p);

// The complete footer part ("word/footer1.xml"): the gold rule, the emblem picture (relationship
// "rIdEmblem") and the credit text. Cannot fail.
std::string footerXML();

}  // namespace docx
