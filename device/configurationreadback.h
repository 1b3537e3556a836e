#pragma once

#include <QMap>
#include <QObject>
#include <QTimer>

class MainWindow;
class QWidget;

// The window's side of reading the device's configuration back: the read
// request, the time-out that gives up on a dump the device never ends, and the
// table from a received parameter to its control. A child of the window, made
// on first use (MainWindow::readBack()).
class ConfigurationReadBack : public QObject {
public:
    // A read-back that hears nothing from the device for this long gives up,
    // so a dump that never ends cannot leave the panel mute.
    static constexpr int kTimeoutMs = 3000;

    explicit ConfigurationReadBack(MainWindow* window);

    // Sends the read command with sending switched on, and starts waiting.
    void request();
    // (Re)starts the time-out: a dump began, or one of its messages arrived.
    void keepAlive();
    // Stops waiting: the dump ended, or the device is gone.
    void stop();
    // Sets the control of one received parameter; its handler runs but sends
    // nothing while the dump lasts.
    void apply(int status, int controller, int value);

    // The time-out's end: gives up waiting and switches sending back on, with
    // one trace line, unless there is nothing to recover from.
    void timedOut();

    QTimer& timer() { return timer_; }

private:
    MainWindow* window_;
    QTimer timer_;
    // (status << 8 | controller) of every device parameter -> its control.
    QMap<int, QWidget*> controls_;
    bool controlsBuilt_ = false;
};
