/*
 * A combo box that installs itself as its own event filter, so wheel events are swallowed before
 * QComboBox's own handlers see them.
 */
#include "ui/comboboxnowheel.h"

#include <QEvent>
#include <QFont>

comboboxnowheel::comboboxnowheel(QWidget* parent) : QComboBox(parent) {
    installEventFilter(this);
    setFont(QFont("Calibri", 9));
}

comboboxnowheel::~comboboxnowheel() = default;

bool comboboxnowheel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Wheel)
        return true;
    return QObject::eventFilter(watched, event);
}
