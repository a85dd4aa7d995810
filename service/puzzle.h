// The puzzle record: the one format in which a finished puzzle travels between the editor page,
// the service and the writers (print page, Word document, PDF).
//
// `readPuzzle` decodes a request body into a fresh record and checks it; `valid` applies the
// shape rules that every writer downstream relies on (rectangular grid, numbers table of the same
// shape, bounded sizes); `writePuzzle` writes the record back as HTML-safe JSON.
// Threading: all functions are pure and may run on any number of request tasks at once. A record
// that has passed `valid` is never changed again and may be shared read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/result.h"

struct Clue {
  int64_t Num = 0;
  std::string Text;  // UTF-8
  std::string Len;   // answer length as printed: "5", or "3,4" for several words
};

struct Puzzle {
  std::string Title;  // UTF-8, at most 80 code points
  std::vector<std::vector<std::string>>
      Grid;  // row 0 at the top, column 0 at the right; "" = no square
  std::vector<std::vector<int64_t>> Nums;   // same shape as Grid; 0 = no number
  std::optional<std::vector<Clue>> Across;  // nullopt: arrived as null or missing (written as null)
  std::optional<std::vector<Clue>> Down;
  bool ShowLen = false;
  bool Solution = false;
};

// The one invalid-puzzle error, "התשבץ לא תקין", returned by every failure below.
const Error& invalidPuzzle();

// True exactly for a text of one code point in U+05D0..U+05EA or A..Z.
bool isLetter(std::string_view text);

// Applies the record rules in their order. Success, or invalidPuzzle() at the first broken rule.
Status valid(const Puzzle& p);

// Decodes the first JSON value of `body` (already cut to its byte limit by the caller; `truncated`
// says that more bytes followed the limit) into a fresh record and checks it with `valid`.
// Success: the record. Failure (malformed or incomplete JSON, wrong types, broken rule):
// invalidPuzzle().
Result<Puzzle> decodePuzzle(std::string_view body, bool truncated);

// Writes the record as compact JSON with the keys in field order and HTML-safe escapes, so that it
// may stand inside a script element. Cannot fail.
std::string writePuzzle(const Puzzle& p);
