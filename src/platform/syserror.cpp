#include "platform/syserror.h"

#include <cstring>

namespace {

// The GNU and the XSI strerror_r differ in their result; both are handled.
[[maybe_unused]] const char* ErrorText(int result, const char* buf)
{
    return result == 0 ? buf : nullptr;
}
[[maybe_unused]] const char* ErrorText(const char* result, const char*)
{
    return result;
}

} // namespace

QString SysErrorMessage(int code)
{
    char buf[256] = {};
    const char* text = ErrorText(::strerror_r(code, buf, sizeof buf), buf);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("Unknown error %1").arg(code);
}
