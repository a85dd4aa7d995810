// PDF export: a headless browser loads the service's own print page and prints it into a file.
// The judgement of success rests on the output file alone: present and at least 1000 bytes.
//
// Threading: each call blocks its caller for as long as the browser runs (at most the time
// limit) and has its own waiter task; no lock is taken, so the service keeps serving the print
// page to that browser meanwhile.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "service/result.h"

// The arguments that make the browser print `address` into `partPath` with the given profile.
std::vector<std::string> pdfArgs(const std::string& profile, const std::string& partPath,
                                 const std::string& address);

// Loads `address` in the headless browser and leaves a PDF at `target`. The browser writes to
// `target` + ".part", which is moved into place when it holds at least 1000 bytes.
// Failure: "no edge" (no browser found, nothing started), the start error, "timeout" (the browser
// ran past `limit` and was killed; a partial ".part" file may remain) or "no pdf" (the browser
// ended without a big enough file, which is removed). On any failure no file is at `target`.
Status makePDF(const std::string& address, const std::string& target,
               std::chrono::milliseconds limit = std::chrono::seconds(60));
