#pragma once

#include <QWidget>

class QGroupBox;

// Content widget of an input page; paints the signal-flow strip's tabs.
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

    QGroupBox* lineGroupBox = nullptr;
    QGroupBox* micGroupBox = nullptr;
    QGroupBox* line2GroupBox = nullptr;
    QGroupBox* mic2GroupBox = nullptr;
    bool drawFrame1 = false;
    bool drawFrame2 = false;
    int currentPage = 1;
};
