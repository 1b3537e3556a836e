#pragma once

#include <QSlider>

// The slider of every effect parameter.
class CustomSlider : public QSlider {
    Q_OBJECT
public:
    explicit CustomSlider(QWidget* parent = nullptr);
    ~CustomSlider() override;
};
