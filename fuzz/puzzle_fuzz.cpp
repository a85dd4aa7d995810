// Fuzz target for the puzzle reader. Any body is decoded, as read to its end and as cut at the
// byte limit. A record that is accepted must pass the rules, and what the writer makes of it must
// be safe inside a script element and decode again to the same record and the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/puzzle.h"

namespace {

// Stops the run with a message; libFuzzer keeps the input that got here.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "puzzle_fuzz: %s\n", what);
  std::abort();
}

bool sameClues(const std::optional<std::vector<Clue>>& a,
               const std::optional<std::vector<Clue>>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->size() != b->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    const Clue& x = (*a)[i];
    const Clue& y = (*b)[i];
    if (x.Num != y.Num || x.Text != y.Text || x.Len != y.Len) return false;
  }
  return true;
}

bool sameRecord(const Puzzle& a, const Puzzle& b) {
  return a.Title == b.Title && a.Grid == b.Grid && a.Nums == b.Nums &&
         sameClues(a.Across, b.Across) && sameClues(a.Down, b.Down) && a.ShowLen == b.ShowLen &&
         a.Solution == b.Solution;
}

void roundTrip(const Puzzle& p) {
  check(valid(p).isOk(), "an accepted record breaks the rules");
  const std::string out = writePuzzle(p);
  check(out.find_first_of("<>") == std::string::npos, "the written record holds < or >");
  check(out.find("\xE2\x80\xA8") == std::string::npos &&
            out.find("\xE2\x80\xA9") == std::string::npos,
        "the written record holds a raw line or paragraph separator");
  auto back = decodePuzzle(out, false);
  check(back.isOk(), "the written record is refused");
  check(sameRecord(back.value(), p), "the written record decodes to another record");
  check(writePuzzle(back.value()) == out, "writing the record again gives another text");
  // The written record is complete in itself: cut at its own end, it still reads.
  check(decodePuzzle(out, true).isOk(), "the written record needs bytes after its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto whole = decodePuzzle(body, false);
  auto cut = decodePuzzle(body, true);
  if (!whole.isOk()) {
    check(whole.error().message == invalidPuzzle().message, "another error than the one");
  }
  // Bytes that might follow a cut can only take acceptance away, never give it.
  check(whole.isOk() || !cut.isOk(), "a cut body is accepted that is refused whole");
  if (cut.isOk()) check(sameRecord(cut.value(), whole.value()), "a cut body reads differently");
  if (whole.isOk()) roundTrip(whole.value());
  return 0;
}
