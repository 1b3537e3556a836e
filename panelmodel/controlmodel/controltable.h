#pragma once

// The effect controls of both inputs: one row per control, 167 rows (111
// sliders, 36 check boxes, 20 filter-type boxes), LINE IN first, then MIC IN.
//
// What other areas need from a row:
//   objectName     the form object's name (also the control's preset key)
//   protocolEntry  the device parameter it stands for: its entry in the
//                  device protocol's table (channel, controller, name)
//   parameter      that entry's name, as MidiController looks it up
//   channel        that entry's channel: 15 (status 0xBF, effect blocks) or
//                  14 (status 0xBE, equaliser)
//   input          LineIn or MicIn
//   widget         Slider (a QSlider), CheckBox or ComboBox (a filter-type box)
//   kind           what the control is (block slider, block enable, filter type ...)
//   filter         1..10 for the equaliser's filter controls, 0 otherwise
// Every row names exactly one parameter, and every parameter of the device
// except the three commands belongs to exactly one row: the coarse frequency
// slider carries the filter's "_H_F0", the fine slider its "_L_F0".
//
//   controlTable()            all rows
//   findControl(objectName)   one row, or nullptr
//   controlsOf(input)         the rows of one input, in table order
//   startUpSequence(input)    the sliders and type boxes in start-up order
//
// The remaining fields drive the controls' own handlers: the value label and
// its formula, the box that switches the control on and off, the start-up
// range and value, the debug line and the handful of per-control quirks.
//
// Composed names. Most rows are written out in controltable.cpp; the
// equaliser rows are made by addEqualiser from each input's prefixes, and
// every value label from its slider's name. The object names are also the
// preset keys (presetkeys.cpp). The parameter names are the device
// protocol's (deviceprotocol.cpp): a block row names its parameter by
// DeviceProtocol::EffectParameter, an equaliser row by its input's
// DeviceProtocol::InputParameters, its filter and its part. n is the filter
// number 1 to 10 in decimal, k the slider: 1 coarse, 2 fine, 3 Q, 4 gain.
//
// clang-format off
//   name          made as                     LINE IN example          MIC IN example
//   filter box    box prefix + n              checkBox2_F1_1           checkBox_F1_1
//   type box      type prefix + n             comboBox2_F1_1           comboBox_F1_1
//   slider        box prefix + n_k            checkBox2_F1_1_4         checkBox_F1_1_4
//   value label   slider + _label             checkBox2_F1_1_4_label   checkBox_F1_1_4_label
//   EQ parameter  EQ prefix + Enable/pregain  Line IN EQ_Enable        麦克风EQ_pregain
//   filter param  EQ prefix + Filter<n>_part  Line IN EQ_Filter1_Gain  麦克风EQ_Filter1_Gain
//
//   box prefix    checkBox2_F1_ / checkBox_F1_   type prefix  comboBox2_F1_ / comboBox_F1_
//   EQ prefix     "Line IN EQ_" / "麦克风EQ_"
//   part          Enable, Type, H_F0 (coarse), L_F0 (fine), Q, Gain
//   value label   block sliders too (verticalSlider_line2_1_1_label); the fine
//                 slider shows its frequency on the coarse slider's label
//                 (checkBox2_F1_1_1_label); verticalSlider_line_4_22's label is
//                 verticalSlider_line_4_2_label
//   (the EQ and filter parameters are composed in deviceprotocol.cpp)
// clang-format on

#include "controlmodel/panelinput.h"
#include "protocol/deviceprotocol.h"

#include <QList>
#include <QString>

#include <climits>

enum class ControlWidget { Slider, CheckBox, ComboBox };

enum class ControlKind {
    BlockSlider,  // a parameter of an effect block
    BlockEnable,  // an effect block's Enable box
    Mute,         // a pregain or post gain Mute box
    EqEnable,     // the equaliser's Enable box
    EqPregain,    // the equaliser's pregain slider
    FilterEnable, // filter n's box
    FilterType,   // filter n's type box
    FilterCoarse, // filter n's frequency, high 7 bits
    FilterFine,   // filter n's frequency, low 7 bits
    FilterQ,
    FilterGain,
};

// How a value label shows a slider value.
enum class LabelMode {
    None,       // no label of its own
    TwoDecimal, // mapRange printed with up to two decimals
    Rounded,    // mapRange rounded to a whole number, halves away from zero
    Integer,    // the raw value plus an offset
    Frequency,  // the filter frequency in Hz from the coarse and fine sliders
};

struct LabelSegment {
    double inMin = 0, inMax = 0, outMin = 0, outMax = 0;
};

struct LabelFormula {
    LabelMode mode = LabelMode::None;
    LabelSegment lower;  // values up to and including split
    int split = INT_MAX; // values above it use upper
    LabelSegment upper;
    int offset = 0; // Integer mode: added to the value
    QString unit;   // appended to the number
};

// Where a handler writes its debug line ("text value").
enum class DebugAt {
    None,
    First,      // before the label
    AfterLabel, // after the label, before the test of start_read_flag
    AfterSend,  // after the send, only when it was attempted
    Last,       // at the end, sent or not
};

// Per-control departures from the behaviour of their kind.
enum ControlQuirk {
    NoQuirk = 0,
    FlagTestedBeforeEachSend = 1, // block enable: a dump begun meanwhile stops the values
    EnableSentFirst = 2,          // equaliser enable: Enable before any page change
    CheckedAgainAtStartUp = 4,    // filter enable: start-up sets its state twice
};

struct ControlRow {
    QString objectName;
    const DeviceProtocol::Parameter* protocolEntry = nullptr; // lives as long as the program
    QString parameter;                                        // protocolEntry's name
    int channel = DeviceProtocol::kEffectChannel;             // protocolEntry's channel
    PanelInput input = PanelInput::LineIn;
    ControlWidget widget = ControlWidget::Slider;
    ControlKind kind = ControlKind::BlockSlider;
    int filter = 0;
    QString owner; // the box that switches this control on and off; empty for top-level boxes
    QString label; // slider: its value label; block or equaliser enable: its title label
    int minimum = 0, maximum = 0; // sliders: start-up range
    // The state start-up gives the control: a slider's value, a check box's
    // state (1 checked, 0 not), a type box's current index (a filter-type code).
    int start = 0;
    LabelFormula formula;
    QString debugText;
    DebugAt debugAt = DebugAt::None;
    int quirks = NoQuirk;
};

const QList<ControlRow>& controlTable();
const ControlRow* findControl(const QString& objectName);
QList<const ControlRow*> controlsOf(PanelInput input);
// The controls start-up sets, in the order it sets them: the sliders outside
// the filters (block by block in the blocks' start order, then the
// equaliser's pregain), then filter by filter its type box and four sliders.
// A preset stores the sliders outside the filters in the same order.
QList<const ControlRow*> startUpSequence(PanelInput input);

// The text a value label shows for a slider value (not Frequency).
QString labelText(const LabelFormula& formula, int value);
// The frequency label text for the two halves.
QString frequencyText(int coarse, int fine);
