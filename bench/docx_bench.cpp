// Times buildDocx on the largest puzzle the service accepts (30 x 30 squares, 60 clues, solution
// page) against zlib deflating the same eight entries alone, with the same settings (raw Deflate,
// default level, one stream reset between entries). The ratio is the cost of composing the XML,
// the CRCs and the ZIP headers on top of the compression itself.
//
// Prints the median of repeated runs. Usage: docx_bench [runs]   (default 201)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/docx.h"
#include "service/assets.h"

namespace {

using Clock = std::chrono::steady_clock;

Puzzle largestPuzzle() {
  static const char* const kLetters[] = {"א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט",
                                         "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ",
                                         "ק", "ר", "ש", "ת", "ך", "ם", "ן", "ף", "ץ"};
  Puzzle p;
  p.Title = "תשבץ גדול לבדיקת מהירות & \"עוד\"";
  p.Grid.assign(30, std::vector<std::string>(30));
  p.Nums.assign(30, std::vector<int64_t>(30, 0));
  int next = 1;
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 30; ++c) {
      // About two squares in three hold a letter, as in a dense layout.
      if ((r * 7 + c * 3) % 3 != 0) p.Grid[r][c] = kLetters[(r * 30 + c) % 27];
      if (!p.Grid[r][c].empty() && (r % 4 == 0 || c % 5 == 0) && next <= 99) p.Nums[r][c] = next++;
    }
  }
  std::vector<Clue> across, down;
  for (int i = 0; i < 30; ++i) {
    across.push_back({i + 1, "הגדרה ארוכה למדי של מילה במאוזן, מספר " + std::to_string(i + 1),
                      std::to_string(3 + i % 9)});
    down.push_back({i + 31, "רמז קצר <" + std::to_string(i) + "> במאונך", "3,4"});
  }
  p.Across = across;
  p.Down = down;
  p.ShowLen = true;
  p.Solution = true;
  return p;
}

// Deflates each entry with one raw stream, as the ZIP writer does; returns the compressed total.
size_t deflateAlone(z_stream& z, const std::vector<std::pair<std::string_view, std::string>>& parts,
                    std::string& buf) {
  size_t total = 0;
  for (const auto& part : parts) {
    deflateReset(&z);
    const std::string& in = part.second;
    buf.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(buf.data());
    z.avail_out = static_cast<uInt>(buf.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
      std::fprintf(stderr, "deflate failed\n");
      std::exit(1);
    }
    total += buf.size() - z.avail_out;
  }
  return total;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
  const Puzzle p = largestPuzzle();
  const std::string title = "תשבץ גדול לבדיקת מהירות & עוד";
  const auto parts = docxEntries(p, title, assets::emblemPng());

  size_t rawBytes = 0;
  for (const auto& part : parts) rawBytes += part.second.size();

  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    std::fprintf(stderr, "deflateInit2 failed\n");
    return 1;
  }
  std::string buf;
  size_t packed = 0;
  size_t docBytes = 0;

  std::vector<double> build, alone;
  for (int i = 0; i < runs; ++i) {
    // Alternate the two measurements so that both see the same machine load.
    auto t0 = Clock::now();
    Result<std::string> doc = buildDocx(p, title);
    auto t1 = Clock::now();
    if (!doc.isOk()) {
      std::fprintf(stderr, "buildDocx failed: %s\n", doc.error().message.c_str());
      return 1;
    }
    docBytes = doc.value().size();
    auto t2 = Clock::now();
    packed = deflateAlone(z, parts, buf);
    auto t3 = Clock::now();
    build.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    alone.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
  }
  deflateEnd(&z);

  const double b = median(build), a = median(alone);
  std::printf("docx: 30 x 30 squares, 60 clues, solution page; %d runs, medians\n", runs);
  std::printf("  entries: %zu bytes raw, %zu deflated; document %zu bytes\n", rawBytes, packed,
              docBytes);
  std::printf("  buildDocx          %9.1f us per document\n", b);
  std::printf("  zlib deflate alone %9.1f us for the same entries\n", a);
  std::printf("  ratio              %9.2f  (goal: under 1.5)\n", b / a);
  return 0;
}
