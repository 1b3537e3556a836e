/*
 * Copies a CFString into a QString, through a worst-case UTF-8 buffer where Qt lacks the
 * conversion.
 */
#include "midi/cfstringconvert.h"

#include <QByteArray>

QString qStringFromCFString(CFStringRef str) {
    if (!str)
        return QString();
#ifdef __APPLE__
    return QString::fromCFString(str);
#else
    // The extra byte is for the terminating zero that CFStringGetCString writes.
    const CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(str), kCFStringEncodingUTF8) + 1;
    if (size <= 0)
        return QString();
    QByteArray buffer(static_cast<qsizetype>(size), '\0');
    if (!CFStringGetCString(str, buffer.data(), size, kCFStringEncodingUTF8))
        return QString();
    return QString::fromUtf8(buffer.constData());
#endif
}
