#pragma once

#include <QObject>

// Swallows wheel events aimed at sliders. main() creates one but installs it
// nowhere, so sliders keep Qt's default wheel handling.
class WheelEventFilter : public QObject {
public:
    using QObject::QObject;
    ~WheelEventFilter() override = default;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
