#pragma once

// The part of the system's string and run-loop services that the MIDI port
// classes use, for systems that have none of their own. Same names, types
// and results as the real services; the implementation is ours
// (platform/corefoundation.cpp).

#include <cstdint>

extern "C" {

typedef std::uint8_t UInt8;
typedef std::uint16_t UInt16;
typedef std::uint32_t UInt32;
typedef std::uint64_t UInt64;
typedef std::int32_t SInt32;
typedef UInt8 Byte;
typedef unsigned char Boolean;
typedef SInt32 OSStatus;
typedef unsigned long ItemCount;
typedef unsigned long ByteCount;

typedef long CFIndex;
typedef double CFTimeInterval;
typedef UInt32 CFStringEncoding;
typedef const void* CFTypeRef;
typedef const struct CFStringStandIn* CFStringRef;
typedef const struct CFAllocatorStandIn* CFAllocatorRef;
typedef CFStringRef CFRunLoopMode;

enum { noErr = 0, paramErr = -50 };

#define kCFAllocatorDefault ((CFAllocatorRef)0)

enum : CFStringEncoding {
    kCFStringEncodingUTF8 = 0x08000100,
};

// A string constant that lives as long as the process; releasing it does nothing.
CFStringRef CFStringMakeConstantStandIn(const char* utf8);
#define CFSTR(cStr) CFStringMakeConstantStandIn("" cStr "")

// A new string (release it with CFRelease), or null when the bytes are not
// valid in the encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
// Length in UTF-16 code units.
CFIndex CFStringGetLength(CFStringRef theString);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the text with a terminating zero; false when it does not fit the buffer.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);

void CFRelease(CFTypeRef cf);

extern const CFRunLoopMode kCFRunLoopDefaultMode;

enum : SInt32 {
    kCFRunLoopRunFinished = 1,
};

// The stand-in's run loops have no sources: a pass returns at once.
SInt32 CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                          Boolean returnAfterSourceHandled);
}
