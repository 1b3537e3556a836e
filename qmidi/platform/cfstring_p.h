#pragma once

// Internal to the stand-in: what a CFStringRef points at.

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>
#include <string>

struct CFStringStandIn {
    std::atomic<long> refs{1};
    bool constant = false; // never freed; retain and release do nothing
    std::string utf8;
};

namespace midistandin {
// A new string holding these UTF-8 bytes (reference count 1).
CFStringRef newString(const std::string& utf8);
// The string's bytes, or an empty string for null.
std::string textOf(CFStringRef str);
} // namespace midistandin
