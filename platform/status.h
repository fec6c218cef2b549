// How an operation that can fail ends: ok, or failed with the one message the
// program prints for it. An operation that returns a Status prints nothing of
// its failure itself; its caller passes the failure up until the program's
// main prints it, once, and ends with status 1. Problems with one file of a
// scan are not failures of the run: they go into that file's listing entry.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vorn {

class [[nodiscard]] Status {
 public:
  // Ok.
  Status() = default;

  // Failed with `message`, printed exactly as it stands (its line end
  // included). An empty message fails with nothing to print: the failure was
  // reported where it happened (the text a program shows as it goes).
  static Status Failure(std::string message) {
    Status status;
    status.failed_ = true;
    status.message_ = std::move(message);
    return status;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  // What to print for a failure; empty when ok.
  const std::string& message() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

// A value, or the Status of a failure that left none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts
  // REQUIRES: !failure.ok().
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT: a failure converts

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Ok when there is a value.
  const Status& status() const { return status_; }

  // REQUIRES: ok().
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace vorn
