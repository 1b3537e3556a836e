// The controls behind the preset keys, and moving them to a preset's values.

#include "presets/presetcontrols.h"

#include "app/mainwindow.h"
#include "ui/objectsbyname.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QSlider>

namespace {

// The control that a key stores, found by its object name anywhere in the
// window (objects: the window's objects by name).
QObject* findPresetControl(const QHash<QString, QObject*>& objects, const PresetKey& key) {
    QObject* object = objects.value(key.name);
    switch (key.kind) {
    case PresetValueKind::Integer:
        return qobject_cast<QSlider*>(object);
    case PresetValueKind::Boolean:
        return qobject_cast<QCheckBox*>(object);
    case PresetValueKind::FilterType:
        return qobject_cast<QComboBox*>(object);
    }
    return nullptr;
}

// LINE IN names each filter control it cannot find; MIC IN skips them quietly.
void traceMissingControl(const PresetKey& key, PanelInput input) {
    if (input != PanelInput::LineIn || key.filter == 0)
        return;
    if (key.part == 0)
        qDebug() << "ComboBox comboBox2_F1_" << key.filter << " not found!";
    else if (key.part == 5)
        qDebug() << "CheckBox checkBox2_F1_" << key.filter << " not found!";
    else
        qDebug() << "Slider checkBox2_F1_" << key.filter
                 << QStringLiteral("_%1 not found!").arg(key.part).toUtf8().constData();
}

// Gives one control its value; its handler runs when the value changes.
void setControl(QObject* control, const PresetKey& key, const QVariant& value) {
    switch (key.kind) {
    case PresetValueKind::Integer:
        static_cast<QSlider*>(control)->setValue(value.toInt());
        break;
    case PresetValueKind::Boolean:
        static_cast<QCheckBox*>(control)->setChecked(value.toBool());
        break;
    case PresetValueKind::FilterType:
        // A text that is no item of the box (such as "Default") leaves it as it is.
        static_cast<QComboBox*>(control)->setCurrentText(value.toString());
        break;
    }
}

QVariant controlValue(QObject* control, const PresetKey& key) {
    switch (key.kind) {
    case PresetValueKind::Integer:
        return static_cast<QSlider*>(control)->value();
    case PresetValueKind::Boolean:
        return static_cast<QCheckBox*>(control)->isChecked();
    case PresetValueKind::FilterType:
        return static_cast<QComboBox*>(control)->currentText();
    }
    return QVariant();
}

} // namespace

PresetControls& MainWindow::presetControls() {
    if (!presetControls_)
        presetControls_ = new PresetControls(this);
    return *presetControls_;
}

PresetControls::PresetControls(MainWindow* window) : QObject(window), window_(window) {}

// A search of the window's objects costs more than a whole load's other work,
// so the keys are looked up once, in one walk of the window.
const QList<QObject*>& PresetControls::controls(PanelInput input) {
    QList<QObject*>& controls = controls_[input == PanelInput::LineIn ? 0 : 1];
    if (controls.isEmpty()) {
        const QHash<QString, QObject*> objects = objectsByName(window_);
        for (const PresetKey& key : presetKeys(input))
            controls.append(findPresetControl(objects, key));
    }
    return controls;
}

// Moves the controls of the input to values (one per key, in key-table order).
// The controls' handlers send, and their pauses process events, so another
// load can start inside this one: one of the same input stops this one and
// the newer wins; one of the other input leaves this one running.
void PresetControls::apply(PanelInput input, const QList<QPair<int, QVariant>>& values,
                           const QString& what) {
    int& counter = loads_[input == PanelInput::LineIn ? 0 : 1];
    const int generation = ++counter;
    const QList<PresetKey>& keys = presetKeys(input);
    const QList<QObject*>& controls = this->controls(input);
    for (const auto& [index, value] : values) {
        const PresetKey& key = keys.at(index);
        QObject* control = controls.at(index);
        if (!control) {
            traceMissingControl(key, input);
            continue;
        }
        setControl(control, key, value);
        if (counter != generation) {
            qDebug() << "Preset load overtaken by a newer one:" << what;
            return;
        }
    }
}

// The current values of the input's controls, in key-table order.
PresetValues PresetControls::current(PanelInput input) {
    PresetValues values;
    const QList<PresetKey>& keys = presetKeys(input);
    const QList<QObject*>& controls = this->controls(input);
    for (int i = 0; i < keys.size(); ++i) {
        const PresetKey& key = keys.at(i);
        QObject* control = controls.at(i);
        if (!control) {
            traceMissingControl(key, input);
            continue;
        }
        values.append({key.name, controlValue(control, key)});
    }
    return values;
}

// The values a new preset stores. LINE IN writes a filter key only when its
// control exists; MIC IN writes every key.
PresetValues PresetControls::newPreset(PanelInput input) {
    PresetValues values;
    const QList<PresetKey>& keys = presetKeys(input);
    const QList<QObject*>& controls = this->controls(input);
    for (int i = 0; i < keys.size(); ++i) {
        const PresetKey& key = keys.at(i);
        if (input == PanelInput::LineIn && key.filter != 0 && !controls.at(i)) {
            traceMissingControl(key, input);
            continue;
        }
        values.append({key.name, key.newValue});
    }
    return values;
}
