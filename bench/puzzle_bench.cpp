// Times decodePuzzle on the largest body the service accepts in practice (30 x 30 squares, every
// one a letter, 60 clues of 200 code points, an 80-letter title) against merely copying the same
// bytes. The ratio is what reading, decoding and checking the record costs over touching its
// bytes once.
//
// Prints the median time per call over repeated runs. Usage: puzzle_bench [runs]   (default 101)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "service/puzzle.h"

namespace {

using Clock = std::chrono::steady_clock;

Puzzle fullPuzzle() {
  static const char* const kLetters[] = {"א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט",
                                         "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ",
                                         "ק", "ר", "ש", "ת", "ך", "ם", "ן", "ף", "ץ"};
  Puzzle p;
  for (int i = 0; i < 80; ++i) p.Title += kLetters[i % 22];
  p.Grid.assign(30, std::vector<std::string>(30));
  p.Nums.assign(30, std::vector<int64_t>(30, 0));
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 30; ++c) {
      p.Grid[r][c] = kLetters[(r * 30 + c) % 27];
      p.Nums[r][c] = (r * 30 + c) % 100;
    }
  }
  auto clue = [&](int n) {
    std::string text = "הגדרה <" + std::to_string(n) + "> & \"ציטוט\" ";
    while (text.size() < 400) text += kLetters[text.size() % 22];  // 2 bytes a letter
    // Cut back to 200 code points: the ASCII head is one byte each.
    std::string cut;
    int points = 0;
    for (std::size_t i = 0; i < text.size() && points < 200; ++points) {
      std::size_t len = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
      cut.append(text, i, len);
      i += len;
    }
    return Clue{n, cut, "3,4,5,6,7,8,9,10,11"};
  };
  std::vector<Clue> across, down;
  for (int i = 0; i < 30; ++i) {
    across.push_back(clue(i + 1));
    down.push_back(clue(i + 31));
  }
  p.Across = across;
  p.Down = down;
  p.ShowLen = true;
  p.Solution = true;
  return p;
}

// Keeps the compiler from dropping work whose result is not otherwise used.
void keep(const void* p) {
  asm volatile("" : : "r"(p) : "memory");
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
  const std::string body = writePuzzle(fullPuzzle());
  if (auto check = decodePuzzle(body, false); !check.isOk()) {
    std::fprintf(stderr, "the benchmark record is refused: %s\n", check.error().message.c_str());
    return 1;
  }

  // Each run times a batch of calls, so that one copy is well above the clock's resolution.
  constexpr int kDecodes = 20, kCopies = 2000;
  std::string buf(body.size(), '\0');
  std::vector<double> decode, copy;
  for (int i = 0; i < runs; ++i) {
    // Alternate the two measurements so that both see the same machine load.
    auto t0 = Clock::now();
    for (int k = 0; k < kDecodes; ++k) {
      auto p = decodePuzzle(body, false);
      keep(&p);
    }
    auto t1 = Clock::now();
    for (int k = 0; k < kCopies; ++k) {
      std::memcpy(buf.data(), body.data(), body.size());
      keep(buf.data());
    }
    auto t2 = Clock::now();
    decode.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kDecodes);
    copy.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kCopies);
  }

  const double d = median(decode), c = median(copy);
  std::printf(
      "puzzle: 30 x 30 squares, 60 clues of 200 code points; body %zu bytes; %d runs, "
      "medians\n",
      body.size(), runs);
  std::printf("  decodePuzzle      %9.2f us per call\n", d);
  std::printf("  copy of the bytes %9.2f us per call\n", c);
  std::printf("  ratio             %9.1f\n", d / c);
  return 0;
}
