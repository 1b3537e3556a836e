#include "app/mainwindow.h"
#include "ui/customdialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

// The folder that receives the manual copies: made afresh with an
// unpredictable name inside the system's temporary folder, readable by this
// user only, kept for the life of the process and removed with it. Copies
// never go straight into the shared temporary folder, where anyone could
// plant a file under a manual's name first.
QString manualFolder(QString* error) {
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir()) {
        const QString shared = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        folder = std::make_unique<QTemporaryDir>(shared + "/orv-tool-manuals-XXXXXX");
        if (!folder->isValid()) {
            *error = folder->errorString();
            folder.reset();
            return QString();
        }
    }
    return folder->path();
}

// Writes the resource afresh to destination: into a new file under a
// temporary name, renamed over the previous copy only once it is complete, so
// a viewer still showing the previous copy keeps reading an intact file.
bool copyResource(const QString& resource, const QString& destination, QString* error) {
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    const QByteArray data = source.readAll();
    QSaveFile target(destination);
    if (!target.open(QIODevice::WriteOnly) || target.write(data) != data.size() ||
        !target.commit()) {
        *error = target.errorString();
        return false;
    }
    return true;
}

// Copies one manual into the private folder under its own file name and asks
// the desktop to open the copy; a failure of either step is shown to the user.
void openManual(QWidget* parent, const QString& resource, const QString& fileName) {
    QString error;
    const QString folder = manualFolder(&error);
    if (folder.isEmpty()) {
        qDebug() << "Cannot create a folder for the manual" << error;
        QMessageBox::warning(
            parent, MainWindow::tr("User Manual"),
            MainWindow::tr("No folder for the manual could be created: %1").arg(error));
        return;
    }
    const QString destination = folder + "/" + fileName;
    if (!copyResource(resource, destination, &error)) {
        qDebug() << "Cannot copy the manual to" << destination << error;
        QMessageBox::warning(parent, MainWindow::tr("User Manual"),
                             MainWindow::tr("The manual could not be copied to %1: %2")
                                 .arg(QDir::toNativeSeparators(destination), error));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(destination))) {
        qDebug() << "Cannot open the manual" << destination;
        QMessageBox::warning(parent, MainWindow::tr("User Manual"),
                             MainWindow::tr("No program could open the manual %1.")
                                 .arg(QDir::toNativeSeparators(destination)));
    }
}

} // namespace

void MainWindow::on_actionExit_triggered() {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, "Exit Application", "Do you really want to exit?",
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes)
        QCoreApplication::quit();
}

void MainWindow::on_actionAbout_triggered() {
    CustomDialog dialog(this);
    dialog.exec();
}

void MainWindow::on_actionEnglish_Manual_triggered() {
    qDebug() << "English";
    openManual(this, ":/image/Velqor(ORV-4)+Instruction.pdf", "Velqor(ORV-4) Instruction.pdf");
}

void MainWindow::on_actionChinese_Manual_triggered() {
    qDebug() << "Chinese";
    openManual(this, ":/image/Velqor（ORV-4）说明书.pdf", "Velqor（ORV-4）说明书.pdf");
}

// Nothing in the window reaches this slot: the form has no action of its name.
void MainWindow::on_actionUser_Manual_triggered() {
    openManual(this, ":/image/manual.pdf", "manual.pdf");
}
