/*
 * Paints coloured tabs beside two of four group boxes and passes presses next to one of them on to
 * it. setLineGroupBox supplies the boxes and setcurrectpage picks the pair for paintEvent: on page
 * 1 mic2GroupBox is grey and line2GroupBox orange, otherwise lineGroupBox is grey and micGroupBox
 * orange. These setters only store values, so a caller has to call update() to make a change
 * visible. Box positions are read in the coordinates of the box's parent, so a box has to be a
 * direct child of this widget for its tabs to land beside it.
 */
#include "ui/scrollareawidgetcontents.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointingDevice>

namespace {

const QColor kGrey(210, 210, 210);
const QColor kOrange(255, 165, 0);

// The tab against the box's left edge, its two outer corners rounded.
QPainterPath leftTab(qreal x, qreal y, qreal h) {
    // Angles run counter-clockwise from three o'clock, and arcTo first draws a straight line to
    // the arc's start. With x = 100, y = 50 and h = 60 the path runs down the inner edge from (99,
    // 51) to (99, 109), along the bottom to (86, 109), round to (76, 99), up to (76, 61), round to
    // (86, 51), and closes along the top.
    QPainterPath path;
    path.moveTo(x - 1, y + 1);
    path.lineTo(x - 1, y + h - 1);
    path.arcTo(QRectF(x - 24, y + h - 21, 20, 20), 270, -90);
    path.lineTo(x - 24, y + 21);
    path.arcTo(QRectF(x - 24, y + 1, 20, 20), 180, -90);
    path.closeSubpath();
    return path;
}

// Its mirror against the right edge.
QPainterPath rightTab(qreal x, qreal y, qreal w, qreal h) {
    QPainterPath path;
    path.moveTo(x + w, y);
    path.lineTo(x + w, y + 1);
    // Here the corners are taken from the top down. With x = 100 and w = 200 the tab spans 300 to
    // 323, and this arc turns from (313, y + 1) to (323, y + 11).
    path.arcTo(QRectF(x + w + 3, y + 1, 20, 20), 90, -90);
    path.lineTo(x + w + 23, y + h - 21);
    path.arcTo(QRectF(x + w + 3, y + h - 21, 20, 20), 0, -90);
    path.lineTo(x + w, y + h - 1);
    path.closeSubpath();
    return path;
}

void paintTabs(QPainter& painter, QGroupBox* box, const QColor& colour) {
    const QPoint topLeft = box->mapToParent(QPoint(0, 0));
    const qreal x = topLeft.x(), y = topLeft.y();
    const qreal w = box->width(), h = box->height();
    const QBrush brush(colour, Qt::SolidPattern);
    // fillPath uses only the brush, while drawPath strokes the outline with the painter's current
    // pen, so callers have to set the pen first.
    for (const QPainterPath& path : {leftTab(x, y, h), rightTab(x, y, w, h)}) {
        painter.fillPath(path, brush);
        painter.drawPath(path);
    }
}

} // namespace

ScrollAreaWidgetContents::ScrollAreaWidgetContents(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()) {}

ScrollAreaWidgetContents::~ScrollAreaWidgetContents() = default;

void ScrollAreaWidgetContents::setLineGroupBox(QGroupBox* lineBox, QGroupBox* micBox,
                                               QGroupBox* line2Box, QGroupBox* mic2Box) {
    lineGroupBox = lineBox;
    micGroupBox = micBox;
    line2GroupBox = line2Box;
    mic2GroupBox = mic2Box;
}

void ScrollAreaWidgetContents::setcurrectpage(int page) {
    currentPage = page;
}

void ScrollAreaWidgetContents::setDrawFrame(bool first, bool second) {
    drawFrame1 = first;
    drawFrame2 = second;
}

bool ScrollAreaWidgetContents::getDrawFrame(int index) const {
    // An index other than 1 reads the second flag.
    return index == 1 ? drawFrame1 : drawFrame2;
}

void ScrollAreaWidgetContents::drawmap() {
    if (!micGroupBox) {
        qWarning() << "groupBox is null!";
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::red);
    pen.setStyle(Qt::DashLine);
    pen.setDashPattern({30, 5});
    painter.setPen(pen);
    const QPoint topLeft = micGroupBox->mapToParent(QPoint(0, 0));
    painter.drawRoundedRect(QRect(topLeft.x() - 10, topLeft.y() - 10, micGroupBox->width() + 20,
                                  micGroupBox->height() + 20),
                            10, 10, Qt::AbsoluteSize);
}

void ScrollAreaWidgetContents::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    QPen pen(kGrey);
    painter.setPen(pen);
    if (currentPage == 1) {
        // The selected box's tabs are painted second, so orange stays on top wherever the two
        // pairs overlap.
        drawGroupBoxTabs(painter, mic2GroupBox, pen);
        drawSelectedGroupBoxTabs(painter, line2GroupBox);
    } else {
        drawGroupBoxTabs(painter, lineGroupBox, pen);
        drawSelectedGroupBoxTabs(painter, micGroupBox);
    }
}

void ScrollAreaWidgetContents::drawGroupBoxTabs(QPainter& painter, QGroupBox* box, QPen& pen) {
    if (!box) {
        qWarning() << "groupBox is null!";
        return;
    }
    // The pen belongs to the caller, so the new width remains set in it after the return.
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintTabs(painter, box, kGrey);
}

void ScrollAreaWidgetContents::drawSelectedGroupBoxTabs(QPainter& painter, QGroupBox* box) {
    if (!box) {
        qWarning() << "groupBox is null!";
        return;
    }
    QPen pen(kOrange);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintTabs(painter, box, kOrange);
}

void ScrollAreaWidgetContents::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void ScrollAreaWidgetContents::mousePressEvent(QMouseEvent* event) {
    // Without the LINE IN box there are no side areas to test.
    if (!line2GroupBox) {
        // The base handler ignores the press, which lets it go on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    const QRect box = line2GroupBox->geometry();
    const int x1 = box.left(), y1 = box.top();
    const int x2 = x1 + box.width() - 1, y2 = y1 + box.height() - 1;
    const QPoint p = event->position().toPoint();
    // Each area is 20 columns wide and as tall as the box. For a box with left 100 and width 200,
    // x2 is 299: the left area covers 80 to 99 and the right one 299 to 318, which includes the
    // box's own last column.
    const bool inLeft = p.x() >= x1 - 20 && p.x() <= x1 - 1 && p.y() >= y1 && p.y() <= y2;
    const bool inRight = p.x() >= x2 && p.x() <= x2 + 19 && p.y() >= y1 && p.y() <= y2;
    if (!inLeft && !inRight) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Hand the press to the box; it travels on up to the window from there.
    // The global position is the original press's, not the cursor's.
    QMouseEvent forwarded(event->type(), QPointF(mapToParent(p)), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers(),
                          QPointingDevice::primaryPointingDevice());
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(line2GroupBox, &forwarded);
}
