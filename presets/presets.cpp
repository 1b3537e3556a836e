#include "app/mainwindow.h"

// Placeholder bodies until the preset handling lands.

void MainWindow::on_preset_comboBox_line_currentIndexChanged(int) {}
void MainWindow::on_preset_comboBox_line_currentIndexChanged(const QString&) {}
void MainWindow::on_preset_comboBox_line_currentTextChanged(const QString&) {}
void MainWindow::on_preset_comboBox_line2_currentIndexChanged(int) {}
void MainWindow::on_preset_comboBox_line2_currentIndexChanged(const QString&) {}
void MainWindow::on_preset_comboBox_line2_currentTextChanged(const QString&) {}
void MainWindow::on_ad_preset_2_clicked() {}
void MainWindow::on_ed_preset_2_clicked() {}
void MainWindow::on_save_pushButton_clicked() {}
void MainWindow::on_ad_preset_clicked() {}
void MainWindow::on_ed_preset_clicked() {}
void MainWindow::on_save_pushButton2_clicked() {}
void MainWindow::on_pushButton_default_6_clicked() {}
void MainWindow::on_pushButton_default_clicked() {}
void MainWindow::on_actionOpen_triggered() {}
void MainWindow::on_actionSave_File_triggered() {}
void MainWindow::on_actionSave_File_AS_triggered() {}
void MainWindow::saveSettings() {}
void MainWindow::loadSettings() {}
void MainWindow::initPresetComboBox() {}
