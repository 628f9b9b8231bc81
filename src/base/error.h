#pragma once

// The one error type of the core. An operation that can fail returns a
// Result<T> (a value or an Error) or a Status (nothing or an Error); nothing
// else carries a failure: no thread-local last error, no matching on message
// texts, no second look at a file to learn why it failed.
//
// An Error holds a kind that code may branch on, the operating system's error
// number when one was seen (0 otherwise), and an English message for people
// that names what failed. The window turns the kind into its German texts.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace wurlo {

enum class ErrorKind {
    NotFound,      // nothing exists under the name (or a folder on its way)
    NotAFile,      // something exists, but not a regular file
    NotAFolder,    // a folder was expected
    IsAFolder,     // a folder of that name is in the way
    NoPermission,  // refused by permissions or a read-only file system
    NoSpace,       // the disk or a quota is full
    NameTooLong,   // a name or path the file system does not take
    NoMemory,      // an allocation or a thread could not be had
    Transient,     // a failure that may pass if tried again (EMFILE, EINTR, ...)
    ReadFailed,    // an input/output error while reading
    WriteFailed,   // an input/output error while writing
    Damaged,       // the contents are not what the format allows
    Busy,          // held by another run
    Stopped,       // the run was asked to stop
    Refused,       // a request the program declines (for example writing over an input)
    Usage,         // a command line the program does not understand
    Other,
};

class Error {
public:
    Error(ErrorKind kind, std::string message, int systemError = 0)
        : m_kind(kind), m_message(std::move(message)), m_systemError(systemError) {}

    // The kind that matches an errno value, with the message given.
    [[nodiscard]] static Error fromErrno(int errnum, std::string message);

    [[nodiscard]] ErrorKind kind() const { return m_kind; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    [[nodiscard]] int systemError() const { return m_systemError; }

private:
    ErrorKind m_kind;
    std::string m_message;
    int m_systemError;
};

// The message of an error that may not have happened; empty when it did not.
[[nodiscard]] inline std::string messageOf(const std::optional<Error>& error) {
    return error ? error->message() : std::string();
}

// The kind an errno value belongs to.
[[nodiscard]] ErrorKind errorKindOfErrno(int errnum);

// A value or the Error that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : m_state(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] T& value() & { return std::get<0>(m_state); }
    [[nodiscard]] const T& value() const& { return std::get<0>(m_state); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// Success, or the Error that happened.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)), m_failed(true) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error& error() const { return m_error; }

private:
    Error m_error{ErrorKind::Other, {}};
    bool m_failed = false;
};

}  // namespace wurlo
