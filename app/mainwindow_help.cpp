#include "app/mainwindow.h"

// Placeholder bodies until the About dialog, the manuals and Exit land.

void MainWindow::on_actionExit_triggered() {}
void MainWindow::on_actionAbout_triggered() {}
void MainWindow::on_actionEnglish_Manual_triggered() {}
void MainWindow::on_actionChinese_Manual_triggered() {}
void MainWindow::on_actionUser_Manual_triggered() {}
