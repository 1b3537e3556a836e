#pragma once

#include "presetmodel/presetfile.h"

#include <QList>
#include <QString>

// A preset of the preset file that comes with the program.
struct ShippedPreset {
    QString group;
    QString name;
    PanelInput input;
    PresetValues values; // every key of the input, in key-table order
};

// The list presets and the hidden factory copies that the Default buttons
// load by name.
QList<ShippedPreset> shippedPresets();

// Writes the shipped presets into a new file at path (an existing file there
// is replaced). Returns false, with a reason, when the file cannot be written.
bool writeShippedPresetFile(const QString& path, QString* error);
