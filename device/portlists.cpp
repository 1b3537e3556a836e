// The window's lists of MIDI ports and the "MIDI Devices" menu.

#include "app/mainwindow.h"

#include "device/portlabel.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QScopeGuard>

namespace {

// The system's built-in synthesiser is no device to configure: it keeps its
// place in the maps but gets no menu entry.
const QString kSynthesiserName = QStringLiteral("Microsoft GS Wavetable Synth");

// Runs an entry's handler with the entry held. A rebuild can run inside the
// handler (the list timer fires during a send's pause or while a modal box
// is open), and the entry's triggered signal is still being emitted then, by
// the entry and after it by the menu bar: the rebuild only marks a held
// entry, which goes once its last running handler has returned.
template <typename Handler> void runHeld(MainWindow& window, QAction* entry, Handler handler) {
    window.runningEntries.append(entry);
    const auto release = qScopeGuard([&window, entry] {
        window.runningEntries.removeOne(entry);
        if (!window.runningEntries.contains(entry) && window.heldEntries.removeOne(entry))
            entry->deleteLater();
    });
    handler();
}

// Frees the entries of an earlier scan, each when control is back in the
// event loop; an entry whose handler is running is held instead (runHeld).
void discardActions(MainWindow& window, const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (!window.runningEntries.contains(action))
            action->deleteLater();
        else if (!window.heldEntries.contains(action))
            window.heldEntries.append(action);
    }
}

} // namespace

void MainWindow::update_outlist() {
    const QMap<QString, QString> ports = QMidiOut::devices();

    outDeviceIndex.clear();
    outDeviceNames.clear();
    const QList<QAction*> previous = ui->menuMIDI_Out->actions();
    ui->menuMIDI_Out->clear();
    discardActions(*this, previous);
    outDevices.clear();

    bool entryAdded = false;
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
        const QString& key = it.key();
        const QString& name = it.value();
        const QString label = portLabel(name, key);
        qDebug() << "device" << label;
        outDevices[key] = label;
        if (outDeviceNames.contains(label))
            continue;
        outDeviceNames.append(label);
        if (name != kSynthesiserName) {
            auto* action = new QAction(label, this);
            connect(action, &QAction::triggered, this, [this, action, label]() {
                runHeld(*this, action, [this, &label] { handleMidiOutDevice(label); });
            });
            ui->menuMIDI_Out->addAction(action);
            entryAdded = true;
        }
        outDeviceIndex[label] = key.toInt();
    }

    if (!entryAdded) {
        auto* none = new QAction(QStringLiteral("none"), this);
        none->setEnabled(false);
        ui->menuMIDI_Out->addAction(none);
    }
}

void MainWindow::update_inlist() {
    const QMap<QString, QString> ports = QMidiIn::devices();
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it)
        qDebug() << it.key() << ":::: " << it.value();

    inDeviceIndex.clear();
    inDeviceNames.clear();
    inDevices.clear();
    discardActions(*this, inputActions);
    inputActions.clear();

    if (ports.isEmpty()) {
        auto* none = new QAction(QStringLiteral("none"), this);
        none->setEnabled(false);
        inputActions.append(none);
        return;
    }

    // Inputs are offered to nobody: their actions exist for pairing only and
    // sit in no menu.
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
        const QString label = portLabel(it.value(), it.key());
        inDevices[it.key()] = label;
        if (inDeviceNames.contains(label))
            continue;
        inDeviceNames.append(label);
        auto* action = new QAction(label, this);
        connect(action, &QAction::triggered, this, [this, action, label]() {
            runHeld(*this, action, [this, &label] { handleMidiInDevice(label); });
        });
        inputActions.append(action);
        inDeviceIndex[label] = it.key().toInt();
    }
}

void MainWindow::update_list() {
    const bool outChanged = portsListedOtherwise(QMidiOut::devices(), outDevices);
    // The inputs as the outputs: the pairing decides on their labels.
    const bool inChanged = portsListedOtherwise(QMidiIn::devices(), inDevices);
    if (outChanged)
        update_outlist();
    if (inChanged)
        update_inlist();
    if (outChanged || inChanged)
        qDebug() << "MIDI lists updated";
}

void MainWindow::update_device_list() {
    update_outlist();
}

void MainWindow::onDeviceChanged() {
    update_outlist();
    update_inlist();
}

void MainWindow::setActionCheckedState(QMenu* menu, const QString& label, bool checked) {
    qDebug() << "deviceName11 ::" << label;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        qDebug() << "deviceName11action->text() ::" << action->text()
                 << (checked ? "true" : "false");
        if (action->text() == label) {
            qDebug() << "deviceName11bingo";
            action->setCheckable(true);
            action->setChecked(checked);
        } else {
            qDebug() << "deviceName11 other entry";
            action->setChecked(false);
            action->setCheckable(false);
        }
    }
}

bool MainWindow::shouldActionBeChecked(QAction*) {
    return midiOut->connected;
}

void MainWindow::checkActionState11() {
    const QList<QAction*> actions = ui->menuMIDI_Out->actions();
    for (QAction* action : actions)
        if (action->isCheckable())
            action->setChecked(midiOut->connected);
}
