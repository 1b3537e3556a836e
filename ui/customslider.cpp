#include "ui/customslider.h"

CustomSlider::CustomSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setMinimum(0);
    setMaximum(100);
    setValue(50);
}

CustomSlider::~CustomSlider() = default;
