#pragma once

#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

class MainWindow;

// The controls behind the preset keys of both inputs, looked up once, and the
// moving of them to a preset's values. A child of the window, made on first
// use (MainWindow::presetControls()).
class PresetControls : public QObject {
public:
    explicit PresetControls(MainWindow* window);

    // Moves the input's controls to values (one per key index, in key-table
    // order); their handlers send. The handlers' pauses process events, so
    // another load can start inside this one: one of the same input stops
    // this one and the newer wins; one of the other input leaves it running.
    void apply(PanelInput input, const QList<QPair<int, QVariant>>& values, const QString& what);
    // The current values of the input's controls, in key-table order.
    PresetValues current(PanelInput input);
    // The values a new preset stores. LINE IN writes a filter key only when
    // its control exists; MIC IN writes every key.
    PresetValues newPreset(PanelInput input);

private:
    // The controls of the input's keys, one per key in key-table order.
    const QList<QObject*>& controls(PanelInput input);

    MainWindow* window_;
    QList<QObject*> controls_[2];
    // Loads begun so far, per input.
    int loads_[2] = {0, 0};
};
