// Reading the device's configuration dump back into the controls.

#include "app/mainwindow.h"

#include "controlmodel/readbacktable.h"
#include "controlmodel/valuemaps.h"
#include "device/configurationreadback.h"
#include "device/midicontroller.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "protocol/deviceprotocol.h"
#include "ui/objectsbyname.h"
#include "ui_mainwindow.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {

using DeviceProtocol::kEffectStatus;
using DeviceProtocol::kEqualiserStatus;
using DeviceProtocol::kFactoryController;
using DeviceProtocol::kReadController;
using DeviceProtocol::kSaveController;
constexpr int kHighestFilterType = kFilterTypeCount - 1;
static_assert(kHighestFilterType == 8, "the trace of a type out of range names 0-8");

QString hex(int byte) {
    return QString::number(byte, 16).toUpper();
}

bool isParameterStatus(int status) {
    return status == kEffectStatus || status == kEqualiserStatus;
}

// The read-back table's rows with the window's controls in their place.
QMap<int, QWidget*> controlsByKey(const QObject* root) {
    QMap<int, QWidget*> controls;
    // One walk over the tree instead of a search per control.
    const QHash<QString, QObject*> objects = objectsByName(root);
    const QHash<int, const ControlRow*>& rows = readBackTable();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        auto* control = qobject_cast<QWidget*>(objects.value(it.value()->objectName));
        if (!control) {
            qWarning() << "Read-back: no parameter or no control for" << it.value()->objectName
                       << it.value()->parameter;
            continue;
        }
        controls.insert(it.key(), control);
    }
    return controls;
}

} // namespace

// Splits what arrived into messages and runs each through the read flag before the controls, so a
// start marker takes effect for the messages behind it in the same array. Seven bytes give
// messages at offsets 0 and 3; the seventh byte is dropped, not kept for the next call.
void MainWindow::onMidiMessageReceived(const QByteArray& message) {
    // Whole three-byte messages only; a trailing partial one is no message.
    for (qsizetype offset = 0; offset + 3 <= message.size(); offset += 3) {
        // The cast matters where char is signed: 0x90 would otherwise become -112 and match no
        // status.
        const int status = static_cast<unsigned char>(message[offset]);
        const int controller = static_cast<unsigned char>(message[offset + 1]);
        const int value = static_cast<unsigned char>(message[offset + 2]);
        qDebug() << "controller: " << hex(status);
        qDebug() << "value: " << hex(controller);
        qDebug() << "data: " << hex(value);

        // Remembered before updateUI_readflag can clear the flag, so the timer is stopped by the
        // message that ends a dump and not by ordinary traffic.
        const bool wasReading = start_read_flag;
        updateUI_readflag(status, controller, value);
        qDebug() << "start_read_flag:" << (start_read_flag ? "true" : "false");

        if (start_read_flag) {
            // Every message of the dump keeps the read-back alive.
            if (isParameterStatus(status))
                readBack().keepAlive();
            // The two ranges do not overlap, so at most one of these calls applies the message.
            updateUI_mic(status, controller, value);
            updateUI_line(status, controller, value);
        } else if (wasReading) {
            readBack().stop();
        }
    }
}

void MainWindow::updateUI_readflag(int status, int controller, int value) {
    if (status != kEffectStatus || controller != kReadController)
        return;
    // Zero opens a dump and any other value closes it. While sendEnabled is 0, MidiController
    // builds no message for callers that pass it on.
    if (value == 0) {
        start_read_flag = true;
        sendEnabled = 0;
        // Also a dump the panel did not ask for must end some time.
        readBack().keepAlive();
    } else {
        start_read_flag = false;
        sendEnabled = 1;
        qDebug() << "duqujieshula";
    }
}

void MainWindow::updateUI_line(int status, int controller, int value) {
    if (DeviceProtocol::kLineIn.contains(status, controller))
        readBack().apply(status, controller, value);
}

void MainWindow::updateUI_mic(int status, int controller, int value) {
    if (DeviceProtocol::kMicIn.contains(status, controller))
        readBack().apply(status, controller, value);
}

void MainWindow::updateUI_saveflag(int status, int controller, int value) {
    if (status == kEffectStatus && controller == kSaveController && value != 0)
        QMessageBox::information(this, tr("Save Config"), tr("Product is configured successfully!"),
                                 QMessageBox::Ok);
}

void MainWindow::updateUI_factory(int status, int controller, int value) {
    if (status == kEffectStatus && controller == kFactoryController && value != 0)
        QMessageBox::information(this, tr("Factory Reset"), tr("Factory Reset successfully!"),
                                 QMessageBox::Ok);
}

ConfigurationReadBack& MainWindow::readBack() {
    if (!readBack_)
        readBack_ = new ConfigurationReadBack(this);
    return *readBack_;
}

ConfigurationReadBack::ConfigurationReadBack(MainWindow* window)
    : QObject(window), window_(window) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ConfigurationReadBack::timedOut);
}

// The flag is set before the request goes out, so parameters are accepted even ahead of a start
// marker.
void ConfigurationReadBack::request() {
    window_->start_read_flag = true;
    // A dump that once began and never ended must not keep the request itself
    // from going out.
    window_->sendEnabled = 1;
    // Armed before the send, whose pause handles events: the dump could end in there, and arming
    // afterwards would leave the timer running with nothing to watch.
    keepAlive();
    window_->midiController->sendControlChange(window_->sendEnabled, QStringLiteral("读取配置"),
                                               DeviceProtocol::kEffectChannel, 0);
}

// Restarts the full interval, so kTimeoutMs limits the silence between messages, not the length of
// the dump.
void ConfigurationReadBack::keepAlive() {
    timer_.start(kTimeoutMs);
}

void ConfigurationReadBack::stop() {
    timer_.stop();
}

void ConfigurationReadBack::apply(int status, int controller, int value) {
    if (!controlsBuilt_) {
        controls_ = controlsByKey(window_);
        controlsBuilt_ = true;
    }
    QWidget* control = controls_.value(readBackKey(status, controller), nullptr);
    if (!control)
        return;

    // The handlers run from the change signals, exactly as for the user's
    // change; start_read_flag keeps them from sending.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(value != 0);
    } else if (auto* types = qobject_cast<QComboBox*>(control)) {
        // A code the type boxes do not list would leave the box empty, a
        // state no user can produce; keep the current type instead.
        if (value < 0 || value > kHighestFilterType) {
            qDebug() << "Ignoring filter type out of range 0-8:" << types->objectName() << value;
            return;
        }
        types->setCurrentIndex(value);
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        slider->setValue(value);
    }
}

void ConfigurationReadBack::timedOut() {
    timer_.stop();
    // Neither reading nor blocked: there is no state to restore.
    if (!window_->start_read_flag && window_->sendEnabled == 1)
        return;
    // From here parameters arriving late are ignored until a new start marker or request.
    window_->start_read_flag = false;
    window_->sendEnabled = 1;
    qDebug() << "Configuration read-back timed out: no dump from the device for" << kTimeoutMs
             << "ms";
}
