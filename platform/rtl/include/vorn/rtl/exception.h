#pragma once
// The base of every exception the platform and the program raise: a text, and the address that
// raised it, for the last-resort report.
#include <QString>
#include <exception>
#include <string>

namespace vorn::rtl {

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& message() const noexcept { return message_; }
    // The class name shown by the last-resort report, e.g. "EApolloError".
    virtual const char* className() const noexcept { return "Exception"; }
    const void* address() const noexcept { return address_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
    const void* address_;
};

// Declares an exception class with its own class name. The constructor is inlined so that the
// address the base records is the raising code's.
#define VORN_EXCEPTION_CLASS(Name, Base)                                                                     \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        [[gnu::always_inline]] explicit Name(QString message) : Base(std::move(message)) {}                  \
        const char* className() const noexcept override { return #Name; }                                    \
    }

// What a caught exception says, whatever its kind.
struct ExceptionInfo {
    QString className;
    QString message;
    const void* address = nullptr;
};
ExceptionInfo describe(std::exception_ptr e);

} // namespace vorn::rtl
