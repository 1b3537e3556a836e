/*
 * Builds a small fixed-content dialog in its constructor and does by hand the work of the system
 * title bar it switches off. The painting and both mouse handlers share kTitleBarHeight, so the
 * strip that is drawn is also the strip that reacts to the mouse. A left press there stores an
 * offset in dragPosition, and later moves subtract it from the cursor position to place the
 * window.
 */
#include "ui/customdialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kLabelStyle = "QLabel { font-family: 'Calibri'; font-size: 12pt; }";

// The notice and the link are the project's own; example.com is reserved for
// documentation and belongs to nobody.
const char* const kCopyrightNotice =
    "Copyright &copy; 2026 The ORV Tool developers.<br>All rights reserved.";
const char* const kWebLink =
    "<a href=\"https://www.example.com/orv-tool\">www.example.com/orv-tool</a>";

// The parent owns the label and deletes it, so callers keep no pointer for clean-up.
QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

CustomDialog::CustomDialog(QWidget* parent) : QDialog(parent), dragPosition(0, 0) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    // This sheet reaches the child widgets too. Labels given kLabelStyle override its 12px with
    // 12pt but still take their black text from here.
    setStyleSheet("QDialog { background-color: white; border: 1px solid gray; }"
                  "QLabel { color: black; font-size: 12px; }"
                  "QPushButton { background-color: white; border: 1px solid gray; padding: 5px; }");

    // Created without a parent; setLayout at the end hands it to the dialog. Its top margin of 40
    // is independent of kTitleBarHeight, so a bar taller than 40 would cover the first row.
    auto* layout = new QVBoxLayout;
    // The top margin keeps the rows below the painted title bar.
    layout->setContentsMargins(10, 40, 10, 10);

    QLabel* version = centredLabel(this);
    version->setText("Version: 1.0.0");
    version->setStyleSheet(kLabelStyle);
    layout->addWidget(version);

    QLabel* logo = centredLabel(this);
    const QPixmap picture(":/image/label.png");
    // If the picture can't be loaded, the label stays empty. Otherwise it is fitted inside 100 by
    // 50: a 400 by 100 picture becomes 100 by 25.
    if (!picture.isNull())
        logo->setPixmap(picture.scaled(100, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(logo);

    QLabel* notice = centredLabel(this);
    notice->setTextFormat(Qt::RichText);
    notice->setText(kCopyrightNotice);
    notice->setStyleSheet(kLabelStyle);
    layout->addWidget(notice);

    QLabel* link = centredLabel(this);
    link->setTextFormat(Qt::RichText);
    link->setText(kWebLink);
    link->setStyleSheet(kLabelStyle);
    // A click opens the address in the desktop's web browser.
    link->setOpenExternalLinks(true);
    layout->addWidget(link);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setMinimumSize(40, 15);
    ok->setStyleSheet("QPushButton {background-color: white;border: 1px solid gray;"
                      "border-radius: 5px;padding: 5px 20px;font-family: Calibri;"
                      "font-size: 14px;}QPushButton:hover {background-color: lightgray;}");
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    setLayout(layout);
}

CustomDialog::~CustomDialog() = default;

void CustomDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().toPoint().y() < kTitleBarHeight) {
        // With the frame at (200, 100), a press at (250, 110) stores (50, 10); moving the cursor
        // to (300, 150) then puts the frame at (250, 140).
        dragPosition = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    }
}

void CustomDialog::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && event->position().toPoint().y() < kTitleBarHeight) {
        move(event->globalPosition().toPoint() - dragPosition);
        event->accept();
    }
}

void CustomDialog::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);

    QLinearGradient gradient(0, 0, 0, kTitleBarHeight);
    gradient.setColorAt(0, Qt::lightGray);
    gradient.setColorAt(1, QColor(240, 240, 240));
    // Filled before the border and title, which would otherwise be painted over.
    painter.fillRect(0, 0, width(), kTitleBarHeight, gradient);

    painter.setPen(Qt::gray);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 2);
    // The last visible column is width() - 1, for example 299 in a dialog 300 wide.
    painter.drawLine(width() - 1, 0, width() - 1, height() - 2);

    painter.setFont(QFont("Calibri", 12));
    painter.setPen(Qt::black);
    painter.drawText(QRect(5, 5, width(), kTitleBarHeight), Qt::AlignLeft, "About ORV Tool");
}
