// The Word document package: turns a checked `Puzzle` into the bytes of a complete .docx file,
// an Open Packaging Conventions package in a ZIP archive built wholly in memory. Nothing here
// touches the disk; the caller writes the bytes to the output file in one write.
//
// The archive holds exactly eight entries, in this order, each compressed with Deflate, with DOS
// time and date 0 and no extra fields:
//   "[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "word/_rels/document.xml.rels",
//   "word/_rels/footer1.xml.rels", "word/document.xml", "word/footer1.xml",
//   "word/media/emblem.png".
// A puzzle with and without a solution page gives the same entries; only "word/document.xml"
// differs.
//
// Threading: no shared state; each call builds its own buffer and writer, so several exports may
// build documents at once.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/puzzle.h"
#include "service/result.h"

// Builds the .docx file of `p`, which has passed `valid`.
//
// `docTitle` is the document's title for its core properties ("dc:title"): the file name that
// `fileName` makes of the puzzle's title, without extension (so never empty). It is escaped here.
// The pages themselves show the puzzle's own `Title` in full.
//
// The emblem picture is the program's embedded emblem, stored unchanged.
//
// Success: the bytes of the whole file. Failure: the ZIP writer's error (English text), and no
// bytes; with an in-memory archive of bounded size this does not occur in practice.
Result<std::string> buildDocx(const Puzzle& p, std::string_view docTitle);

// The same, with the emblem's PNG bytes given by the caller (stored unchanged).
Result<std::string> buildDocx(const Puzzle& p, std::string_view docTitle,
                              std::string_view emblemPng);

// The eight package entries of the document in archive order, as (entry name, content) pairs,
// before compression; what `buildDocx` packs. Cannot fail.
std::vector<std::pair<std::string_view, std::string>> docxEntries(const Puzzle& p,
                                                                  std::string_view docTitle,
                                                                  std::string_view emblemPng);
