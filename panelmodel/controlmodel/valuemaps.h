#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <iterator>

// The filter types the device knows, by name; a type's code is its place in
// this list (0 "Peaking" ... 8 "High Pass Order").
inline constexpr const char* kFilterTypes[] = {
    "Peaking",   "Low Shelf", "High Shelf",     "Low Pass",        "High Pass",
    "Band Pass", "Notch",     "Low Pass Order", "High Pass Order",
};
constexpr int kFilterTypeCount = int(std::size(kFilterTypes));

// A control value mapped linearly from [inMin, inMax] onto [outMin, outMax],
// rounded to two decimals. Used by every scaled value label.
double mapRange(double value, double inMin, double inMax, double outMin, double outMax);

// An equaliser frequency in Hz from its two 7-bit halves: high * 128 + low.
// A half outside 0..127 gives 0 and a warning.
quint16 combineBytes(int high, int low);

// The device's code of a filter-type name ("Peaking" 0 ... "High Pass Order"
// 8), or -1 for any other text. Exact, case-sensitive match.
int filterTypeCode(const QString& name);

// Fills the table behind filterTypeCode; filterTypeCode calls it once.
void filterTypeTable();

// The nine filter-type names in code order, as every type box lists them.
const QStringList& filterTypeNames();
