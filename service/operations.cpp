#include "service/operations.h"

Status pingOp(Response& res, Request&) {
  reply(res, "true");
  return Status::ok();
}

std::vector<std::pair<std::string, Operation>> operations(
    app& a, std::shared_ptr<const std::string> printPage) {
  (void)a;
  (void)printPage;
  std::vector<std::pair<std::string, Operation>> ops;
  ops.emplace_back("/api/ping", pingOp);
  return ops;
}
