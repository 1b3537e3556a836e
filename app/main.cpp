/*
 * Builds QApplication first, since widgets need it, shows the window and runs the event loop.
 */
#include "app/mainwindow.h"
#include "app/wheeleventfilter.h"
#include "midi/qmidiout.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    WheelEventFilter wheelFilter;
    MainWindow window;
    window.show();
    QMidiOut::devices();
    return app.exec();
}
