#pragma once

#include "controlmodel/controltable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class MainWindow;
class QObject;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QWidget;

// The behaviours behind the effect controls' handlers, each written once and
// driven by the rows of controlTable(). The window's slots hand over to it by
// their control's object name. A child of the window, made on first use.
class EffectControls : public QObject {
public:
    explicit EffectControls(MainWindow* window);

    // valueChanged(int) of any effect slider.
    void sliderMoved(const QString& objectName, int value);
    // stateChanged(int) of any block, mute, equaliser or filter box.
    void boxSwitched(const QString& objectName, int state);
    // currentIndexChanged(int) of a filter-type box.
    void typeChosen(const QString& objectName, int index);
    // The text variant of the type slots; no signal reaches it.
    void typeTextChosen(const QString& objectName, const QString& text);

    // The chorus depth slider's extras.
    void depthPressed();
    void keyReleased(int key);

    // MainWindow::init_value: ranges, start values, type items, check states.
    void applyStartValues();
    // Every value label from its slider's value, with its handler's formula;
    // texts only, nothing is sent.
    void refreshValueLabels();

private:
    struct Control {
        const ControlRow* row = nullptr;
        QWidget* widget = nullptr;
        QSlider* slider = nullptr;
        QCheckBox* box = nullptr;
        QComboBox* combo = nullptr;
        QLabel* label = nullptr;
        Control* owner = nullptr;
        QList<Control*> members; // the controls this box switches, in table order
        int runs = 0;            // runs of this box's handler begun so far
    };

    Control* find(const QString& objectName);
    Control* member(const Control& owner, ControlKind kind) const;
    QList<Control*> sliders(const Control& owner) const;
    bool reading() const;
    void send(const Control& c, int value);
    bool sendSliderValue(const Control& c);
    void debugLine(const Control& c, DebugAt at, int value) const;

    void valueSliderMoved(Control& c, int value);
    void coarseMoved(Control& c, int value);
    void fineMoved(Control& c, int value);
    void blockSwitched(Control& c, int state);
    void muteSwitched(Control& c, int state);
    void equaliserSwitched(Control& c, int state);
    void filterSwitched(Control& c, int state);
    void setStartRange(const QString& objectName);
    void fillTypeBox(const QString& objectName);

    MainWindow* window_;
    std::vector<Control> controls_;
    QHash<QString, Control*> byName_;
};
