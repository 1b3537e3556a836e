/*
 * Answers modal dialogs from a prepared script while the test's action is still blocked inside
 * them. The answer functions append steps to script_; a timer looks for the active modal widget,
 * and poll() queues each newly seen box to handle(), which records it, takes the oldest step and
 * carries it out. Steps and boxes are matched purely by order, so the script has to list the
 * answers in the order in which the boxes open. A box without a fitting step goes into failures_
 * and is dismissed, so that the blocked action can return.
 */
#include "support/modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QWidget>

ModalAnswerer::ModalAnswerer(QObject* parent) : QObject(parent) {
    // A dialog's nested event loop keeps delivering timer events, which is how a box gets its
    // answer while the code that opened it is still waiting in exec().
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_.start();
}

ModalAnswerer::~ModalAnswerer() {
    timer_.stop();
}

ModalAnswerer& ModalAnswerer::answer(QMessageBox::StandardButton button) {
    Step s;
    s.kind = Step::Button;
    s.button = button;
    script_.append(s);
    return *this;
}

ModalAnswerer& ModalAnswerer::answerInput(const QString& text, bool accept) {
    Step s;
    s.kind = Step::Input;
    s.text = text;
    s.accept = accept;
    script_.append(s);
    return *this;
}

ModalAnswerer& ModalAnswerer::answerFile(const QString& path, bool accept) {
    Step s;
    s.kind = Step::File;
    s.text = path;
    s.accept = accept;
    script_.append(s);
    return *this;
}

ModalAnswerer& ModalAnswerer::answerWith(std::function<void(QWidget*)> handler) {
    Step s;
    s.kind = Step::Custom;
    s.custom = std::move(handler);
    script_.append(s);
    return *this;
}

// True means that no step is left, not that the last box has closed: handle() removes a step
// before carrying it out, and the accept of a file dialog is queued.
bool ModalAnswerer::waitAllAnswered(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!script_.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return script_.isEmpty();
}

void ModalAnswerer::poll() {
    QWidget* box = QApplication::activeModalWidget();
    // A handled box can stay the active modal widget for several ticks while it closes, and must
    // not use up a second step. A box that is not visible yet is left unmarked, so a later tick
    // picks it up.
    if (!box || handled_.contains(box) || !box->isVisible())
        return;
    handled_.insert(box);
    // A handled box may be deleted later and its address reused by a new box.
    connect(box, &QObject::destroyed, this, [this, box] { handled_.remove(box); });
    // Answer outside this timer's slot: an answer that opens a box of its own
    // runs a nested event loop, in which this timer must fire again.
    QPointer<QWidget> guard(box);
    QMetaObject::invokeMethod(
        this,
        [this, guard] {
            // If the box was destroyed before this queued call ran, guard is null and its step
            // stays in the script for the next box.
            if (guard)
                handle(guard);
        },
        Qt::QueuedConnection);
}

void ModalAnswerer::handle(QWidget* box) {
    Record r;
    r.className = QString::fromLatin1(box->metaObject()->className());
    r.title = box->windowTitle();
    r.parent = box->parentWidget();
    // The QPointer turns null when the parent is destroyed; this flag still tells afterwards that
    // there was one.
    r.hadParent = box->parentWidget() != nullptr;
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    auto* inputDialog = qobject_cast<QInputDialog*>(box);
    auto* fileDialog = qobject_cast<QFileDialog*>(box);
    if (messageBox) {
        r.text = messageBox->text();
        r.informativeText = messageBox->informativeText();
        r.icon = messageBox->icon();
        r.buttons = messageBox->standardButtons();
    } else if (inputDialog) {
        r.text = inputDialog->labelText();
    }
    records_.append(r);

    auto fail = [&](const QString& why) {
        failures_ << QStringLiteral("%1 \"%2\" (%3): %4").arg(r.className, r.title, r.text, why);
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->done(QDialog::Rejected);
        else
            box->close();
    };

    if (script_.isEmpty()) {
        fail(QStringLiteral("no answer was scripted"));
        return;
    }
    // Taken off before it is carried out, because a click or a custom handler can open another box
    // whose own handle() call needs the next step. A step that does not fit its box is used up
    // too.
    const Step step = script_.takeFirst();
    switch (step.kind) {
    case Step::Button: {
        QAbstractButton* button = messageBox ? messageBox->button(step.button) : nullptr;
        if (!button) {
            fail(QStringLiteral("the scripted button is not in the box"));
            return;
        }
        button->click();
        return;
    }
    case Step::Input:
        if (!inputDialog) {
            fail(QStringLiteral("expected an input dialog"));
            return;
        }
        inputDialog->setTextValue(step.text);
        if (step.accept)
            inputDialog->accept();
        else
            inputDialog->reject();
        return;
    case Step::File:
        if (!fileDialog) {
            fail(QStringLiteral("expected a file dialog"));
            return;
        }
        if (step.accept) {
            // selectFile leaves the name field alone while it has the focus,
            // so the path goes into the field itself.
            if (auto* nameEdit = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(step.text);
            else
                fileDialog->selectFile(step.text);
            // accept() may open a box of its own (Qt's "replace?" question),
            // which a later poll answers.
            QMetaObject::invokeMethod(fileDialog, "accept", Qt::QueuedConnection);
        } else {
            fileDialog->reject();
        }
        return;
    case Step::Custom:
        step.custom(box);
        return;
    }
}
