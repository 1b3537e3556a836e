#pragma once

#include <QLabel>

class QResizeEvent;

// A centred label whose font follows its size.
class ResizableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ResizableLabel(QWidget* parent = nullptr);
    explicit ResizableLabel(const QString& text, QWidget* parent = nullptr);
    ~ResizableLabel() override;

    void adjustFontSize();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
