#include "output/pdf.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "host/window.h"
#include "platform/system.h"

std::vector<std::string> pdfArgs(const std::string& profile, const std::string& partPath,
                                 const std::string& address) {
  std::vector<std::string> args = {"--headless=new",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--no-pdf-header-footer",
                                   "--user-data-dir=" + profile,
                                   "--virtual-time-budget=4000",
                                   "--print-to-pdf=" + partPath};
  for (auto& extra : sys::browserExtraArgs()) args.push_back(extra);
  args.push_back(address);
  return args;
}

namespace {

// The waiter's one-place queue: the waiter always has room for its one result, so it finishes
// even when nobody takes the result any more.
struct Slot {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<int> result;
};

}  // namespace

Status makePDF(const std::string& address, const std::string& target,
               std::chrono::milliseconds limit) {
  std::string browser = edgePath();
  if (browser.empty()) return Error{"no edge"};
  std::string part = target + ".part";
  std::string profile = sys::joinPath({dataDir(), "pdf"});

  auto child = std::make_shared<sys::Child>();
  Status started = child->start(browser, pdfArgs(profile, part, address));
  if (!started) return started;
  const auto deadline = std::chrono::steady_clock::now() + limit;

  auto slot = std::make_shared<Slot>();
  std::thread([child, slot] {
    int code = child->wait();
    std::lock_guard<std::mutex> lock(slot->mu);
    slot->result = code;
    slot->cv.notify_all();
  }).detach();

  {
    std::unique_lock<std::mutex> lock(slot->mu);
    if (!slot->cv.wait_until(lock, deadline, [&] { return slot->result.has_value(); })) {
      lock.unlock();
      child->kill();
      return Error{"timeout"};
    }
  }

  // The browser's exit status plays no part: only the file counts.
  auto bytes = sys::readFile(part);
  if (!bytes || bytes.value().size() < 1000) {
    (void)sys::removeFile(part);
    return Error{"no pdf"};
  }
  // The rename replaces whatever stands at the target (the name reserved for this file).
  return sys::renameFile(part, target);
}
