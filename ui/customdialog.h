#pragma once

#include <QDialog>
#include <QPoint>

class QMouseEvent;
class QPaintEvent;

// The About dialog: frameless, with a grey title bar of its own that it paints
// and by which it can be dragged, and below it the version, the logo, the
// copyright notice, the web link and an OK button.
class CustomDialog : public QDialog {
    Q_OBJECT

public:
    explicit CustomDialog(QWidget* parent = nullptr);
    ~CustomDialog() override;

    // Height of the painted title bar; presses in its rows start a drag.
    static constexpr int kTitleBarHeight = 30;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The press point relative to the frame's top-left corner, screen pixels.
    QPoint dragPosition; // NOLINT(readability-identifier-naming): the dialog's own name
};
