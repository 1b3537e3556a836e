/*
 * Switches the window between its two input pages and hands the strip's group boxes to both
 * content widgets. The selection is held in several places that have to agree: currentPage here,
 * the copy in each content widget that decides which tabs it paints, and the stacked widget's
 * index, which is one lower (page 1 is index 0, page 2 is index 1). Until
 * setupScrollAreaWidgetContents has run, the content widgets have no boxes to paint tabs for.
 */
#include "app/mainwindow.h"
#include "ui/selectedstrip.h"
#include "ui_mainwindow.h"

#include <QDebug>
#include <QGroupBox>
#include <QMouseEvent>
#include <QStackedWidget>

namespace {
QRect globalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}
} // namespace

// A press on the strip box of the input that is not shown selects that input.
void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Global coordinates make the comparison independent of which widget is each box's parent.
    const QPoint p = event->globalPosition().toPoint();
    const QRect lineRect = globalRect(ui->Line_groupBox);
    const QRect micRect = globalRect(ui->mic2_groupBox);
    qDebug() << "globalPos:" << p;
    qDebug() << "lineGroupBoxGlobalGeometry:" << lineRect;
    qDebug() << "mic2GroupBoxGlobalGeometry:" << micRect;
    // This box is tested first, so a point inside both rectangles selects page 1.
    if (lineRect.contains(p)) {
        qDebug() << "in line";
        ui->scrollAreaWidgetContents_2->setDrawFrame(true, false);
        ui->scrollAreaWidgetContents_2->update();
        currentPage = 1;
        ui->scrollAreaWidgetContents->setcurrectpage(1);
        ui->scrollAreaWidgetContents_2->setcurrectpage(currentPage);
        ui->stackedWidget->setCurrentIndex(0);
        ui->Line2_groupBox->setStyleSheet(kSelectedStripSheet);
    } else if (micRect.contains(p)) {
        qDebug() << "in mic";
        ui->scrollAreaWidgetContents->setDrawFrame(false, true);
        ui->scrollAreaWidgetContents->update();
        currentPage = 2;
        ui->scrollAreaWidgetContents->setcurrectpage(2);
        ui->scrollAreaWidgetContents_2->setcurrectpage(currentPage);
        ui->stackedWidget->setCurrentIndex(1);
        ui->mic_groupBox->setStyleSheet(kSelectedStripSheet);
    }
    ui->scrollAreaWidgetContents->update();
    ui->scrollAreaWidgetContents_2->update();
}

void MainWindow::setupScrollAreaWidgetContents() {
    ui->scrollAreaWidgetContents->setLineGroupBox(ui->Line_groupBox, ui->mic_groupBox,
                                                  ui->Line2_groupBox, ui->mic2_groupBox);
    ui->scrollAreaWidgetContents_2->setLineGroupBox(ui->Line_groupBox, ui->mic_groupBox,
                                                    ui->Line2_groupBox, ui->mic2_groupBox);
}
