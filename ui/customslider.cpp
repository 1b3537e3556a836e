/*
 * A horizontal slider that asks for the keyboard focus on every value change, so the arrow keys go
 * on adjusting the control last changed.
 */
#include "ui/customslider.h"

#include <QKeyEvent>

CustomSlider::CustomSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setMinimum(0);
    setMaximum(100);
    // Set before the connection below, so the starting value does not claim the focus.
    setValue(50);
    connect(this, &QAbstractSlider::valueChanged, this, &CustomSlider::onValueChanged);
}

CustomSlider::~CustomSlider() = default;

void CustomSlider::onValueChanged(int) {
    setFocus(Qt::OtherFocusReason);
}

void CustomSlider::keyPressEvent(QKeyEvent* event) {
    // Always one step, whatever the single step; the slider clamps to its range.
    switch (event->key()) {
    case Qt::Key_Up:
        setValue(value() + 1);
        break;
    case Qt::Key_Down:
        setValue(value() - 1);
        break;
    default:
        QAbstractSlider::keyPressEvent(event);
        break;
    }
}
