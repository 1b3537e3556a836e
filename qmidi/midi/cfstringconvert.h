#pragma once

#include <QString>

#include <CoreFoundation/CoreFoundation.h>

// The whole text of a system string as a QString (empty for null). Qt offers
// this conversion only on Apple systems; the port classes use this one.
QString qStringFromCFString(CFStringRef str);
