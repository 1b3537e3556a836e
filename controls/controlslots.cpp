#include "app/mainwindow.h"

// Placeholder bodies until the effect-control handlers land.

void MainWindow::on_verticalSlider_line2_1_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_1_2_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_1_3_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_1_4_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_2_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_3_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_3_2_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_3_3_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_3_4_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_3_5_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_4_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line2_5_1_valueChanged(int) {}
void MainWindow::on_horizontalSlider_line2_6_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_1_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_1_2_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_1_3_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_1_4_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_2_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_3_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_3_2_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_3_3_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_3_4_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_3_5_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_3_6_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_4_1_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_4_22_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_4_3_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_4_4_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_4_5_valueChanged(int) {}
void MainWindow::on_verticalSlider_line_5_1_valueChanged(int) {}
void MainWindow::on_horizontalSlider_line_6_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_1_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_1_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_1_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_1_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_2_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_2_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_2_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_2_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_3_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_3_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_3_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_3_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_4_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_4_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_4_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_4_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_5_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_5_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_5_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_5_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_6_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_6_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_6_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_6_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_7_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_7_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_7_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_7_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_8_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_8_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_8_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_8_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_9_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_9_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_9_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_9_4_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_10_1_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_10_2_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_10_3_valueChanged(int) {}
void MainWindow::on_checkBox2_F1_10_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_1_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_1_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_1_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_1_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_2_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_2_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_2_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_2_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_3_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_3_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_3_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_3_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_4_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_4_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_4_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_4_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_5_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_5_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_5_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_5_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_6_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_6_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_6_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_6_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_7_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_7_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_7_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_7_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_8_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_8_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_8_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_8_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_9_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_9_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_9_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_9_4_valueChanged(int) {}
void MainWindow::on_checkBox_F1_10_1_valueChanged(int) {}
void MainWindow::on_checkBox_F1_10_2_valueChanged(int) {}
void MainWindow::on_checkBox_F1_10_3_valueChanged(int) {}
void MainWindow::on_checkBox_F1_10_4_valueChanged(int) {}
void MainWindow::on_checkBox_line2_1_stateChanged(int) {}
void MainWindow::on_checkBox_line2_2_stateChanged(int) {}
void MainWindow::on_checkBox_line2_3_stateChanged(int) {}
void MainWindow::on_checkBox_line2_4_stateChanged(int) {}
void MainWindow::on_checkBox_line2_5_stateChanged(int) {}
void MainWindow::on_checkBox_line2_6_stateChanged(int) {}
void MainWindow::on_line_pregain_mute_stateChanged(int) {}
void MainWindow::on_line_gain_mute_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_1_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_2_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_3_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_4_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_5_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_6_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_7_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_8_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_9_stateChanged(int) {}
void MainWindow::on_checkBox2_F1_10_stateChanged(int) {}
void MainWindow::on_checkBox_line_1_stateChanged(int) {}
void MainWindow::on_checkBox_line_2_stateChanged(int) {}
void MainWindow::on_checkBox_line_3_stateChanged(int) {}
void MainWindow::on_checkBox_line_4_stateChanged(int) {}
void MainWindow::on_checkBox_line_5_stateChanged(int) {}
void MainWindow::on_checkBox_line_6_stateChanged(int) {}
void MainWindow::on_mic_pregain_mute_stateChanged(int) {}
void MainWindow::on_mic_gain_mute_stateChanged(int) {}
void MainWindow::on_checkBox_F1_1_stateChanged(int) {}
void MainWindow::on_checkBox_F1_2_stateChanged(int) {}
void MainWindow::on_checkBox_F1_3_stateChanged(int) {}
void MainWindow::on_checkBox_F1_4_stateChanged(int) {}
void MainWindow::on_checkBox_F1_5_stateChanged(int) {}
void MainWindow::on_checkBox_F1_6_stateChanged(int) {}
void MainWindow::on_checkBox_F1_7_stateChanged(int) {}
void MainWindow::on_checkBox_F1_8_stateChanged(int) {}
void MainWindow::on_checkBox_F1_9_stateChanged(int) {}
void MainWindow::on_checkBox_F1_10_stateChanged(int) {}
void MainWindow::on_checkBox2_F4_1_stateChanged(int) {}
void MainWindow::on_comboBox2_F1_1_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_2_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_3_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_4_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_5_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_6_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_7_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_8_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_9_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_10_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_1_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_2_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_3_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_4_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_5_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_6_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_7_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_8_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_9_currentIndexChanged(int) {}
void MainWindow::on_comboBox_F1_10_currentIndexChanged(int) {}
void MainWindow::on_comboBox2_F1_1_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_2_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_3_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_4_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_5_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_6_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_7_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_8_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_9_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox2_F1_10_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_1_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_2_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_3_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_4_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_5_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_6_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_7_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_8_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_9_currentIndexChanged(const QString&) {}
void MainWindow::on_comboBox_F1_10_currentIndexChanged(const QString&) {}
void MainWindow::on_verticalSlider_line_3_5_sliderPressed() {}
void MainWindow::on_verticalSlider_line_3_5_sliderReleased() {}
void MainWindow::keyReleaseEvent(QKeyEvent* event) { QMainWindow::keyReleaseEvent(event); }
void MainWindow::init_value() {}
