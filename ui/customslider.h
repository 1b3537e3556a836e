#pragma once

#include <QSlider>

class QKeyEvent;

// The slider of every effect parameter: starts at 0..100, value 50, takes the
// keyboard focus whenever its value changes, and steps by exactly 1 on Up/Down.
class CustomSlider : public QSlider {
    Q_OBJECT
public:
    explicit CustomSlider(QWidget* parent = nullptr);
    ~CustomSlider() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onValueChanged(int value);
};
