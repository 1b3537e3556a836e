#include "app/mainwindow.h"

// Placeholder bodies until the device link lands.

void MainWindow::on_pushButton_set_6_clicked() {}
void MainWindow::on_pushButton_read_6_clicked() {}
void MainWindow::on_pushButton_set_clicked() {}
void MainWindow::on_pushButton_read_clicked() {}
void MainWindow::on_actionFactory_triggered() {}
void MainWindow::update_device_list() {}
void MainWindow::update_list() {}
void MainWindow::checkDevices() {}
void MainWindow::onDeviceChanged() {}
void MainWindow::checkActionState11() {}
void MainWindow::update_outlist() {}
void MainWindow::update_inlist() {}
void MainWindow::onMidiMessageReceived(const QByteArray&) {}
