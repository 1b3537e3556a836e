/*
 * Passes the Qt signals of the effect widgets on to one EffectControls object, which updates the
 * page and sends control changes to the device. A signal enters through a slot below, travels as
 * object name plus raw signal argument, and is matched to its table row on the other side. Qt
 * emits these signals whether the user or the program changed the widget, so start-up and a
 * configuration dump run through the same slots. Telling those cases apart is left to
 * EffectControls, which tests the window's read flag before sending. Key releases and the start
 * values take the same route without a macro.
 */
#include "app/mainwindow.h"

#include "controls/effectcontrols.h"

#include <QKeyEvent>

// The handlers of the effect controls. Each hands over to the behaviour of
// its kind of control in EffectControls, which finds the control's row of
// controlTable() by the object name; the differences between controls are
// data in that table. One macro per signal keeps the slot's name and the name
// it passes on the same text.

EffectControls& MainWindow::effectControls() {
    // Built on first use, because the EffectControls constructor searches the window's object
    // tree: the first call has to come after the form's widgets exist and carry their names. The
    // window is passed as parent, so Qt deletes the object with the window and no delete belongs
    // here. The pointer is set only once the constructor has returned, so that constructor must
    // not trigger a slot that comes back here.
    if (!effectControls_)
        effectControls_ = new EffectControls(this);
    return *effectControls_;
}

// Expands to a whole function definition, so its uses take no semicolon, and the slot must also be
// declared in MainWindow. For example, verticalSlider_line_3_5 gives
// on_verticalSlider_line_3_5_valueChanged, which passes the text "verticalSlider_line_3_5". The
// name has the on_object_signal form that Qt connects by name, so renaming a widget means changing
// the form, the declaration, the use here and the table row together. The checkBox names passed to
// this macro belong to sliders too.
#define ORV_SLIDER_SLOT(object)                                                                    \
    void MainWindow::on_##object##_valueChanged(int value) {                                       \
        effectControls().sliderMoved(QStringLiteral(#object), value);                              \
    }
// The argument is Qt's check state, not a bool: 0 is unchecked and 2 is checked. It goes on
// unconverted, and the handlers behind boxSwitched() take every value other than 0 as on.
#define ORV_BOX_SLOT(object)                                                                       \
    void MainWindow::on_##object##_stateChanged(int arg1) {                                        \
        effectControls().boxSwitched(QStringLiteral(#object), arg1);                               \
    }
// Defines both overloads at once, so a type box needs both declared in MainWindow. The int form
// hands over the item's position and the text form its caption; typeChosen() sends the position as
// it is, while typeTextChosen() first turns the caption into a code.
#define ORV_TYPE_SLOT(object)                                                                      \
    void MainWindow::on_##object##_currentIndexChanged(int index) {                                \
        effectControls().typeChosen(QStringLiteral(#object), index);                               \
    }                                                                                              \
    void MainWindow::on_##object##_currentIndexChanged(const QString& arg1) {                      \
        effectControls().typeTextChosen(QStringLiteral(#object), arg1);                            \
    }

// Block parameter sliders and equaliser pregains
ORV_SLIDER_SLOT(verticalSlider_line2_1_1)
ORV_SLIDER_SLOT(verticalSlider_line2_1_2)
ORV_SLIDER_SLOT(verticalSlider_line2_1_3)
ORV_SLIDER_SLOT(verticalSlider_line2_1_4)
ORV_SLIDER_SLOT(verticalSlider_line2_2_1)
ORV_SLIDER_SLOT(verticalSlider_line2_3_1)
ORV_SLIDER_SLOT(verticalSlider_line2_3_2)
ORV_SLIDER_SLOT(verticalSlider_line2_3_3)
ORV_SLIDER_SLOT(verticalSlider_line2_3_4)
ORV_SLIDER_SLOT(verticalSlider_line2_3_5)
ORV_SLIDER_SLOT(verticalSlider_line2_4_1)
ORV_SLIDER_SLOT(verticalSlider_line2_5_1)
ORV_SLIDER_SLOT(horizontalSlider_line2_6_1)
ORV_SLIDER_SLOT(verticalSlider_line_1_1)
ORV_SLIDER_SLOT(verticalSlider_line_1_2)
ORV_SLIDER_SLOT(verticalSlider_line_1_3)
ORV_SLIDER_SLOT(verticalSlider_line_1_4)
ORV_SLIDER_SLOT(verticalSlider_line_2_1)
ORV_SLIDER_SLOT(verticalSlider_line_3_1)
ORV_SLIDER_SLOT(verticalSlider_line_3_2)
ORV_SLIDER_SLOT(verticalSlider_line_3_3)
ORV_SLIDER_SLOT(verticalSlider_line_3_4)
ORV_SLIDER_SLOT(verticalSlider_line_3_5)
ORV_SLIDER_SLOT(verticalSlider_line_3_6)
ORV_SLIDER_SLOT(verticalSlider_line_4_1)
ORV_SLIDER_SLOT(verticalSlider_line_4_22)
ORV_SLIDER_SLOT(verticalSlider_line_4_3)
ORV_SLIDER_SLOT(verticalSlider_line_4_4)
ORV_SLIDER_SLOT(verticalSlider_line_4_5)
ORV_SLIDER_SLOT(verticalSlider_line_5_1)
ORV_SLIDER_SLOT(horizontalSlider_line_6_1)

// Equaliser filter sliders
ORV_SLIDER_SLOT(checkBox2_F1_1_1)
ORV_SLIDER_SLOT(checkBox2_F1_1_2)
ORV_SLIDER_SLOT(checkBox2_F1_1_3)
ORV_SLIDER_SLOT(checkBox2_F1_1_4)
ORV_SLIDER_SLOT(checkBox2_F1_2_1)
ORV_SLIDER_SLOT(checkBox2_F1_2_2)
ORV_SLIDER_SLOT(checkBox2_F1_2_3)
ORV_SLIDER_SLOT(checkBox2_F1_2_4)
ORV_SLIDER_SLOT(checkBox2_F1_3_1)
ORV_SLIDER_SLOT(checkBox2_F1_3_2)
ORV_SLIDER_SLOT(checkBox2_F1_3_3)
ORV_SLIDER_SLOT(checkBox2_F1_3_4)
ORV_SLIDER_SLOT(checkBox2_F1_4_1)
ORV_SLIDER_SLOT(checkBox2_F1_4_2)
ORV_SLIDER_SLOT(checkBox2_F1_4_3)
ORV_SLIDER_SLOT(checkBox2_F1_4_4)
ORV_SLIDER_SLOT(checkBox2_F1_5_1)
ORV_SLIDER_SLOT(checkBox2_F1_5_2)
ORV_SLIDER_SLOT(checkBox2_F1_5_3)
ORV_SLIDER_SLOT(checkBox2_F1_5_4)
ORV_SLIDER_SLOT(checkBox2_F1_6_1)
ORV_SLIDER_SLOT(checkBox2_F1_6_2)
ORV_SLIDER_SLOT(checkBox2_F1_6_3)
ORV_SLIDER_SLOT(checkBox2_F1_6_4)
ORV_SLIDER_SLOT(checkBox2_F1_7_1)
ORV_SLIDER_SLOT(checkBox2_F1_7_2)
ORV_SLIDER_SLOT(checkBox2_F1_7_3)
ORV_SLIDER_SLOT(checkBox2_F1_7_4)
ORV_SLIDER_SLOT(checkBox2_F1_8_1)
ORV_SLIDER_SLOT(checkBox2_F1_8_2)
ORV_SLIDER_SLOT(checkBox2_F1_8_3)
ORV_SLIDER_SLOT(checkBox2_F1_8_4)
ORV_SLIDER_SLOT(checkBox2_F1_9_1)
ORV_SLIDER_SLOT(checkBox2_F1_9_2)
ORV_SLIDER_SLOT(checkBox2_F1_9_3)
ORV_SLIDER_SLOT(checkBox2_F1_9_4)
ORV_SLIDER_SLOT(checkBox2_F1_10_1)
ORV_SLIDER_SLOT(checkBox2_F1_10_2)
ORV_SLIDER_SLOT(checkBox2_F1_10_3)
ORV_SLIDER_SLOT(checkBox2_F1_10_4)
ORV_SLIDER_SLOT(checkBox_F1_1_1)
ORV_SLIDER_SLOT(checkBox_F1_1_2)
ORV_SLIDER_SLOT(checkBox_F1_1_3)
ORV_SLIDER_SLOT(checkBox_F1_1_4)
ORV_SLIDER_SLOT(checkBox_F1_2_1)
ORV_SLIDER_SLOT(checkBox_F1_2_2)
ORV_SLIDER_SLOT(checkBox_F1_2_3)
ORV_SLIDER_SLOT(checkBox_F1_2_4)
ORV_SLIDER_SLOT(checkBox_F1_3_1)
ORV_SLIDER_SLOT(checkBox_F1_3_2)
ORV_SLIDER_SLOT(checkBox_F1_3_3)
ORV_SLIDER_SLOT(checkBox_F1_3_4)
ORV_SLIDER_SLOT(checkBox_F1_4_1)
ORV_SLIDER_SLOT(checkBox_F1_4_2)
ORV_SLIDER_SLOT(checkBox_F1_4_3)
ORV_SLIDER_SLOT(checkBox_F1_4_4)
ORV_SLIDER_SLOT(checkBox_F1_5_1)
ORV_SLIDER_SLOT(checkBox_F1_5_2)
ORV_SLIDER_SLOT(checkBox_F1_5_3)
ORV_SLIDER_SLOT(checkBox_F1_5_4)
ORV_SLIDER_SLOT(checkBox_F1_6_1)
ORV_SLIDER_SLOT(checkBox_F1_6_2)
ORV_SLIDER_SLOT(checkBox_F1_6_3)
ORV_SLIDER_SLOT(checkBox_F1_6_4)
ORV_SLIDER_SLOT(checkBox_F1_7_1)
ORV_SLIDER_SLOT(checkBox_F1_7_2)
ORV_SLIDER_SLOT(checkBox_F1_7_3)
ORV_SLIDER_SLOT(checkBox_F1_7_4)
ORV_SLIDER_SLOT(checkBox_F1_8_1)
ORV_SLIDER_SLOT(checkBox_F1_8_2)
ORV_SLIDER_SLOT(checkBox_F1_8_3)
ORV_SLIDER_SLOT(checkBox_F1_8_4)
ORV_SLIDER_SLOT(checkBox_F1_9_1)
ORV_SLIDER_SLOT(checkBox_F1_9_2)
ORV_SLIDER_SLOT(checkBox_F1_9_3)
ORV_SLIDER_SLOT(checkBox_F1_9_4)
ORV_SLIDER_SLOT(checkBox_F1_10_1)
ORV_SLIDER_SLOT(checkBox_F1_10_2)
ORV_SLIDER_SLOT(checkBox_F1_10_3)
ORV_SLIDER_SLOT(checkBox_F1_10_4)

// Block enables, mutes, equaliser and filter enables
ORV_BOX_SLOT(checkBox_line2_1)
ORV_BOX_SLOT(checkBox_line2_2)
ORV_BOX_SLOT(checkBox_line2_3)
ORV_BOX_SLOT(checkBox_line2_4)
ORV_BOX_SLOT(checkBox_line2_5)
ORV_BOX_SLOT(checkBox_line2_6)
ORV_BOX_SLOT(line_pregain_mute)
ORV_BOX_SLOT(line_gain_mute)
ORV_BOX_SLOT(checkBox2_F1_1)
ORV_BOX_SLOT(checkBox2_F1_2)
ORV_BOX_SLOT(checkBox2_F1_3)
ORV_BOX_SLOT(checkBox2_F1_4)
ORV_BOX_SLOT(checkBox2_F1_5)
ORV_BOX_SLOT(checkBox2_F1_6)
ORV_BOX_SLOT(checkBox2_F1_7)
ORV_BOX_SLOT(checkBox2_F1_8)
ORV_BOX_SLOT(checkBox2_F1_9)
ORV_BOX_SLOT(checkBox2_F1_10)
ORV_BOX_SLOT(checkBox_line_1)
ORV_BOX_SLOT(checkBox_line_2)
ORV_BOX_SLOT(checkBox_line_3)
ORV_BOX_SLOT(checkBox_line_4)
ORV_BOX_SLOT(checkBox_line_5)
ORV_BOX_SLOT(checkBox_line_6)
ORV_BOX_SLOT(mic_pregain_mute)
ORV_BOX_SLOT(mic_gain_mute)
ORV_BOX_SLOT(checkBox_F1_1)
ORV_BOX_SLOT(checkBox_F1_2)
ORV_BOX_SLOT(checkBox_F1_3)
ORV_BOX_SLOT(checkBox_F1_4)
ORV_BOX_SLOT(checkBox_F1_5)
ORV_BOX_SLOT(checkBox_F1_6)
ORV_BOX_SLOT(checkBox_F1_7)
ORV_BOX_SLOT(checkBox_F1_8)
ORV_BOX_SLOT(checkBox_F1_9)
ORV_BOX_SLOT(checkBox_F1_10)

// Filter types; the text variants are connected to nothing
ORV_TYPE_SLOT(comboBox2_F1_1)
ORV_TYPE_SLOT(comboBox2_F1_2)
ORV_TYPE_SLOT(comboBox2_F1_3)
ORV_TYPE_SLOT(comboBox2_F1_4)
ORV_TYPE_SLOT(comboBox2_F1_5)
ORV_TYPE_SLOT(comboBox2_F1_6)
ORV_TYPE_SLOT(comboBox2_F1_7)
ORV_TYPE_SLOT(comboBox2_F1_8)
ORV_TYPE_SLOT(comboBox2_F1_9)
ORV_TYPE_SLOT(comboBox2_F1_10)
ORV_TYPE_SLOT(comboBox_F1_1)
ORV_TYPE_SLOT(comboBox_F1_2)
ORV_TYPE_SLOT(comboBox_F1_3)
ORV_TYPE_SLOT(comboBox_F1_4)
ORV_TYPE_SLOT(comboBox_F1_5)
ORV_TYPE_SLOT(comboBox_F1_6)
ORV_TYPE_SLOT(comboBox_F1_7)
ORV_TYPE_SLOT(comboBox_F1_8)
ORV_TYPE_SLOT(comboBox_F1_9)
ORV_TYPE_SLOT(comboBox_F1_10)

#undef ORV_SLIDER_SLOT
#undef ORV_BOX_SLOT
#undef ORV_TYPE_SLOT

// Nothing in the program calls it: no object of this name exists.
void MainWindow::on_checkBox2_F4_1_stateChanged(int) {}

// Connected twice (by name and by the constructor): runs twice per press.
void MainWindow::on_verticalSlider_line_3_5_sliderPressed() {
    // Only records and traces the slider's value. A second run for the same press stores the
    // current value again and adds a second trace line.
    effectControls().depthPressed();
}

// Values already go out through the valueChanged slot as the slider reports them, so letting go of
// the handle has nothing left to send.
void MainWindow::on_verticalSlider_line_3_5_sliderReleased() {}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    // QSlider acts on key presses and leaves releases unaccepted, so they travel up the parent
    // chain to the window. Just the key code is passed on; modifiers and auto-repeat play no part
    // in the decision.
    effectControls().keyReleased(event->key());
    // The base class gets the event whatever the key was, so Qt's normal handling of releases goes
    // on.
    QMainWindow::keyReleaseEvent(event);
}

// Needs the finished form and belongs in start-up once: the type boxes are filled by appending, so
// a second call would list their names twice. The value changes it makes run the slots above.
void MainWindow::init_value() {
    effectControls().applyStartValues();
}
