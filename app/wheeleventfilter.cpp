/*
 * Returns true to stop wheel events on sliders and passes the rest on.
 */
#include "app/wheeleventfilter.h"

#include <QEvent>
#include <QSlider>

bool WheelEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && qobject_cast<QSlider*>(watched))
        return true;
    return QObject::eventFilter(watched, event);
}
