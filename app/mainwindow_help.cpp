#include "app/mainwindow.h"
#include "ui/customdialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder that receives the manual copies: a folder of the user's cache,
// kept from one run to the next, so a viewer still showing a manual after the
// panel has quit keeps its file. It must be a real folder (not a link) that
// belongs to this user, and it is made readable by this user only, so nobody
// else can put a file into it.
QString manualFolder(QString* error) {
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/manuals";
    if (!QDir().mkpath(path)) {
        *error = MainWindow::tr("%1 cannot be created").arg(QDir::toNativeSeparators(path));
        return QString();
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        *error = systemError();
        return QString();
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        *error = MainWindow::tr("%1 is not a folder of this user's own")
                     .arg(QDir::toNativeSeparators(path));
        return QString();
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        *error = systemError();
        return QString();
    }
    return path;
}

// Writes the resource afresh to folder/fileName: into a new file of its own
// under a temporary name (created exclusively, so never a file or link that
// was there before), renamed over the previous copy only once it is complete.
// The rename replaces whatever entry had the name, a planted link included,
// without following it, and a viewer still showing the previous copy keeps
// reading an intact file.
bool copyResource(const QString& resource, const QString& folder, const QString& fileName,
                  QString* error) {
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    const QByteArray data = source.readAll();
    QTemporaryFile part(folder + "/." + fileName + ".XXXXXX");
    if (!part.open() || part.write(data) != data.size() || !part.flush()) {
        *error = part.errorString();
        return false;
    }
    const QString destination = folder + "/" + fileName;
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(destination).constData()) != 0) {
        *error = systemError();
        return false; // the part is removed with its object
    }
    part.setAutoRemove(false);
    return true;
}

// Copies one manual into the user's manual folder under its own file name and asks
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
    if (!copyResource(resource, folder, fileName, &error)) {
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
