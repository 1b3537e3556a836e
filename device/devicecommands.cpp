// The commands that act on the device as a whole: Read and Set on either
// page, and File > Factory Reset.

#include "app/mainwindow.h"

#include "device/configurationreadback.h"
#include "device/midicontroller.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"

#include <QDebug>
#include <QMessageBox>

namespace {

// Only Yes gives true; dismissing the question counts as No. The dialog is modal and runs its own
// event loop, so state read before the call may have changed when it returns.
bool askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void readConfiguration(MainWindow* window) {
    if (!askYesNo(window, MainWindow::tr("Read Configuration"),
                  MainWindow::tr("Do you want to read the configuration?")))
        return;
    // Tested after the question, since a port may have closed while it was open. Both directions
    // are needed: one carries the request, the other brings the dump back.
    if (window->midiOut->connected && window->midiIn->connected) {
        window->readBack().request();
        return;
    }
    QMessageBox::warning(window, MainWindow::tr("Connection Error"),
                         MainWindow::tr("No MIDI device is currently connected."));
}

void saveConfiguration(MainWindow* window) {
    if (!askYesNo(window, MainWindow::tr("Save Configuration"),
                  MainWindow::tr("Do you want to save the configuration?")))
        return;
    // Saving asks for both ports as well, although the command itself only goes out.
    if (window->midiOut->connected && window->midiIn->connected) {
        qDebug() << "::::::::::::";
        // The parameter is given by name as in EffectControls::send(), here with 15 as the channel
        // and 0 as the value.
        window->midiController->sendControlChange(window->sendEnabled, QStringLiteral("保存设置"),
                                                  15, 0);
        return;
    }
    QMessageBox::warning(window, MainWindow::tr("Connection Error"),
                         MainWindow::tr("No MIDI device is currently connected."));
}

} // namespace

// The read buttons of both pages share one routine, so question, test and warning stay the same.
void MainWindow::on_pushButton_read_6_clicked() {
    readConfiguration(this);
}
void MainWindow::on_pushButton_read_clicked() {
    readConfiguration(this);
}
void MainWindow::on_pushButton_set_6_clicked() {
    saveConfiguration(this);
}
void MainWindow::on_pushButton_set_clicked() {
    saveConfiguration(this);
}

void MainWindow::on_actionFactory_triggered() {
    if (!askYesNo(this, QStringLiteral("Factory Reset"),
                  QStringLiteral("Reset to factory settings?")))
        return;
    // No connection test: with no port open the send only leaves a trace.
    midiController->sendControlChange(sendEnabled, QStringLiteral("恢复出厂设置"), 15, 0);
}
