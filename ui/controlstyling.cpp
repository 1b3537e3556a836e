#include "app/mainwindow.h"

// Placeholder bodies until the form's styling lands.
void MainWindow::setable(QSlider*) {}
void MainWindow::setdisable(QSlider*) {}
void MainWindow::initcombox() {}
void MainWindow::combox_setstyle() {}
