#pragma once

#include <stdexcept>
#include <string>

#include "platform/base/stack_trace.h"

namespace quar {

/// The base of everything that Quar throws. It remembers where it was made.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  const StackTrace& Origin() const { return m_origin; }

 private:
  StackTrace m_origin;
};

struct ArgumentError : Error {
  using Error::Error;
};
struct MissingArgumentError : ArgumentError {
  using ArgumentError::ArgumentError;
};
struct OutOfRangeError : Error {
  using Error::Error;
};
struct OverflowError : Error {
  using Error::Error;
};
struct FormatError : Error {
  using Error::Error;
};
struct InvalidCastError : Error {
  using Error::Error;
};
struct InvalidOperationError : Error {
  using Error::Error;
};
struct NotSupportedError : Error {
  using Error::Error;
};
struct IoError : Error {
  using Error::Error;
};

/// What a log line can say about an exception of any type.
struct ErrorReport {
  std::string kind;
  std::string message;
  std::string stack;  ///< Empty for exceptions that are not an `Error`.

  /// "FormatError: 'x' is not a number".
  std::string Text() const { return kind + ": " + message; }
};

/// Describes the exception being handled. Call it only inside a `catch` block.
ErrorReport CurrentError();

}  // namespace quar
