#pragma once

#include <QWidget>

class QGroupBox;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QPainterPath;
class QPen;
class QResizeEvent;

// Content widget of an input page. It paints the tabs beside the signal-flow
// strip's group boxes (orange beside the selected input's box, grey beside the
// other) and hands presses on the LINE IN box's side areas to that box.
class ScrollAreaWidgetContents : public QWidget {
    Q_OBJECT
public:
    explicit ScrollAreaWidgetContents(QWidget* parent = nullptr);
    ~ScrollAreaWidgetContents() override;

    void setLineGroupBox(QGroupBox* lineBox, QGroupBox* micBox, QGroupBox* line2Box,
                         QGroupBox* mic2Box);
    void setcurrectpage(int page);
    void setDrawFrame(bool first, bool second);
    bool getDrawFrame(int index) const;
    void drawmap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawGroupBoxTabs(QPainter& painter, QGroupBox* box, QPen& pen);
    void drawSelectedGroupBoxTabs(QPainter& painter, QGroupBox* box);

public:
    QGroupBox* lineGroupBox = nullptr;
    QGroupBox* micGroupBox = nullptr;
    QGroupBox* line2GroupBox = nullptr;
    QGroupBox* mic2GroupBox = nullptr;
    bool drawFrame1 = false;
    bool drawFrame2 = false;
    // 1 = LINE IN, anything else = MIC IN. Starts on LINE IN, the window's
    // start page, so a paint before the first setcurrectpage is well defined.
    int currentPage = 1;
};
