#pragma once
// Message names of the stored hash containers, and the errors that carry them.
//
// Each message's text is its own name. The containers report every misuse by throwing one of
// the errors below (the only framework code that throws); what() is the message name, followed
// by " (Parameter 'name')" when the failing operation names the offending argument.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "framework/CollectionExtensions.h"

namespace com::zorbel::vornaks {

/// The containers' message texts (each equal to its name) and plain formatting.
class SR {
 public:
  static constexpr const char* InvalidOperation_EnumFailedVersion = "InvalidOperation_EnumFailedVersion";
  static constexpr const char* InvalidOperation_EnumOpCantHappen = "InvalidOperation_EnumOpCantHappen";
  static constexpr const char* ArgumentOutOfRange_Index = "ArgumentOutOfRange_Index";
  static constexpr const char* Argument_InvalidArrayType = "Argument_InvalidArrayType";
  static constexpr const char* NotSupported_ValueCollectionSet = "NotSupported_ValueCollectionSet";
  static constexpr const char* Arg_RankMultiDimNotSupported = "Arg_RankMultiDimNotSupported";
  static constexpr const char* Arg_ArrayPlusOffTooSmall = "Arg_ArrayPlusOffTooSmall";
  static constexpr const char* Arg_NonZeroLowerBound = "Arg_NonZeroLowerBound";
  static constexpr const char* NotSupported_KeyCollectionSet = "NotSupported_KeyCollectionSet";
  static constexpr const char* Arg_WrongType = "Arg_WrongType";
  /// Declared for completeness; nothing raises it.
  static constexpr const char* ArgumentOutOfRange_NeedNonNegNum = "ArgumentOutOfRange_NeedNonNegNum";
  static constexpr const char* Arg_HTCapacityOverflow = "Arg_HTCapacityOverflow";
  static constexpr const char* Argument_AddingDuplicate = "Argument_AddingDuplicate";

  /// The format with "{0}", "{1}", ... replaced by the text forms of the arguments (strings as
  /// they are, numbers in their shortest exact form); other text is copied unchanged.
  template <class... Args>
  [[nodiscard]] static std::string Format(std::string_view format, const Args&... args) {
    const std::string texts[] = {collection_extensions_detail::ToText(args)..., std::string()};
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
      if (format[i] == '{') {
        size_t close = format.find('}', i);
        if (close != std::string_view::npos && close > i + 1) {
          std::string_view digits = format.substr(i + 1, close - i - 1);
          size_t n = 0;
          bool number = digits.find_first_not_of("0123456789") == std::string_view::npos;
          for (char c : digits) n = number ? n * 10 + static_cast<size_t>(c - '0') : n;
          if (number && n < sizeof...(Args)) {
            out += texts[n];
            i = close;
            continue;
          }
        }
      }
      out += format[i];
    }
    return out;
  }
};

/// Base of the containers' errors: a message name and, where given, the argument it is about.
class ContainerException : public std::exception {
 public:
  explicit ContainerException(std::string message, std::string paramName = "")
      : message_(std::move(message)), paramName_(std::move(paramName)) {
    what_ = paramName_.empty() ? message_ : message_ + " (Parameter '" + paramName_ + "')";
  }
  /// The message name, followed by the parameter when there is one.
  [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }
  /// The message name alone.
  [[nodiscard]] const std::string& Message() const { return message_; }
  /// The argument the error is about (empty when none).
  [[nodiscard]] const std::string& ParamName() const { return paramName_; }

 private:
  std::string message_, paramName_, what_;
};

/// An argument that the operation refuses.
class ArgumentException : public ContainerException {
 public:
  using ContainerException::ContainerException;
};

/// A null (empty) argument where a value is required.
class ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(std::string paramName)
      : ArgumentException("Value cannot be null.", std::move(paramName)) {}
};

/// An index or size outside the allowed range.
class ArgumentOutOfRangeException : public ArgumentException {
 public:
  ArgumentOutOfRangeException(std::string paramName, std::string message)
      : ArgumentException(std::move(message), std::move(paramName)) {}
};

/// An operation not allowed in the object's current state (an enumerator over a changed table).
class InvalidOperationException : public ContainerException {
 public:
  using ContainerException::ContainerException;
};

/// An operation the object never offers (changing a read-only view).
class NotSupportedException : public ContainerException {
 public:
  explicit NotSupportedException(std::string message = "Specified method is not supported.")
      : ContainerException(std::move(message)) {}
};

/// A read of a key that is not in the table.
class KeyNotFoundException : public ContainerException {
 public:
  KeyNotFoundException() : ContainerException("The given key was not present in the dictionary.") {}
};

}  // namespace com::zorbel::vornaks
