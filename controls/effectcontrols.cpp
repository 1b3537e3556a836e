/*
 * Runs the effect page: it ties each table row to its widgets, reacts to their changes and sends
 * the matching control changes. The constructor builds the controls and links boxes to what they
 * switch; later calls look a control up by name and branch on its kind. Handlers generally update
 * the page first and send afterwards, and while a dump is being read they update the page without
 * sending. Sending can process events, so a handler may be entered again before it ends; widget
 * values, the read flag and the run counters are therefore looked at again between sends.
 */
#include "controls/effectcontrols.h"

#include "app/mainwindow.h"
#include "controlmodel/valuemaps.h"
#include "device/midicontroller.h"
#include "ui/controlstyling.h"
#include "ui/objectsbyname.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <initializer_list>

namespace {

// Title sheets for a block or equaliser that is on, and below for one that is off. The CSS
// comments inside hold non-ASCII text, so these strings are converted with QString::fromUtf8 and
// the source has to stay UTF-8.
const char* const kGreenTitle = "QLabel {background-color: #92d050; /* 橘色背景 */border-radius: "
                                "10px; /* 圆角大小 */padding: 10px; /* 内边距 */}";
const char* const kGreyTitle = "QLabel {background-color: #d8d8d8; /* 橘色背景 */border-radius: "
                               "10px; /* 圆角大小 */padding: 10px; /* 内边距 */}";

const char* const kGreenPregain =
    "QSlider::groove:horizontal {background: transparent;height: 10px;border-radius: "
    "4px;}QSlider::sub-page:horizontal {background: #92d050;border: 1px solid #ffffff;height: "
    "10px;border-radius: 4px;}QSlider::add-page:horizontal {background: #fff;border: 1px solid "
    "#ffffff;height: 10px;border-radius: 4px;}QSlider::handle:horizontal {background: "
    "#00b050;;border: 1px solid #00b050;;width: 13px;margin-top: -2px;margin-bottom: "
    "-2px;border-radius: 7px;}";
// The two inputs' grey sheets differ in spelling only; they render alike.
const char* const kGreyPregainMic =
    "QSlider::groove:horizontal {background: transparent;height: 10px;border-radius: "
    "4px;}QSlider::sub-page:horizontal {background: #8c8c8c;border: 1px solid #ffffff;height: "
    "10px;border-radius: 4px;}QSlider::add-page:horizontal {background: #ffffff;border: 1px "
    "solid #ffffff;height: 10px;border-radius: 4px;}QSlider::handle:horizontal {background: "
    "#bfbfbf;border: 1px solid #bfbfbf;width: 13px;margin-top: -2px;margin-bottom: "
    "-2px;border-radius: 7px;}";
const char* const kGreyPregainLine =
    "QSlider::groove:horizontal {background: transparent;height: 10px;border-radius: "
    "4px;}QSlider::sub-page:horizontal {background: #8c8c8c;border: 1px solid #ffffff;height: "
    "10px;border-radius: 4px;}QSlider::add-page:horizontal {background: #fff;border: 1px solid "
    "#ffffff;height: 10px;border-radius: 4px;}QSlider::handle:horizontal {background: "
    "#bfbfbf;;border: 1px solid #bfbfbf;;width: 13px;margin-top: -2px;margin-bottom: "
    "-2px;border-radius: 7px;}";

// The press and key handlers look this name up in the table. If it matches no slider row, both
// return without a message.
const char* const kDepthSlider = "verticalSlider_line_3_5";

} // namespace

// Only looks things up: no widget is changed and nothing is sent. A widget that is absent or of
// the wrong type leaves a null pointer, which is why the handlers test slider, box, combo and
// label before use.
EffectControls::EffectControls(MainWindow* window) : QObject(window), window_(window) {
    // One walk over the window's tree instead of a search per control.
    const QHash<QString, QObject*> objects = objectsByName(window);

    // Each Control keeps a pointer into this list, so the table has to outlive this object and
    // stay unchanged.
    const QList<ControlRow>& rows = controlTable();
    // Sized once, before any address is taken. The name index, the owner pointers and the member
    // lists all point into this vector, so adding an element later could move the storage and
    // leave them dangling.
    controls_.resize(rows.size());
    QStringList missing;
    for (int i = 0; i < rows.size(); ++i) {
        Control& c = controls_[i];
        c.row = &rows[i];
        // A name not in the tree yields null, and qobject_cast passes null through. The three
        // casts below go to unrelated classes, so at most one of them succeeds for a given widget.
        c.widget = qobject_cast<QWidget*>(objects.value(c.row->objectName));
        c.slider = qobject_cast<QSlider*>(c.widget);
        c.box = qobject_cast<QCheckBox*>(c.widget);
        c.combo = qobject_cast<QComboBox*>(c.widget);
        // Compares the widget found with the type the row asks for. A slider under a name whose
        // row says CheckBox is thus reported as missing, although the object exists.
        const bool found = c.row->widget == ControlWidget::Slider     ? c.slider != nullptr
                           : c.row->widget == ControlWidget::CheckBox ? c.box != nullptr
                                                                      : c.combo != nullptr;
        if (!found)
            missing.append(c.row->objectName);
        if (!c.row->label.isEmpty()) {
            c.label = qobject_cast<QLabel*>(objects.value(c.row->label));
            if (!c.label)
                missing.append(c.row->label);
        }
        byName_.insert(c.row->objectName, &c);
    }
    // A second pass, because an owner may stand further down the table than its members. A
    // non-empty owner must name a row of the table: the pointer found is used without a test.
    for (Control& c : controls_) {
        if (c.row->owner.isEmpty())
            continue;
        c.owner = byName_.value(c.row->owner);
        c.owner->members.append(&c);
    }
    if (!missing.isEmpty())
        qWarning().noquote() << "Effect controls missing from the form:" << missing.size()
                             << missing.join(QLatin1Char(' '));
}

EffectControls::Control* EffectControls::find(const QString& objectName) {
    return byName_.value(objectName);
}

// Gives the first member of that kind in table order, or null. It suits kinds a box owns once,
// such as its type box or mute; for repeated kinds the callers walk the members themselves.
EffectControls::Control* EffectControls::member(const Control& owner, ControlKind kind) const {
    for (Control* m : owner.members)
        if (m->row->kind == kind)
            return m;
    return nullptr;
}

// Leaves the equaliser pregain out, since equaliserSwitched() styles and sends it separately. The
// choice is made by the row's type, not by the widget found, so an entry's slider pointer can
// still be null.
QList<EffectControls::Control*> EffectControls::sliders(const Control& owner) const {
    QList<Control*> result;
    for (Control* m : owner.members)
        if (m->row->widget == ControlWidget::Slider && m->row->kind != ControlKind::EqPregain)
            result.append(m);
    return result;
}

// True while a dump from the device is being taken in. Testing it before a send keeps received
// values from being echoed back.
bool EffectControls::reading() const {
    return window_->start_read_flag;
}

// May process events before it returns, so the caller's earlier view of sliders, boxes and
// reading() can be out of date afterwards. Without a controller it does nothing.
void EffectControls::send(const Control& c, int value) {
    // sendEnabled is read anew for every send: a dump begun during an
    // earlier send's pause turns the remaining sends of a sequence off.
    if (window_->midiController)
        window_->midiController->sendControlChange(window_->sendEnabled, c.row->parameter,
                                                   c.row->channel, value);
}

bool EffectControls::sendSliderValue(const Control& c) {
    if (!c.slider)
        return false;
    // The value is read at the moment of sending, so a slider moved during an earlier send of the
    // same sequence goes out with its newer value. The result says that a slider exists, not that
    // anything was delivered.
    send(c, c.slider->value());
    return true;
}

// A row names one trace position, so of the four calls in valueSliderMoved() at most one prints. A
// row set to AfterSend stays silent during a dump.
void EffectControls::debugLine(const Control& c, DebugAt at, int value) const {
    if (c.row->debugAt == at)
        qDebug().noquote() << c.row->debugText << value;
}

// ---- sliders

void EffectControls::sliderMoved(const QString& objectName, int value) {
    Control* c = find(objectName);
    if (!c)
        return;
    switch (c->row->kind) {
    case ControlKind::FilterCoarse:
        coarseMoved(*c, value);
        break;
    case ControlKind::FilterFine:
        fineMoved(*c, value);
        break;
    default:
        valueSliderMoved(*c, value);
        break;
    }
}

void EffectControls::valueSliderMoved(Control& c, int value) {
    debugLine(c, DebugAt::First, value);
    // The text is set before the send, so the label already shows the new value while the send
    // pauses, and it also follows values that arrive in a dump.
    if (c.label)
        c.label->setText(labelText(c.row->formula, value));
    debugLine(c, DebugAt::AfterLabel, value);
    if (!reading()) {
        send(c, value);
        debugLine(c, DebugAt::AfterSend, value);
    }
    debugLine(c, DebugAt::Last, value);
}

// Sends the coarse half, then the fine one. Suppose the fine slider is at 10 and the coarse one
// moves to 0 outside a dump: 0 is sent, the minimum becomes 24 and pushes the fine slider to 24,
// fineMoved() sends 0 and 24, and the last line sends 24 again. Moving to 1 puts the minimum at 0
// and leaves a fine value of 24 where it is.
void EffectControls::coarseMoved(Control& c, int value) {
    Control* fine = c.owner ? member(*c.owner, ControlKind::FilterFine) : nullptr;
    if (!fine || !fine->slider)
        return;
    if (c.label)
        c.label->setText(frequencyText(value, fine->slider->value()));
    if (!reading())
        send(c, value);
    // Below 24 Hz the device has no filter: with the coarse half at 0 the fine
    // half starts at 24. Raising the minimum may move the fine slider, whose
    // handler then runs to its end right here.
    fine->slider->setMinimum(value == 0 ? 24 : 0);
    fine->slider->setMaximum(127);
    // Asked again rather than remembered, because a dump may have begun during the sends above.
    if (!reading())
        sendSliderValue(*fine);
}

void EffectControls::fineMoved(Control& c, int value) {
    Control* coarse = c.owner ? member(*c.owner, ControlKind::FilterCoarse) : nullptr;
    if (!coarse || !coarse->slider)
        return;
    if (c.label)
        c.label->setText(frequencyText(coarse->slider->value(), value));
    if (reading())
        return;
    // The coarse half goes first although it has not changed, so the device gets the pair in the
    // same order as from coarseMoved().
    sendSliderValue(*coarse);
    // A dump may have begun during the first half's pause.
    if (reading())
        return;
    send(c, value);
}

// ---- boxes

void EffectControls::boxSwitched(const QString& objectName, int state) {
    Control* c = find(objectName);
    if (!c)
        return;
    switch (c->row->kind) {
    case ControlKind::BlockEnable:
        blockSwitched(*c, state);
        break;
    case ControlKind::Mute:
        muteSwitched(*c, state);
        break;
    case ControlKind::EqEnable:
        equaliserSwitched(*c, state);
        break;
    case ControlKind::FilterEnable:
        filterSwitched(*c, state);
        break;
    default:
        break;
    }
}

// Brings sliders, mute and title in line with the box before the dump test, so a received enable
// still changes the page. Outside a dump, switching on sends 1 and then the block's slider values;
// switching off sends just 0.
void EffectControls::blockSwitched(Control& c, int state) {
    const QList<Control*> blockSliders = sliders(c);
    Control* mute = member(c, ControlKind::Mute);
    if (state != 0) {
        if (mute && mute->box)
            mute->box->setDisabled(false);
        for (Control* s : blockSliders)
            if (s->slider)
                window_->setable(s->slider);
        if (c.label)
            applyStyleSheet(c.label, QString::fromUtf8(kGreenTitle));
        if (reading())
            return;
        send(c, 1);
        for (Control* s : blockSliders) {
            // Rows with this quirk end the sequence as soon as a dump is seen. For other rows the
            // loop runs on and leaves it to the sendEnabled argument in send().
            if ((c.row->quirks & FlagTestedBeforeEachSend) && reading())
                return;
            sendSliderValue(*s);
        }
    } else {
        for (Control* s : blockSliders)
            if (s->slider)
                window_->setdisable(s->slider);
        if (mute && mute->box)
            mute->box->setDisabled(true);
        if (c.label)
            applyStyleSheet(c.label, QString::fromUtf8(kGreyTitle));
        if (reading())
            return;
        send(c, 0);
    }
}

void EffectControls::muteSwitched(Control& c, int state) {
    if (reading())
        return;
    // Qt reports a checked box as 2, so the state is reduced to the 1 or 0 that is sent.
    send(c, state != 0 ? 1 : 0);
}

// Every send processes events, so the same box can be switched again while
// its handler still runs. Each run counts itself in; a run that finds a newer
// one begun stops before any further send or page change, so the newest run
// alone decides what the page shows and what the device was sent last.
void EffectControls::equaliserSwitched(Control& eq, int state) {
    // Must be counted before the first send. Example: switching on makes this run 1; during one of
    // its sends the box is switched off, which starts run 2 and sends 0. Back in run 1 the counter
    // reads 2, so it returns and the 0 stays the last enable value sent.
    const int run = ++eq.runs;
    const auto superseded = [&eq, run] { return eq.runs != run; };
    // Returns whether this run may go on, not whether the value reached the device.
    const auto sendNewest = [&](const Control& c, int value) {
        send(c, value);
        return !superseded();
    };
    const auto sendNewestSlider = [&](const Control& c) {
        sendSliderValue(c);
        return !superseded();
    };

    QList<Control*> filters;
    for (Control* m : eq.members)
        if (m->row->kind == ControlKind::FilterEnable)
            filters.append(m);
    Control* pregain = member(eq, ControlKind::EqPregain);
    // Decides where the equaliser's own 1 goes: ahead of the page changes and filter enables, or
    // after the filter enables. Types, filter sliders and pregain follow in that order in both
    // cases.
    const bool enableFirst = eq.row->quirks & EnableSentFirst;

    if (state == 0) {
        if (pregain && pregain->slider) {
            pregain->slider->setDisabled(true);
            applyStyleSheet(pregain->slider, QString::fromUtf8(eq.row->input == PanelInput::LineIn
                                                                   ? kGreyPregainLine
                                                                   : kGreyPregainMic));
        }
        // Disables the sliders of all filters but leaves the check marks alone. They are what the
        // switch-on path reads to reopen only the sliders of filters that are on.
        for (Control* f : filters)
            for (Control* s : sliders(*f))
                if (s->slider)
                    window_->setdisable(s->slider);
        for (Control* f : filters)
            if (f->box)
                f->box->setDisabled(true);
        if (eq.label)
            applyStyleSheet(eq.label, QString::fromUtf8(kGreyTitle));
        // The last step of switching off, so no newer run needs to be looked for afterwards.
        if (!reading())
            send(eq, 0);
        return;
    }

    // During a dump the send is skipped but the page changes below still run. If a newer run began
    // within the send, the page is left to that run.
    if (enableFirst && !reading() && !sendNewest(eq, 1))
        return;
    for (Control* f : filters)
        if (f->box && f->box->isChecked())
            for (Control* s : sliders(*f))
                if (s->slider)
                    window_->setable(s->slider);
    if (pregain && pregain->slider) {
        pregain->slider->setDisabled(false);
        applyStyleSheet(pregain->slider, QString::fromUtf8(kGreenPregain));
    }
    for (Control* f : filters)
        if (f->box)
            f->box->setDisabled(false);
    if (eq.label)
        applyStyleSheet(eq.label, QString::fromUtf8(kGreenTitle));
    if (reading())
        return;

    for (Control* f : filters) {
        if (!f->box) {
            // Cuts the filter's number off the name and prints it separately: a name ending in 10
            // for filter 10 loses its last two characters.
            qDebug().noquote() << "Checkbox not found for: " +
                                      f->row->objectName.chopped(
                                          QString::number(f->row->filter).size())
                               << f->row->filter;
            continue;
        }
        if (!sendNewest(*f, f->box->isChecked() ? 1 : 0))
            return;
    }
    if (!enableFirst && !sendNewest(eq, 1))
        return;
    for (Control* f : filters) {
        Control* type = member(*f, ControlKind::FilterType);
        if (type && type->combo && !sendNewest(*type, filterTypeCode(type->combo->currentText())))
            return;
    }
    for (Control* f : filters)
        for (Control* s : sliders(*f))
            if (!sendNewestSlider(*s))
                return;
    if (enableFirst && reading())
        return;
    // Nothing follows this send, so the run counter is not asked again.
    if (pregain)
        sendSliderValue(*pregain);
}

// Uses the filter's own run counter in the way equaliserSwitched() uses its own. Switching off
// works whatever the equaliser's state, while switching on goes ahead only if the owning equaliser
// is checked.
void EffectControls::filterSwitched(Control& c, int state) {
    const int run = ++c.runs;
    const auto superseded = [&c, run] { return c.runs != run; };
    const QList<Control*> filterSliders = sliders(c);
    Control* type = member(c, ControlKind::FilterType);

    if (state == 0) {
        for (Control* s : filterSliders)
            if (s->slider)
                window_->setdisable(s->slider);
        if (!reading()) {
            send(c, 0);
            if (superseded())
                return;
        }
        // Comes after the send, so a run overtaken by a newer one has already returned and does
        // not disable a type box the newer run opened.
        if (type && type->combo)
            type->combo->setDisabled(true);
        return;
    }

    // A filter of a switched-off equaliser stays as it is.
    if (!c.owner || !c.owner->box || !c.owner->box->isChecked())
        return;
    for (Control* s : filterSliders)
        if (s->slider)
            window_->setable(s->slider);
    if (!reading()) {
        send(c, 1);
        if (superseded())
            return;
        if (type && type->combo) {
            send(*type, filterTypeCode(type->combo->currentText()));
            if (superseded())
                return;
        }
        for (Control* s : filterSliders) {
            sendSliderValue(*s);
            if (superseded())
                return;
        }
    }
    // Opened last: outside a dump the type box keeps its previous state until the enable, type and
    // slider values have gone out. During a dump it opens at once.
    if (type && type->combo)
        type->combo->setDisabled(false);
}

// ---- type boxes

void EffectControls::typeChosen(const QString& objectName, int index) {
    Control* c = find(objectName);
    if (!c || reading())
        return;
    // The position is sent unconverted, so the order in which filterTypeNames() fills the box
    // determines the value the device receives.
    send(*c, index);
}

void EffectControls::typeTextChosen(const QString& objectName, const QString& text) {
    Control* c = find(objectName);
    if (!c)
        return;
    if (c->row->debugAt == DebugAt::First)
        qDebug().noquote() << c->row->debugText;
    if (reading())
        return;
    send(*c, filterTypeCode(text));
}

// ---- chorus depth

void EffectControls::depthPressed() {
    Control* c = find(QString::fromLatin1(kDepthSlider));
    if (!c || !c->slider)
        return;
    window_->sliderInitialValue = c->slider->value();
    qDebug() << "Slider pressed, initial value:" << window_->sliderInitialValue;
}

void EffectControls::keyReleased(int key) {
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return;
    // Other widgets use the arrow keys too, so the release counts only while this slider has the
    // focus. Its current value is then sent once more, in addition to what sliderMoved() sent
    // while it moved.
    Control* c = find(QString::fromLatin1(kDepthSlider));
    if (!c || !c->slider || !c->slider->hasFocus())
        return;
    const int value = c->slider->value();
    if (!reading())
        send(*c, value);
}

// ---- start-up

void EffectControls::setStartRange(const QString& objectName) {
    Control* c = find(objectName);
    if (!c || !c->slider)
        return;
    // Each call may move the value and so run the slider's handler.
    c->slider->setMinimum(c->row->minimum);
    c->slider->setMaximum(c->row->maximum);
    // Set after the range, because QSlider clamps to the limits in force: with a maximum still at
    // 99, a start value of 120 would end up as 99.
    c->slider->setValue(c->row->start);
}

void EffectControls::fillTypeBox(const QString& objectName) {
    Control* c = find(objectName);
    if (!c || !c->combo)
        return;
    // The first item becomes current, which runs the box's handler once.
    for (const QString& name : filterTypeNames())
        c->combo->addItem(name);
}

void EffectControls::applyStartValues() {
    for (PanelInput input : {PanelInput::LineIn, PanelInput::MicIn})
        for (const ControlRow* row : startUpSequence(input)) {
            // The sequence fixes the order in which handlers run. A row without a slider that
            // lands in the second branch is ignored by setStartRange().
            if (row->widget == ControlWidget::ComboBox)
                fillTypeBox(row->objectName);
            else
                setStartRange(row->objectName);
        }

    // Check states, which the form already gave every box: no handler runs.
    // The filters of both inputs first, then each input's block boxes and
    // mutes, MIC IN before LINE IN.
    const auto setStartStates = [this](PanelInput input, std::initializer_list<ControlKind> kinds) {
        // Setting a box to the state it already has emits no stateChanged, which is why these
        // calls normally run no handler.
        for (Control& c : controls_)
            if (c.box && c.row->input == input &&
                std::find(kinds.begin(), kinds.end(), c.row->kind) != kinds.end())
                c.box->setChecked(c.row->start != 0);
    };
    setStartStates(PanelInput::MicIn, {ControlKind::FilterEnable});
    setStartStates(PanelInput::LineIn, {ControlKind::FilterEnable});
    for (Control& c : controls_)
        if (c.box && (c.row->quirks & CheckedAgainAtStartUp))
            c.box->setChecked(c.row->start != 0);
    for (PanelInput input : {PanelInput::MicIn, PanelInput::LineIn}) {
        setStartStates(input, {ControlKind::BlockEnable, ControlKind::EqEnable});
        setStartStates(input, {ControlKind::Mute});
    }

    // Sliders whose start value equals their form value ran no handler, so
    // their labels would still show the form's placeholder text.
    refreshValueLabels();
}

void EffectControls::refreshValueLabels() {
    for (Control& c : controls_) {
        if (!c.label || !c.slider || c.row->kind == ControlKind::FilterFine)
            continue;
        // A frequency text needs both halves, so the coarse row writes it with its partner's
        // value. The fine row was skipped above for that reason.
        if (c.row->formula.mode == LabelMode::Frequency) {
            Control* fine = c.owner ? member(*c.owner, ControlKind::FilterFine) : nullptr;
            if (fine && fine->slider)
                c.label->setText(frequencyText(c.slider->value(), fine->slider->value()));
        } else {
            c.label->setText(labelText(c.row->formula, c.slider->value()));
        }
    }
}
