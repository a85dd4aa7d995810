// The operations behind the router's paths other than "/": the ping, the state, terms and draft
// operations, printing, saving as Word or PDF, and opening saved files.
//
// Threading: built once before serving; the operations run concurrently on connection tasks.
// Each holds `app.mu` only for a few assignments, except the state operation, which holds it
// while it builds its reply. Settings files are written outside the mutex.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service/app.h"
#include "service/http.h"

// Body limits per route.
inline constexpr std::size_t kPuzzleLimit = 65536;
inline constexpr std::size_t kDraftLimit = 16384;
inline constexpr std::size_t kOpenLimit = 4096;

// The path and operation of every route but "/". `printPage` is the filled print page, held for
// the life of the process. The "/print" entry checks its own token and is not guarded.
std::vector<std::pair<std::string, Operation>> operations(
    app& a, std::shared_ptr<const std::string> printPage);

// "/api/ping": replies true. Cannot fail.
Status pingOp(Response& res, Request& req);

// "/api/state": {"accepted", "draft" (null when none), "folder"}. Cannot fail.
Status stateOp(app& a, Response& res);
// "/api/accept": records the acceptance and writes the settings file. Failure: the write error.
Status acceptOp(app& a, Response& res);
// "/api/draft": stores the first JSON value of the body (within 16384 bytes) as the draft and
// writes the settings file. Failure: the reader's error (nothing stored) or the write error.
Status draftOp(app& a, Response& res, Request& req);

// "/api/print": keeps the puzzle as the last one and replies {"url": "/print?k=<token>&auto=1"}.
// Failure: the invalid-puzzle error; the last puzzle stays as it was.
Status printOp(app& a, Response& res, Request& req);
// "/print": the print page with the last puzzle, for the right query key "k". Refusals: 403
// "forbidden" for a wrong key, 404 before any puzzle. Always succeeds as an operation.
Status printPageOp(app& a, const std::string& printPage, Response& res, Request& req);

// "/api/docx" and "/api/pdf": keeps the puzzle as the last one and saves it under a free name in
// the output folder; replies {"name", "path"}. Failure: the user's message for the step that
// failed.
Status exportOp(app& a, const std::string& kind, Response& res, Request& req);

// "/api/open": opens the output folder, or a path directly inside it, with the shell.
// Failure: "forbidden" for a path elsewhere.
Status openOp(Response& res, Request& req);

// True when `target` (cleaned) is the cleaned output folder or directly inside it.
bool openAllowed(const std::string& outputFolder, const std::string& target);

// The messages the export operations show.
inline constexpr const char* kFolderFailed = "לא הצלחנו ליצור את התיקייה ";
inline constexpr const char* kSaveFailed = "לא הצלחנו לשמור את הקובץ. אולי הוא פתוח בתוכנה אחרת?";
inline constexpr const char* kPdfFailed =
    "לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור \"שמירה כ-PDF\".";
