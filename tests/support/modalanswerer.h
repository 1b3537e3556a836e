#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers the modal boxes a test's action opens, so no test ever blocks on a
// dialog. Arm it with the scripted answers before the action; each modal box
// that appears (also one opened from inside another box, and parentless ones)
// is recorded and answered with the next script entry. A box with no script
// entry left, or one the entry does not fit, is recorded as a failure and
// closed, so the test fails instead of hanging. Keep one answerer alive at a
// time: each answers every box it sees.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Record {
        QString className; // the box's class, e.g. "QMessageBox"
        QString title;
        QString text;            // message text, or the input dialog's label
        QString informativeText; // message boxes only
        QPointer<QWidget> parent;
        bool hadParent = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons; // message boxes only
    };

    explicit ModalAnswerer(QObject* parent = nullptr);
    ~ModalAnswerer() override;

    // Press this standard button of a QMessageBox.
    ModalAnswerer& answer(QMessageBox::StandardButton button);
    // Enter the text in a QInputDialog and press OK (or Cancel when accept is false).
    ModalAnswerer& answerInput(const QString& text, bool accept = true);
    // Choose this file in a (non-native) QFileDialog and accept it, or cancel.
    ModalAnswerer& answerFile(const QString& path, bool accept = true);
    // Any other handling of the next box.
    ModalAnswerer& answerWith(std::function<void(QWidget*)> handler);

    QList<Record> records() const { return records_; }
    QStringList failures() const { return failures_; }
    int pending() const { return int(script_.size()); }
    // Processes events until every scripted answer was used or the time is up.
    bool waitAllAnswered(int timeoutMs = 10000);

private:
    void poll();
    void handle(QWidget* box);

    struct Step {
        enum Kind { Button, Input, File, Custom } kind = Button;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        QString text;
        bool accept = true;
        std::function<void(QWidget*)> custom;
    };

    QTimer timer_;
    QList<Step> script_;
    QList<Record> records_;
    QStringList failures_;
    QSet<QWidget*> handled_;
};
