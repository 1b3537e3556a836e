#include "ui/scrollareawidgetcontents.h"

ScrollAreaWidgetContents::ScrollAreaWidgetContents(QWidget* parent) : QWidget(parent) {}

ScrollAreaWidgetContents::~ScrollAreaWidgetContents() = default;

void ScrollAreaWidgetContents::setLineGroupBox(QGroupBox* lineBox, QGroupBox* micBox,
                                               QGroupBox* line2Box, QGroupBox* mic2Box) {
    lineGroupBox = lineBox;
    micGroupBox = micBox;
    line2GroupBox = line2Box;
    mic2GroupBox = mic2Box;
}

void ScrollAreaWidgetContents::setcurrectpage(int page) { currentPage = page; }

void ScrollAreaWidgetContents::setDrawFrame(bool first, bool second) {
    drawFrame1 = first;
    drawFrame2 = second;
}

bool ScrollAreaWidgetContents::getDrawFrame(int index) const {
    return index == 1 ? drawFrame1 : drawFrame2;
}
