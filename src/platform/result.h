#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quarrix {

// Why an operation failed, in the user's words and in lower case ("disk full",
// "permission denied"); callers put it behind their own ("Cannot save: ").
struct Failure {
  std::string reason;
};

// What an operation that can fail gives back: its value, or a Failure with its reason.
// A failure that ends the program is thrown instead (IoError, the ways out).
template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}                    // NOLINT: returned as it is
  Result(Failure failure) : reason_(std::move(failure.reason)) {}  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only when ok.
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  // "" when it succeeded.
  const std::string& reason() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

// An operation that gives back nothing but whether it succeeded.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : reason_(std::move(failure.reason)), failed_(true) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // "" when it succeeded.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
  bool failed_ = false;
};

}  // namespace quarrix
