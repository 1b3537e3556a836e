#pragma once

#include "controlmodel/panelinput.h"

#include <QList>
#include <QString>
#include <QVariant>

// How a key's value is stored: a slider value, a check state or the text of a
// filter-type box.
enum class PresetValueKind { Integer, Boolean, FilterType };

// One key of a preset group. The key is the object name of the control whose
// value it holds, so the object names are part of the preset file format.
// The filter keys (checkBox2_F1_7_3, comboBox_F1_7 ...) are composed: see the
// grid of composed names in controlmodel/controltable.h.
struct PresetKey {
    QString name;
    PresetValueKind kind;
    QVariant newValue; // what a new preset stores
    int filter = 0;    // 1..10 for the equaliser filter controls, 0 otherwise
    int part = 0;      // of a filter control: 0 type, 1..4 the sliders, 5 the enable
};

// The keys of one input's preset, in the order in which every writer writes
// them and the loader reads them (and so the order in which a load moves the
// controls and sends): 81 for LINE IN, 86 for MIC IN.
const QList<PresetKey>& presetKeys(PanelInput input);

// Preset kinds as the operations receive them: "Preset" (LINE IN) and
// "Preset2" (MIC IN). Returns false for any other text.
bool presetInputForKind(const QString& kind, PanelInput* input);
QString presetKindName(PanelInput input);

// Group names: "Preset%1" (LINE IN) and "Preset2_%1" (MIC IN).
QString presetGroupPrefix(PanelInput input);
QString presetGroupName(PanelInput input, int number);

// Which input a group belongs to, by its name's prefix ("Preset2_" tested
// first, case-sensitive); any other group is hidden from the lists.
enum class PresetGroupKind { LineIn, MicIn, Hidden };
PresetGroupKind presetGroupKind(const QString& group);
PresetGroupKind presetGroupKindFor(PanelInput input);

// The number after a group's prefix; text that is no decimal int counts as 0.
int presetGroupNumber(const QString& group, PanelInput input);

// Sort orders of the group names of each input by group number.
bool presetGroupNumberLess(const QString& a, const QString& b);
bool preset2GroupNumberLess(const QString& a, const QString& b);
