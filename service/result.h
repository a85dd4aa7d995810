// Small error-as-value types shared by every module.
//
// An `Error` carries the complete sentence that is shown to the user (or the platform's own
// wording for the few internal failures). `Status` is success or one error; `Result<T>` is a value
// or one error. Nothing in this program throws across a module boundary: functions return these.
// Plain values: safe to copy between threads, no shared state.
#pragma once

#include <string>
#include <utility>
#include <variant>

struct Error {
  std::string message;
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  Status(Error e) : failed_(true), error_(std::move(e)) {}
  static Status ok() { return Status(); }

  bool isOk() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  const Error& error() const { return error_; }

 private:
  bool failed_ = false;
  Error error_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error e) : v_(std::move(e)) {}

  bool isOk() const { return v_.index() == 0; }
  explicit operator bool() const { return isOk(); }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};
