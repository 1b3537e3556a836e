// Connecting the device: the output port picked in the menu, the input port
// paired with it, the read request that follows, and the watch on the output.

#include "app/mainwindow.h"

#include "device/configurationreadback.h"
#include "device/midicontroller.h"
#include "device/portlabel.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {

// True when the destination at this index now carries another label than the
// one picked: the menu is older than the ports (another unit was replugged
// since the last rebuild and the units changed places), and opening the
// index would reach that other unit.
bool indexNowLabelledOtherwise(const QString& label, int index) {
    const QMap<QString, QString> ports = QMidiOut::devices();
    const QString key = QString::number(index);
    const auto it = ports.constFind(key);
    return it != ports.constEnd() && portLabel(it.value(), key) != label;
}

} // namespace

void MainWindow::handleMidiOutDevice(QString label) {
    if (midiOut->connected && label == currentOutDevice) {
        disconnectMidiOutDevice(label);
        return;
    }
    if (outDeviceIndex.contains(label)) {
        if (!indexNowLabelledOtherwise(label, outDeviceIndex.value(label))) {
            connectMidiOutDevice(label);
            return;
        }
        // Show the ports as they are now; the label picked is not among them.
        update_outlist();
    }
    qDebug() << "MIDI Out device not found:" << label;
}

void MainWindow::connectMidiOutDevice(QString label) {
    outPortIndex = outDeviceIndex.value(label, 0);
    if (midiOut->connected)
        midiOut->disconnect();
    if (!midiOut->connect(outPortIndex)) {
        displayConnectionError(QStringLiteral("MIDI Out"), label);
        return;
    }
    qDebug() << "Successfully connected MIDI Out device:" << label;
    currentOutDevice = label;
    setActionCheckedState(ui->menuMIDI_Out, label, true);
    // The device check stops itself when it closes the ports; every new
    // connection needs it running again, or the next unplug goes unseen.
    startCheckingDevices();

    resetPresetComboBox();

    const QString inLabel = getCorrespondingInDevice(label);
    if (connectCorrespondingInDevice(inLabel))
        readBack().request();
}

void MainWindow::disconnectMidiOutDevice(QString label) {
    midiOut->disconnect();
    qDebug() << "Disconnected MIDI Out device:" << label;
    setActionCheckedState(ui->menuMIDI_Out, label, false);
    QMessageBox::information(nullptr, tr("MIDI Disconnected"),
                             tr("The MIDI connection has been disconnected."), QMessageBox::Ok);

    const QString inLabel = getCorrespondingInDevice(label);
    if (inDeviceIndex.contains(inLabel) && midiIn->connected && currentInDevice == inLabel) {
        midiIn->disconnect();
        qDebug() << "Disconnected corresponding MIDI In device:" << inLabel;
    }
}

QString MainWindow::getCorrespondingInDevice(QString label) {
    QString result = label;
    result.replace(QStringLiteral("MIDIOUT"), QStringLiteral("MIDIIN"));
    const qsizetype open = result.lastIndexOf(QLatin1Char('['));
    const qsizetype close = result.lastIndexOf(QLatin1Char(']'));
    if (open >= 0 && close > open) {
        const qsizetype start = open + 1;
        const qsizetype length = close - start;
        bool ok = false;
        const int number = result.mid(start, length).toInt(&ok, 10);
        // In 64 bits: the smallest int minus one must not wrap around.
        if (ok)
            result.replace(start, length, QString::number(static_cast<qint64>(number) - 1));
    }
    return result;
}

bool MainWindow::connectCorrespondingInDevice(QString inLabel) {
    qDebug() << "inDeviceName" << inLabel;
    // The pairing must decide on the sources as they are now, or it opens no
    // input where the unit has one, or another unit's source.
    if (portsListedOtherwise(QMidiIn::devices(), inDevices))
        update_inlist();
    // The device's input answers at the output's index only when the paired
    // label names no listed input; that is how the usual device is reached.
    if (inDeviceIndex.contains(inLabel)) {
        qDebug() << "Corresponding MIDI In device not found:" << inLabel;
        return false;
    }
    if (midiIn->connected)
        midiIn->disconnect();
    if (midiIn->connect(outPortIndex)) {
        qDebug() << "Automatically connected corresponding MIDI In device:" << inLabel;
        currentInDevice = inLabel;
        return true;
    }
    qDebug() << "Failed to automatically connect corresponding MIDI In device:" << inLabel;
    displayConnectionError(QStringLiteral("MIDI In"), inLabel);
    return false;
}

void MainWindow::displayConnectionError(const QString& kind, const QString& name) {
    QMessageBox::warning(this, tr("MIDI Connection Error"),
                         tr("Failed to connect %1 device: %2").arg(kind, name), QMessageBox::Ok);
}

void MainWindow::checkDevices() {
    const QMap<QString, QString> ports = QMidiOut::devices();
    // A label that is listed again after a quick replug, or that another unit
    // of the same name now carries, is no proof: the open ports must still
    // reach endpoints that exist.
    const bool endpointsListed =
        midiOut->endpointListed() && (!midiIn->connected || midiIn->endpointListed());
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it)
        if (portLabel(it.value(), it.key()) == currentOutDevice && endpointsListed)
            return;
    if (!midiOut->connected)
        return;

    qDebug() << "MIDI Out device disconnected.";
    midiOut->disconnect();
    midiIn->disconnect();
    currentOutDevice.clear();
    // A dump cut off by the unplug will never end: sending must not stay off.
    start_read_flag = false;
    sendEnabled = 1;
    readBack().stop();
    deviceCheckTimer->stop();
    qDebug() << "All devices disconnected, stopping device check timer.";
}

void MainWindow::handleMidiInDevice(QString label) {
    qDebug() << "deviceName:" << label;
    if (midiIn->connected && label == currentInDevice) {
        midiIn->disconnect();
        qDebug() << "Disconnected MIDI In device:" << label;
        return;
    }
    if (inDeviceIndex.contains(label)) {
        if (midiIn->connected)
            midiIn->disconnect();
        if (midiIn->connect(inDeviceIndex.value(label))) {
            qDebug() << "Successfully connected MIDI In device:" << label;
            currentInDevice = label;
        } else {
            displayConnectionError(QStringLiteral("MIDI In"), label);
        }
        return;
    }
    qDebug() << "MIDI In device not found:" << label;
}

void MainWindow::connectMidiDevice(QString name, bool isOutput) {
    if (isOutput)
        handleMidiOutDevice(name);
    else
        handleMidiInDevice(name);
}

void MainWindow::resetPresetComboBox() {
    // "Current_Preset" stands for the controls as they are and loads nothing.
    if (currentPage == 1)
        ui->preset_comboBox_line->setCurrentIndex(0);
    else
        ui->preset_comboBox_line2->setCurrentIndex(0);
}

void MainWindow::startCheckingDevices() {
    deviceCheckTimer->start(1000);
}
