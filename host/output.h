// The output folder and file names: saved documents go to "תשבצים" inside the user's Documents
// folder and are named after the puzzle's title, with " (2)", " (3)", ... for repeats, so that a
// new file never replaces an earlier one.
// Threading: no state is kept; all functions may run on several request tasks at once.
#pragma once

#include <string>
#include <string_view>

#include "service/result.h"

// The Documents folder joined with "תשבצים", worked out anew on each call. Never fails.
std::string outputDir();

// A safe base name made from a title: white space trimmed, the characters <>:"/\|?* and code
// points below 32 dropped, dots and spaces trimmed from both ends, "תשבץ" when nothing is left,
// cut to 60 code points. Never empty.
std::string fileName(std::string_view title);

// The first path in `dir` named `name` + `ext`, or `name` + " (N)" + `ext` for N = 2, 3, ...,
// that the file system reports as not existing; a failed test counts as taken. The search ends
// at N = 999, which is returned untested.
std::string uniquePath(const std::string& dir, const std::string& name, const std::string& ext);

// Saves `bytes` under the first free name in the same order as uniquePath, reserving the name by
// creating the file exclusively, so that an existing file is never overwritten, also when two
// saves of one title race. Success: the path written. Failure: when every name up to " (999)" is
// taken, or the file cannot be created or written; nothing is left behind at a name this call
// created.
Result<std::string> saveNew(const std::string& dir, const std::string& name, const std::string& ext,
                            std::string_view bytes);
