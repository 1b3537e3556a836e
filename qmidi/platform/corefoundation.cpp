// Strings, reference counting and run loops of the stand-in.

#include "cfstring_p.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Checks that the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF) and counts their UTF-16 code units.
bool scanUtf8(const std::string& s, CFIndex* utf16Units) {
    CFIndex units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    while (p < end) {
        // The lead byte fixes how many bytes follow and which of its bits count. 0xC0 and 0xC1 are
        // refused here since they could only start overlong forms, so two-byte sequences need no
        // range check later.
        unsigned char c = *p;
        int extra;
        UInt32 cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence must fit in what is left, or p[i] below would read past the end: a final
        // 0xE2 with one byte after it has end - p == 2 and extra == 2, and is refused.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        // Code points from 0x10000 up take a surrogate pair in UTF-16, so U+1F600 counts as 2.
        units += cp >= 0x10000 ? 2 : 1;
        p += extra + 1;
    }
    // Written only on success; a caller that gets false keeps its old value.
    if (utf16Units)
        *utf16Units = units;
    return true;
}

} // namespace

namespace midistandin {

// The bytes are stored unchecked. CFStringGetLength reports 0 for a string whose bytes are not
// well-formed UTF-8.
CFStringRef newString(const std::string& utf8) {
    auto* s = new CFStringStandIn;
    s->utf8 = utf8;
    return s;
}

std::string textOf(CFStringRef str) {
    return str ? str->utf8 : std::string();
}

} // namespace midistandin

extern "C" {

CFStringRef CFStringMakeConstantStandIn(const char* utf8) {
    // Interned for the whole process; the table is never destroyed, so the
    // constants stay valid during static destruction too.
    static std::mutex* mutex = new std::mutex;
    static auto* table = new std::map<std::string, CFStringStandIn*>;
    std::lock_guard<std::mutex> lock(*mutex);
    // Lookup is by text, so equal literals share one object and one pointer. utf8 must not be
    // null, as it is turned into a std::string.
    auto it = table->find(utf8);
    if (it != table->end())
        return it->second;
    auto* s = new CFStringStandIn;
    s->constant = true;
    s->utf8 = utf8;
    table->emplace(s->utf8, s);
    return s;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (!cStr)
        return nullptr;
    std::string text(cStr);
    if (encoding != kCFStringEncodingUTF8 || !scanUtf8(text, nullptr))
        return nullptr;
    return midistandin::newString(text);
}

CFIndex CFStringGetLength(CFStringRef theString) {
    CFIndex units = 0;
    if (!theString || !scanUtf8(theString->utf8, &units))
        return 0;
    return units;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    if (length < 0)
        return -1;
    // One UTF-16 unit needs at most 3 bytes, and a surrogate pair needs 4 for its two units.
    // Length 10 gives 30, without the terminating NUL, which the caller must add.
    if (encoding == kCFStringEncodingUTF8)
        return length * 3;
    return -1;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    if (!theString || !buffer || bufferSize <= 0)
        return false;
    const std::string& text = theString->utf8;
    if (encoding != kCFStringEncodingUTF8)
        return false;
    // The NUL needs a byte too: "Piano" fits a buffer of 6, not of 5. On failure the buffer is
    // left untouched rather than filled with a cut-off text.
    if (static_cast<CFIndex>(text.size()) + 1 > bufferSize)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

void CFRelease(CFTypeRef cf) {
    auto* s = static_cast<CFStringStandIn*>(const_cast<void*>(cf));
    if (!s || s->constant)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier uses of the string finish before the
    // delete.
    if (s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete s;
}

const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");

// Returns at once whatever the time asked for. Read procedures run on the receive thread of
// midistandin.cpp, so no callback depends on this loop.
SInt32 CFRunLoopRunInMode(CFRunLoopMode, CFTimeInterval, Boolean) {
    return kCFRunLoopRunFinished;
}

} // extern "C"
