#include "ui/resizablelabel.h"

#include <QFont>
#include <QResizeEvent>

ResizableLabel::ResizableLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {
    setAlignment(Qt::AlignCenter);
}

ResizableLabel::ResizableLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent, Qt::WindowFlags()) {
    setAlignment(Qt::AlignCenter);
}

ResizableLabel::~ResizableLabel() = default;

void ResizableLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    adjustFontSize();
}

void ResizableLabel::adjustFontSize() {
    QFont f = font();
    // A size of 0 or less is refused by QFont, which keeps the previous size.
    f.setPointSize(qMin(width() / 7, height() / 2));
    setFont(f);
}
