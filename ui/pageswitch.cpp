#include "app/mainwindow.h"

#include <QMouseEvent>

// Placeholder until page switching lands.
void MainWindow::mousePressEvent(QMouseEvent* event) { QMainWindow::mousePressEvent(event); }
