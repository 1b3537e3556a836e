#include "app/mainwindow.h"

#include "device/midicontroller.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "ui/fontfix.h"
#include "ui/lifetime.h"
#include "ui/selectedstrip.h"
#include "ui/slotsbyname.h"
#include "ui_mainwindow.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QSlider>
#include <QTimer>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow) {
    // The input port object is the window's first child and exists before the form.
    midiIn = new QMidiIn(this);
    ui->setupUi(this);
    connectSlotsByObjectName(this);
    fitFormFonts(this);

    currentPage = 1;
    ui->scrollAreaWidgetContents->setcurrectpage(1);
    ui->scrollAreaWidgetContents_2->setcurrectpage(currentPage);
    start_read_flag = false;
    ui->stackedWidget->setCurrentIndex(0);
    ui->Line2_groupBox->setStyleSheet(kSelectedStripSheet);
    initcombox();
    ui->scrollAreaWidgetContents_2->setDrawFrame(true, false);
    ui->scrollAreaWidgetContents->setLineGroupBox(ui->Line_groupBox, ui->mic_groupBox,
                                                  ui->Line2_groupBox, ui->mic2_groupBox);
    ui->scrollAreaWidgetContents_2->setLineGroupBox(ui->Line_groupBox, ui->mic_groupBox,
                                                    ui->Line2_groupBox, ui->mic2_groupBox);

    // Never deleted: the output port stays open until the process ends.
    midiOut = createForProcessLifetime<QMidiOut>();
    update_outlist();
    update_inlist();

    setWindowIcon(QIcon(QString()));
    setWindowTitle(tr("ORV Tool"));

    listTimer = new QTimer(this);
    deviceCheckTimer = new QTimer(this);
    connect(listTimer, &QTimer::timeout, this, &MainWindow::update_list);
    connect(deviceCheckTimer, &QTimer::timeout, this, &MainWindow::checkDevices);
    // Emitted on the MIDI receive thread; queued to this window's thread.
    connect(midiIn, &QMidiIn::midiMessageReceived, this, &MainWindow::onMidiMessageReceived);

    // Never deleted, like the output port it sends through.
    midiController = createForProcessLifetime<MidiController>(midiOut);
    // A send that finds its destination gone closes the ports at once, not
    // up to a second later at the next device check.
    midiController->destinationLost = [this] { checkDevices(); };

    // The timers start before the start-up values are sent, so their slots can
    // run inside the sends' pauses while the window is still being built.
    listTimer->start(1000);
    deviceCheckTimer->start(1000);

    init_value();
    sliderInitialValue = 0;

    connect(ui->verticalSlider_line_3_5, &QSlider::sliderReleased, this,
            &MainWindow::on_verticalSlider_line_3_5_sliderReleased);
    // Also connected by name in setupUi, so a press runs the handler twice.
    connect(ui->verticalSlider_line_3_5, &QSlider::sliderPressed, this,
            &MainWindow::on_verticalSlider_line_3_5_sliderPressed);

    initPresetComboBox();

    actionStateTimer = new QTimer(this);
    connect(actionStateTimer, &QTimer::timeout, this, &MainWindow::checkActionState11);
    actionStateTimer->start(500);

    combox_setstyle();
}

MainWindow::~MainWindow() {
    delete ui;
    ui = nullptr;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched->inherits("QSlider") && event->type() == QEvent::Wheel)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    if (showFrame1)
        painter.drawRect(frameRect1);
    if (showFrame2)
        painter.drawRect(frameRect2);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
}
