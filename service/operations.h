// The table of operations behind the router's paths other than "/": each guarded "/api/" path
// with its operation, and "/print" with its own token check.
// Threading: built once before serving; the operations run concurrently on connection tasks and
// share `app` under its mutex.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service/app.h"
#include "service/http.h"

// The operations for this app record. `printPage` is the filled print page, held for the life of
// the process. The "/print" entry checks its own token and is not guarded.
std::vector<std::pair<std::string, Operation>> operations(
    app& a, std::shared_ptr<const std::string> printPage);

// "/api/ping": replies true. Cannot fail.
Status pingOp(Response& res, Request& req);
