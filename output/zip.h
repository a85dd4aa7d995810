// A small ZIP archive writer over a growing memory buffer, built around zlib's raw Deflate and
// CRC-32. It writes what a Word package needs and nothing more: every entry is compressed with
// Deflate (method 8), carries DOS time and date 0 and no extra fields, and the archive has no
// directory entries, no comment and no ZIP64 records (so each entry, and the archive, stays below
// 4 GiB and 65535 entries).
//
// Each entry is compressed whole when it is added, so its local header carries the final CRC and
// sizes and no data descriptor follows it.
//
// Threading: a ZipWriter is owned by one thread at a time; separate writers share nothing and may
// run at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/result.h"

class ZipWriter {
 public:
  // level: zlib's Deflate level, 0 to 9, or -1 for zlib's default.
  explicit ZipWriter(int level = -1);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Appends one entry named `name` holding `data`, compressed with Deflate.
  // Success: the entry's local header and compressed bytes are in the buffer.
  // Failure (the archive is already finished, the name is empty or longer than 65535 bytes, the
  // data or the archive would pass 4 GiB, there would be more than 65535 entries, zlib fails):
  // an error in English naming the entry; the buffer is left as it was and the writer can go on.
  Status add(std::string_view name, std::string_view data);

  // Writes the central directory and its end record and hands over the archive's bytes.
  // Success: the whole archive; the writer is finished and takes no more entries.
  // Failure (already finished, or the directory would pass the 4 GiB offsets): an error in English.
  Result<std::string> finish();

 private:
  struct Entry {
    std::string name;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
  };
  struct Stream;

  std::string out_;
  std::vector<Entry> entries_;
  std::unique_ptr<Stream> stream_;  // one Deflate stream, reset between entries
  int level_;
  bool finished_ = false;
};
