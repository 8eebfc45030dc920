/*
 * Records where an exception was raised and turns a caught one into the class name, message and
 * address that the reports print.
 */
#include "vorn/rtl/exception.h"

#include <cxxabi.h>
#include <typeinfo>

namespace vorn::rtl {

// Must stay out of line: the return address is then a spot in the code that constructs the
// exception.
__attribute__((noinline)) Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toStdString()), address_(__builtin_return_address(0)) {}

static QString demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && name ? name : type.name());
    std::free(name);
    // Keeps what follows the last "::", so std::runtime_error is shown as "runtime_error".
    const auto colon = result.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? result : result.mid(colon + 2);
}

ExceptionInfo describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        return {QString::fromLatin1(x.className()), x.message(), x.address()};
    } catch (const std::exception& x) {
        return {demangled(typeid(x)), QString::fromUtf8(x.what()), nullptr};
    } catch (...) {
        return {QStringLiteral("Exception"), QStringLiteral("Unknown exception"), nullptr};
    }
}

} // namespace vorn::rtl
