// Errors are values. A routine that can fail in a way its caller must see returns an Error
// carrying the host's run-time error number; 0 means success. No exception crosses a module.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace core {

// Run-time error numbers of the host that our programs and controls raise or catch.
enum ErrorNumber : int {
    kErrNone = 0,
    kErrInvalidProcedureCall = 5,
    kErrOverflow = 6,
    kErrOutOfMemory = 7,
    kErrSubscriptOutOfRange = 9,
    kErrTypeMismatch = 13,
    kErrFileNotFound = 53,
    kErrFileAlreadyOpen = 55,
    kErrDeviceIO = 57,
    kErrDiskFull = 61,
    kErrInputPastEnd = 62,
    kErrBadFileName = 64,
    kErrPermissionDenied = 70,
    kErrPathNotFound = 76,
    kErrObjectVariableNotSet = 91,
    kErrInvalidUseOfNull = 94,
    kErrInvalidFileFormat = 321,
    kErrDataValueNotFound = 327,
    kErrObjectRequired = 424,
    kErrInvalidPropertyValue = 380,
    kErrCantCreateObject = 429,
    kErrNoAutomation = 430,
    kErrNotSupported = 438,  // object doesn't support this property or method
    kErrAutomation = 440,
    kErrParamNotFound = 448,  // also the value of a left-out optional argument
    kErrArgumentNotOptional = 449,
    kErrWrongArgCount = 450,
    kErrInvalidPicture = 481,
    kErrCancel = 32755,
};

// The host's message for an error number ("Type mismatch", ...), or "" for numbers it has none for.
const char* HostErrorText(int number);

class Error {
public:
    Error() = default;
    explicit Error(int number, std::string description = {})
        : number_(number), description_(std::move(description)) {}

    int Number() const { return number_; }
    const std::string& Description() const { return description_; }
    bool Ok() const { return number_ == 0; }
    explicit operator bool() const { return number_ != 0; }  // true when there is an error

private:
    int number_ = 0;
    std::string description_;
};

// An error with the host's own message for its number.
inline Error HostError(int number) { return Error(number, HostErrorText(number)); }

// A value or an error, for fallible factories.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    bool Ok() const { return std::holds_alternative<T>(v_); }
    explicit operator bool() const { return Ok(); }
    T& Value() { return std::get<T>(v_); }
    const T& Value() const { return std::get<T>(v_); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    Error GetError() const { return Ok() ? Error() : std::get<Error>(v_); }

private:
    std::variant<T, Error> v_;
};

}  // namespace core
