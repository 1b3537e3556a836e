// The shared test fixtures themselves: the modal answerer must answer every
// kind of box the panel opens, and fail a test rather than hang it.

#include "support/modalanswerer.h"
#include "support/tracerecorder.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

class TestSupport : public QObject {
    Q_OBJECT

private slots:
    void answersQuestion_data();
    void answersQuestion();
    void answersParentlessAndNestedBoxes();
    void unexpectedBoxFailsInsteadOfHanging();
    void answersInputDialog();
    void answersFileDialogAndItsReplaceQuestion();
    void recordsTraceLines();
};

void TestSupport::answersQuestion_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void TestSupport::answersQuestion() {
    QFETCH(int, button);
    QMainWindow window;
    ModalAnswerer answerer;
    // The answer is queued before the box opens, since question() blocks in its own event loop
    // until the box is closed.
    answerer.answer(QMessageBox::StandardButton(button));
    const auto result =
        QMessageBox::question(&window, "Title", "Question?", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(int(result), button);
    QCOMPARE(answerer.records().size(), 1);
    const ModalAnswerer::Record r = answerer.records().first();
    QCOMPARE(r.title, QStringLiteral("Title"));
    QCOMPARE(r.text, QStringLiteral("Question?"));
    QCOMPARE(r.parent.data(), &window);
    QVERIFY(answerer.failures().isEmpty());
}

void TestSupport::answersParentlessAndNestedBoxes() {
    ModalAnswerer answerer;
    // Answers are used in the order they were queued: the outer box takes this function, and the
    // inner box, opened while the function still runs, takes the Ok queued next.
    answerer.answerWith([](QWidget* box) {
        // A box opened from inside another box is answered too.
        QMessageBox::warning(box, "Inner", "inner text");
        // Closes the outer box; without the click information() would go on waiting. The cast
        // relies on the function being given a message box here.
        static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    answerer.answer(QMessageBox::Ok);
    QMessageBox::information(nullptr, "Outer", "outer text");
    QCOMPARE(answerer.records().size(), 2);
    QVERIFY(!answerer.records().at(0).hadParent);
    QCOMPARE(answerer.records().at(1).title, QStringLiteral("Inner"));
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.failures().isEmpty());
}

void TestSupport::unexpectedBoxFailsInsteadOfHanging() {
    {
        ModalAnswerer answerer;
        // Nothing is queued, yet the call has to return; the box's title in the failure tells
        // which box it was.
        QMessageBox::warning(nullptr, "Surprise", "nobody expects this");
        QCOMPARE(answerer.failures().size(), 1);
        QVERIFY(answerer.failures().first().contains("Surprise"));
    }

    ModalAnswerer wrongButton;
    // The box below has only an Ok button, so the answer can't be given. That too has to end as
    // one failure and a closed box.
    wrongButton.answer(QMessageBox::Yes);
    QMessageBox::information(nullptr, "Only OK", "text");
    QCOMPARE(wrongButton.failures().size(), 1);
}

void TestSupport::answersInputDialog() {
    ModalAnswerer answerer;
    answerer.answerInput(QStringLiteral("混响 a, b"));
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, "Name", "Enter a name:", QLineEdit::Normal, QString(), &ok);
    QVERIFY(ok);
    QCOMPARE(text, QStringLiteral("混响 a, b"));
    QCOMPARE(answerer.records().first().text, QStringLiteral("Enter a name:"));

    // false cancels the dialog. ok is still true from the first call, so the change to false can
    // come only from this one.
    answerer.answerInput(QString(), false);
    QInputDialog::getText(nullptr, "Name", "Again:", QLineEdit::Normal, QString(), &ok);
    QVERIFY(!ok);
}

void TestSupport::answersFileDialogAndItsReplaceQuestion() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("presets.ini"));
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    ModalAnswerer answerer;
    answerer.answerFile(path).answer(QMessageBox::Yes); // Qt's own "replace?" question
    // Qt's own dialog is asked for because a platform dialog isn't made of widgets the answerer
    // could work.
    const QString chosen =
        QFileDialog::getSaveFileName(nullptr, "Save", dir.path(), "Config Files (*.ini)", nullptr,
                                     QFileDialog::DontUseNativeDialog);
    QCOMPARE(chosen, path);
    // Nothing left in the queue shows that the replace question did come up and took its Yes.
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.failures().isEmpty());
}

void TestSupport::recordsTraceLines() {
    TraceRecorder trace;
    qDebug() << "MIDI Message in Hex:" << QStringLiteral("BF 01 40");
    qWarning("groupBox is null!");
    // QDebug puts a space between items and quotes around a QString, while the printf style text
    // stays as it is.
    QCOMPARE(trace.lines(), (QStringList{QStringLiteral("MIDI Message in Hex: \"BF 01 40\""),
                                         QStringLiteral("groupBox is null!")}));
    QCOMPARE(trace.lines(QtWarningMsg).size(), 1);
    // The index counts lines of every type from 0, so the debug line before it makes this 1.
    QCOMPARE(trace.indexOf(QStringLiteral("groupBox is null!")), 1);
}

QTEST_MAIN(TestSupport)
#include "tst_support.moc"
