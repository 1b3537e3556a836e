// The Help menu and File > Exit: the About dialog, the user manuals and the
// resources they come from, and the Exit question.

#include "app/mainwindow.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "support/fakedevice.h"
#include "support/modalanswerer.h"
#include "support/tracerecorder.h"
#include "ui/customdialog.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

const char* const kEnglishResource = ":/image/Velqor(ORV-4)+Instruction.pdf";
const char* const kChineseResource = ":/image/Velqor（ORV-4）说明书.pdf";
const char* const kUserManualResource = ":/image/manual.pdf";
// The manual tool as the build made it (tests/CMakeLists.txt names it).
const char* const kManualTool = ORV_MANUAL_TOOL;

// A file that cannot be opened and an empty file both give an empty array. Callers that compare
// two reads therefore first make sure that the expected side is not empty, or two failures would
// count as equal.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces whatever the file held. A short write counts as failure because the number of bytes
// written must equal the size of the data.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Text of a PDF as the poppler tools extract it; with "-raw" in the order in
// which the page draws it (a table row by row, each cell whole) rather than in
// columns.
QString pdfText(const QByteArray& pdf, QString* error, const QStringList& options = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("manual.pdf");
    if (!writeFile(path, pdf)) {
        *error = "cannot write " + path;
        return QString();
    }
    QProcess process;
    process.start("pdftotext", QStringList{"-enc", "UTF-8"} + options + QStringList{path, "-"});
    if (!process.waitForStarted()) {
        *error = "pdftotext (poppler-utils) cannot be started";
        return QString();
    }
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *error = "pdftotext failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF that the manual tool makes of a Markdown text in the font Carlito,
// or an empty array with the reason in *error.
QByteArray pdfOfMarkdown(const QString& tool, const QString& markdown, QString* error) {
    QTemporaryDir dir;
    const QString source = dir.filePath("guide.md");
    const QString pdf = dir.filePath("guide.pdf");
    if (!writeFile(source, markdown.toUtf8())) {
        *error = "cannot write " + source;
        return QByteArray();
    }
    QProcess run;
    run.start(tool, {"--font", "Carlito", source, pdf});
    if (!run.waitForFinished(120000) || run.exitCode() != 0) {
        *error = "the manual tool failed: " + QString::fromLocal8Bit(run.readAllStandardError());
        return QByteArray();
    }
    return readBytes(pdf);
}
void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, QPoint global,
               Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Where the manual copies are kept: the user's cache.
QString manualFolder() {
    // The result depends on the test mode that main switches on first. Several tests delete this
    // folder with all its contents, so without that mode they would work on the user's real cache.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/manuals";
}

const QFile::Permissions kAllPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Run as a child process of the test: builds a window, opens the English
// manual, prints the path the viewer was given and quits.
const char* const kOpenManualAndQuit = "--open-manual-and-quit";

// Gives the first label whose text holds a link, or null if there is none, which the caller has to
// check.
QLabel* linkLabel(QWidget* dialog) {
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (QLabel* label : labels)
        if (label->text().contains("<a href"))
            return label;
    return nullptr;
}

} // namespace

// A paint device that keeps the texts drawn on it, with the font and the pen
// each was drawn with, and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QFont font;
        QColor colour;
        // In device coordinates: the painter's transform has already been applied, so the value
        // counts from the top left corner of the recorder.
        QPointF position;
    };
    // The engine merely stores the pointer to the recorder while that is still being built; it
    // uses it later, when text is drawn.
    explicit TextRecorder(QSize size) : size_(size), engine_(this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    QList<Text> texts;

protected:
    // Reports a fixed size and resolution in place of the screen's. At 96 dots per inch a 12-point
    // font is 12 * 96 / 72 = 16 pixels high on whatever display the test runs.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as a fixed-point number, so a ratio of 1 is returned as the
            // scale factor itself.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Claims all features so that QPainter hands over text as text items and does not emulate
    // anything by other means. The drawing calls for pixmaps and polygons are swallowed.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(AllFeatures), device_(device) {}
        // The painter refuses to start on a device whose engine returns false here.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& position, const QTextItem& item) override {
            // Pen and transform are read from the painter at the moment of drawing, which is why
            // updateState can stay empty. The transform matters because rendering a widget may
            // shift the origin.
            device_->texts.append({item.text(), item.font(), painter()->pen().color(),
                                   painter()->transform().map(position)});
        }
        Type type() const override { return User; }

    private:
        TextRecorder* device_;
    };

    QSize size_;
    // Mutable because paintEngine is a const method but has to hand out a pointer through which
    // the engine can be changed.
    mutable Engine engine_;
};

// Stands in for the desktop: records every URL that would go to the PDF viewer
// or the web browser, so no real program ever starts.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // In order of arrival. The list grows until a test clears it, so tests that share a recorder
    // clear it before the action they check.
    QList<QUrl> urls;
public slots:
    // Has to remain a slot of this name and signature, because QDesktopServices finds it by the
    // string "open".
    void open(const QUrl& url) { urls << url; }
};

// ---------------------------------------------------------------------------
// The About dialog on its own, and the manual resources.

class TestAboutDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QDesktopServices::setUrlHandler("https", &browser_, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("https"); }

    // Qt Test calls the slot with the _data suffix first and then runs its namesake once for each
    // row of the table.
    void dragsOnlyByTheTitleBar_data();
    void dragsOnlyByTheTitleBar();
    void paintsTheTitleBarAndCaption();
    void showsTheRowsInOrder();
    void captionTextAndFont();
    void stylesAndFlags();
    void okAccepts();
    void linkOpensInTheBrowser();

    void manualsArePdfFiles_data();
    void manualsArePdfFiles();
    void manualPagesBreakWell_data();
    void manualPagesBreakWell();
    void manualToolBreaksPagesWell_data();
    void manualToolBreaksPagesWell();
    void manualsKeepEveryWord_data();
    void manualsKeepEveryWord();
    void manualToolKeepsEveryWord();

private:
    UrlRecorder browser_;
};

// The rows take the bar to cover pixel rows 0 to 29: a press at 29 drags the dialog and one at 30
// does not. The expected shift is the distance from press to move, or zero where no drag may
// happen.
void TestAboutDialog::dragsOnlyByTheTitleBar_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("pressButton");
    QTest::addColumn<QPoint>("moveTo");
    QTest::addColumn<int>("heldButtons");
    QTest::addColumn<QPoint>("expectedShift");

    const int left = Qt::LeftButton;
    QTest::newRow("last row of the bar")
        << QPoint(20, 29) << left << QPoint(70, 29) << left << QPoint(50, 0);
    // The shift goes both ways: from (20, 0) to (50, 10) is 30 to the right and 10 down.
    QTest::newRow("top row, down and right")
        << QPoint(20, 0) << left << QPoint(50, 10) << left << QPoint(30, 10);
    QTest::newRow("first row below the bar")
        << QPoint(20, 30) << left << QPoint(70, 30) << left << QPoint(0, 0);
    // The press at row 10 is inside the bar, but the move ends at row 40, below it, and such a
    // move leaves the dialog where it is.
    QTest::newRow("move leaves the bar")
        << QPoint(20, 10) << left << QPoint(70, 40) << left << QPoint(0, 0);
    QTest::newRow("right button") << QPoint(20, 10) << int(Qt::RightButton) << QPoint(70, 10)
                                  << int(Qt::RightButton) << QPoint(0, 0);
}

void TestAboutDialog::dragsOnlyByTheTitleBar() {
    QFETCH(QPoint, press);
    QFETCH(int, pressButton);
    QFETCH(QPoint, moveTo);
    QFETCH(int, heldButtons);
    QFETCH(QPoint, expectedShift);

    CustomDialog dialog;
    dialog.move(200, 150);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Read after the window is exposed, because a window manager may have placed it somewhere
    // other than asked. The expectation is relative to this point.
    const QPoint start = dialog.pos();
    const QPoint pressGlobal = dialog.mapToGlobal(press);

    sendMouse(&dialog, QEvent::MouseButtonPress, press, pressGlobal, Qt::MouseButton(pressButton),
              Qt::MouseButtons(pressButton));
    // A move has no button that caused it, only buttons held down. Its global position is shifted
    // by the same amount as the local one, so (20, 29) to (70, 29) adds 50 to the global x.
    sendMouse(&dialog, QEvent::MouseMove, moveTo, pressGlobal + (moveTo - press), Qt::NoButton,
              Qt::MouseButtons(heldButtons));
    QCOMPARE(dialog.pos(), start + expectedShift);
}

void TestAboutDialog::paintsTheTitleBarAndCaption() {
    CustomDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = dialog.grab().toImage();
    QVERIFY(image.width() > 150);

    // The bar: grey, lighter towards its bottom; white below it.
    const QColor barTop = image.pixelColor(image.width() - 4, 2);
    const QColor barBottom = image.pixelColor(image.width() - 4, 28);
    QVERIFY2(barTop.red() >= 185 && barTop.red() < barBottom.red(),
             qPrintable(barTop.name() + " " + barBottom.name()));
    QVERIFY(barBottom.red() <= 242);
    QCOMPARE(image.pixelColor(image.width() - 4, 34), QColor(Qt::white));

    // The caption: dark text inside the bar, starting at 5 pixels from the left.
    int darkPixels = 0;
    int leftmost = image.width();
    for (int y = 0; y < CustomDialog::kTitleBarHeight; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y).lightness() < 80) {
                ++darkPixels;
                leftmost = qMin(leftmost, x);
            }
    QVERIFY(darkPixels > 50);
    QVERIFY2(leftmost >= 5 && leftmost <= 8, qPrintable(QString::number(leftmost)));
}

void TestAboutDialog::showsTheRowsInOrder() {
    CustomDialog dialog;
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.windowTitle().isEmpty());
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    QVERIFY(layout);
    // The top margin of 40 keeps the rows clear of the title bar, which the dialog paints itself
    // and the layout knows nothing of.
    QCOMPARE(layout->contentsMargins(), QMargins(10, 40, 10, 10));
    QCOMPARE(layout->count(), 5);

    auto* version = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
    auto* logo = qobject_cast<QLabel*>(layout->itemAt(1)->widget());
    auto* notice = qobject_cast<QLabel*>(layout->itemAt(2)->widget());
    auto* link = qobject_cast<QLabel*>(layout->itemAt(3)->widget());
    auto* buttons = qobject_cast<QDialogButtonBox*>(layout->itemAt(4)->widget());
    // A cast gives null when a row holds another kind of widget, so this line also checks the type
    // of each row before the pointers are used.
    QVERIFY(version && logo && notice && link && buttons);

    QCOMPARE(version->text(), QString("Version: 1.0.0"));
    const QPixmap picture = logo->pixmap();
    // An empty picture passes this too, as its size is 0 by 0; the next check demands a real one
    // only where the image resource is built in.
    QVERIFY(picture.width() <= 100 && picture.height() <= 50);
    if (QFile::exists(":/image/label.png"))
        QVERIFY(!picture.isNull());

    QCOMPARE(notice->textFormat(), Qt::RichText);
    // One break means that the notice has exactly two lines.
    QCOMPARE(notice->text().count("<br>"), 1);
    QCOMPARE(link->textFormat(), Qt::RichText);
    QVERIFY(link->openExternalLinks());
    for (QLabel* label : {version, logo, notice, link})
        QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));

    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->minimumSize(), QSize(40, 15));
}

// The caption is the dialog's own painting: black Calibri 12 points, at 5
// pixels from the left and top edges, the one text it draws itself.
void TestAboutDialog::captionTextAndFont() {
    CustomDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TextRecorder recorder(dialog.size());
    // Without the flag for drawing children, the labels and the button stay out of the recording.
    // That is why exactly one text is expected.
    dialog.render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    QCOMPARE(recorder.texts.size(), 1);
    const TextRecorder::Text caption = recorder.texts.first();
    QCOMPARE(caption.text, QString("About ORV Tool"));
    QCOMPARE(caption.font.family(), QString("Calibri"));
    QCOMPARE(caption.font.pointSize(), 12);
    QVERIFY(!caption.font.bold() && !caption.font.italic());
    QCOMPARE(caption.colour, QColor(Qt::black));
    QCOMPARE(caption.position.x(), 5.0);
    // The baseline lies one ascent below the top edge of the text's box.
    QCOMPARE(qRound(caption.position.y()), 5 + QFontMetrics(caption.font, &recorder).ascent());
}

void TestAboutDialog::stylesAndFlags() {
    CustomDialog dialog;
    // Compares the whole set, so an additional flag fails here as well, while showsTheRowsInOrder
    // only asks for the frameless one.
    QCOMPARE(dialog.windowFlags(),
             Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // The literals are joined without anything between them, so the blanks and the missing blanks
    // in the sheet count: a closing brace is followed directly by the next selector.
    QCOMPARE(dialog.styleSheet(),
             QString("QDialog { background-color: white; border: 1px solid gray; }"
                     "QLabel { color: black; font-size: 12px; }"
                     "QPushButton { background-color: white; border: 1px solid gray; "
                     "padding: 5px; }"));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    QVERIFY(layout);
    const QString labelSheet("QLabel { font-family: 'Calibri'; font-size: 12pt; }");
    // These are the version, notice and link rows. Row 1 is the logo, which is checked below to
    // have no style sheet of its own.
    for (int row : {0, 2, 3}) {
        auto* label = qobject_cast<QLabel*>(layout->itemAt(row)->widget());
        QVERIFY(label);
        QCOMPARE(label->styleSheet(), labelSheet);
    }
    QCOMPARE(qobject_cast<QLabel*>(layout->itemAt(1)->widget())->styleSheet(), QString());
    auto* buttons = qobject_cast<QDialogButtonBox*>(layout->itemAt(4)->widget());
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->styleSheet(),
             QString("QPushButton {background-color: white;border: 1px solid gray;"
                     "border-radius: 5px;padding: 5px 20px;font-family: Calibri;"
                     "font-size: 14px;}QPushButton:hover {background-color: lightgray;}"));
}

void TestAboutDialog::okAccepts() {
    CustomDialog dialog;
    // Unlike exec, open returns at once, so the test can go on and click the button itself.
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestAboutDialog::linkOpensInTheBrowser() {
    browser_.urls.clear();
    CustomDialog dialog;
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel* link = linkLabel(&dialog);
    QVERIFY(link);

    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->contentsRect().center());
    QCOMPARE(browser_.urls.size(), 1);
    const QUrl url = browser_.urls.first();
    QCOMPARE(url.scheme(), QString("https"));
    // An address under the domain reserved for examples, never a real site.
    QVERIFY2(url.host() == "example.com" || url.host().endsWith(".example.com"),
             qPrintable(url.toString()));
    QVERIFY(link->text().contains(url.host()));
    QVERIFY(dialog.isVisible());
    dialog.reject();
}

void TestAboutDialog::manualsArePdfFiles_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("phrases");
    QTest::newRow("English") << QString(kEnglishResource)
                             << QStringList{"User Guide", "Factory Reset", "Noise Gate"};
    QTest::newRow("Chinese") << QString(kChineseResource)
                             << QStringList{"使用说明书", "均衡器", "噪音门", "恢复出厂设置"};
    QTest::newRow("user manual") << QString(kUserManualResource) << QStringList{"Quick Start"};
}

void TestAboutDialog::manualsArePdfFiles() {
    QFETCH(QString, resource);
    QFETCH(QStringList, phrases);

    const QByteArray pdf = readBytes(resource);
    QVERIFY2(!pdf.isEmpty(), qPrintable(resource));
    QVERIFY(pdf.startsWith("%PDF-1."));
    // The end marker of a PDF may be followed by a line break, so it is searched in the last 64
    // bytes. A file cut short would lack it.
    QVERIFY(pdf.right(64).contains("%%EOF"));

    QString error;
    const QString text = pdfText(pdf, &error);
    // Comes before the phrases, since a failed extraction returns an empty text and would
    // otherwise be reported as a missing phrase.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString& phrase : phrases)
        QVERIFY2(text.contains(phrase), qPrintable(phrase));
}

namespace {

// What a manual's Markdown source says about its layout: the headings, and
// for each table its header cells and the first cell of each body row.
// A line of text as it compares with what the PDF tools extract: compatibility
// forms folded, blanks simplified.
QString comparable(QString text) {
    text = text.normalized(QString::NormalizationForm_KC);
    return text.simplified();
}

struct ManualOutline {
    QStringList headings;
    // Distinct headers only; tables with the same header cells share one entry.
    QList<QStringList> tableHeaders;
    // Taken from all tables together. Empty cells are dropped before the first is picked, so a row
    // with an empty first column is represented by its next cell.
    QStringList rowStarts;
};

// The outer bars yield empty pieces, which are dropped: "| key 3 | value |" gives "key 3" and
// "value". Stars and backticks go because the PDF shows their effect and not the signs.
QStringList tableCells(const QString& line) {
    QStringList cells;
    for (QString cell : line.split('|')) {
        cell.remove('*').remove('`');
        cell = comparable(cell);
        if (!cell.isEmpty())
            cells << cell;
    }
    return cells;
}

// A table is recognised by its separator line, with the header taken from the line above and the
// body from the lines below.
ManualOutline outlineOf(const QString& markdown) {
    ManualOutline outline;
    const QStringList lines = markdown.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith('#')) {
            // Works on a copy because remove changes the string in place. "## Chapter 3" is kept
            // as "Chapter 3".
            outline.headings << comparable(QString(line).remove(QRegularExpression("^#+")));
        } else if (line.startsWith("|---") && i > 0) {
            const QStringList header = tableCells(lines[i - 1]);
            if (!outline.tableHeaders.contains(header))
                outline.tableHeaders << header;
            // The body ends at the first line that does not start with a bar. Asking for value(0)
            // gives an empty string, and no failed access, when a row has no text at all.
            for (int row = i + 1; row < lines.size() && lines[row].startsWith('|'); ++row)
                outline.rowStarts << tableCells(lines[row]).value(0);
        }
    }
    return outline;
}

// Where a manual's Markdown source is in the tree.
QString manualSourcePath(const QString& source) {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + "/../resources/manuals/" +
           source;
}

// Each built manual and the source it is made from.
void addManualRows() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("source");
    QTest::newRow("English") << QString(kEnglishResource) << "user-guide.en.md";
    QTest::newRow("Chinese") << QString(kChineseResource) << "user-guide.zh.md";
    QTest::newRow("user manual") << QString(kUserManualResource) << "quick-start.md";
}

} // namespace

void TestAboutDialog::manualPagesBreakWell_data() {
    addManualRows();
}

namespace {

// The places where the PDF's pages break badly: a page that ends with a
// heading or with a table's header row alone, or that goes on with a table
// without showing its header row again.
QStringList pageFaults(const QByteArray& pdf, const ManualOutline& outline, QString* error) {
    // After a failed extraction the text is empty and no fault is found, so callers have to look
    // at the error before they trust an empty list.
    const QString text = pdfText(pdf, error);
    // The tool ends a page with a form feed, so splitting leaves an empty piece after the last
    // one, which is removed.
    QStringList pages = text.split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QStringList faults;
    for (int page = 0; page < pages.size(); ++page) {
        QStringList lines;
        for (const QString& line : pages[page].split('\n'))
            if (!comparable(line).isEmpty())
                lines << comparable(line);
        // Pages count from 1, the index from 0. The number has to go, or it would hide a heading
        // or a header row that is really the last text on the page.
        if (!lines.isEmpty() && lines.last() == QString::number(page + 1))
            lines.removeLast(); // the page number
        // The checks below take the first and last line, which a blank page does not have.
        if (lines.isEmpty())
            continue;
        const QString where = QString("page %1: ").arg(page + 1);
        if (outline.headings.contains(lines.last()))
            faults << where + "ends with the heading " + lines.last();
        // The cells of a row are expected on lines of their own, so a header of two cells is
        // compared with the last two lines of the page.
        for (const QStringList& header : outline.tableHeaders)
            if (lines.size() >= header.size() && lines.mid(lines.size() - header.size()) == header)
                faults << where + "ends with the header row " + header.join(" | ");
        // The first page cannot go on with a table from an earlier one. Elsewhere, a body row's
        // first cell at the top means that the header was not repeated.
        if (page > 0 && outline.rowStarts.contains(lines.first()))
            faults << where + "goes on with a table without its header row: " + lines.first();
        // A heading and the line that introduces a table, left behind by it.
        if (lines.size() >= 2 && outline.headings.contains(lines[lines.size() - 2]) &&
            page + 1 < pages.size()) {
            // The whole next page becomes one line with single blanks, so the header is found
            // whether its cells were extracted on one line or on several.
            const QString next = comparable(pages[page + 1]);
            for (const QStringList& header : outline.tableHeaders)
                if (next.startsWith(header.join(' '))) {
                    faults << where + "the heading " + lines[lines.size() - 2] +
                                  " stays behind its table";
                    // One report for a page is enough, even if several headers match the start of
                    // the next page.
                    break;
                }
        }
    }
    return faults;
}

} // namespace

// The shipped manuals break their pages well.
void TestAboutDialog::manualPagesBreakWell() {
    QFETCH(QString, resource);
    QFETCH(QString, source);
    const QString sourcePath = manualSourcePath(source);
    const QByteArray markdown = readBytes(sourcePath);
    QVERIFY2(!markdown.isEmpty(), qPrintable(sourcePath));
    const ManualOutline outline = outlineOf(QString::fromUtf8(markdown));
    QVERIFY(outline.headings.size() > 0);

    QString error;
    const QStringList faults = pageFaults(readBytes(resource), outline, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void TestAboutDialog::manualToolBreaksPagesWell_data() {
    QTest::addColumn<int>("tables"); // every how many sections one has a table
    // Zero stands for no tables at all; with 3, sections 3, 6, 9 and so on up to 60 get one.
    QTest::newRow("headings over text") << 0;
    QTest::newRow("headings over tables") << 1;
    QTest::newRow("both") << 3;
}

// The manual tool on sources whose sections fall on every place of a page:
// headings stay with what they head, table header rows with their tables.
void TestAboutDialog::manualToolBreaksPagesWell() {
    QFETCH(int, tables);
    const QString tool = QString::fromUtf8(kManualTool);
    QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool));

    QString markdown = "# A generated guide\n\n";
    for (int section = 1; section <= 60; ++section) {
        markdown += QString("## Chapter %1\n\n").arg(section);
        for (int paragraph = 0; paragraph < section % 5 + 1; ++paragraph)
            markdown += QString("Paragraph %1 of section %2, long enough to fill a line or "
                                "so of the page with words.\n\n")
                            .arg(paragraph + 1)
                            .arg(section);
        if (tables > 0 && section % tables == 0) {
            markdown +=
                QString("Settings of section %1:\n\n| key %1 | value |\n|---|---|\n").arg(section);
            for (int row = 0; row < section % 4 + 2; ++row)
                markdown += QString("| row %1.%2 | some value |\n").arg(section).arg(row + 1);
            markdown += "\n";
        }
    }
    QString error;
    const QByteArray pdf = pdfOfMarkdown(tool, markdown, &error);
    QVERIFY2(!pdf.isEmpty(), qPrintable(error));
    const QStringList faults = pageFaults(pdf, outlineOf(markdown), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

namespace {

// The text of a Markdown source as a reader sees it: without heading and list
// marks, table rules and bars, emphasis marks and code quotes.
QString plainTextOf(const QString& markdown) {
    static const QRegularExpression tableRule("^\\|[-|: ]+\\|$");
    static const QRegularExpression headingMark("^#+\\s+");
    static const QRegularExpression listMark("^([-*+]|\\d+\\.)\\s+");
    QStringList lines;
    for (QString line : markdown.split('\n')) {
        line = line.trimmed();
        if (tableRule.match(line).hasMatch())
            continue;
        if (line.startsWith('#'))
            line.remove(headingMark);
        else
            line.remove(listMark);
        line.replace('|', ' ');
        line.remove('*').remove('`');
        lines << line;
    }
    return lines.join('\n');
}

// Chinese characters and full-width signs: a line may break between any two.
bool isWide(char32_t c) {
    return QChar::script(c) == QChar::Script_Han || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// The words of a text in reading order, as a search finds them: the runs of
// letters, digits and signs between blanks, and each wide character on its
// own, so that where the lines of a page break does not matter. A word broken
// after its hyphen at the end of a line is one word.
QStringList wordsOf(QString text) {
    static const QRegularExpression brokenAfterHyphen("(\\w-)\\n(?=\\w)");
    text.replace(brokenAfterHyphen, "\\1");
    QStringList words;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c)) {
            endWord();
        } else if (isWide(c)) {
            endWord();
            words << QString::fromUcs4(&c, 1);
        } else {
            word += QString::fromUcs4(&c, 1);
        }
    }
    endWord();
    return words;
}

// The first word of the source that the PDF's text does not have, in the
// source's order, with the words before it; empty when every one is there.
// The PDF may have words of its own in between: list numbers, page numbers
// and table header rows repeated on a new page.
QString firstMissingWord(const QStringList& source, const QStringList& pdf) {
    int at = 0;
    for (int i = 0; i < source.size(); ++i) {
        const int found = pdf.indexOf(source[i], at);
        if (found < 0)
            return QString("\"%1\" (word %2 of %3, after \"%4\")")
                .arg(source[i])
                .arg(i + 1)
                .arg(source.size())
                .arg(source.mid(qMax(0, i - 8), qMin(i, 8)).join(' '));
        at = found + 1;
    }
    return QString();
}

} // namespace

void TestAboutDialog::manualsKeepEveryWord_data() {
    addManualRows();
}

// Every word of a manual's source is in its PDF's text, as written and in
// order, so that a viewer finds and copies it.
void TestAboutDialog::manualsKeepEveryWord() {
    QFETCH(QString, resource);
    QFETCH(QString, source);
    const QString sourcePath = manualSourcePath(source);
    const QByteArray markdown = readBytes(sourcePath);
    QVERIFY2(!markdown.isEmpty(), qPrintable(sourcePath));
    const QStringList words = wordsOf(plainTextOf(QString::fromUtf8(markdown)));
    QVERIFY(words.size() > 100);

    QString error;
    const QString text = pdfText(readBytes(resource), &error, {"-raw"});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString missing = firstMissingWord(words, wordsOf(text));
    QVERIFY2(missing.isEmpty(), qPrintable("missing from the PDF's text: " + missing));
}

// The manual tool keeps the text of words that the Latin font would join
// into ligatures, in every kind of text a manual has.
void TestAboutDialog::manualToolKeepsEveryWord() {
    const QString tool = QString::fromUtf8(kManualTool);
    QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool));

    const QString markdown =
        "# Fifty official affixes\n\n"
        "Efficient staff shuffle the settings: fitting attention, flat raffles, "
        "the fjord's skiffs, a stiff buffet and the afterthought of the 3rd "
        "Thursday.\n\n"
        "## *Stiff* traffic, **flights** and `offsets`\n\n"
        "- difficult **effects** of *sniffing* the fluffy waffles;\n"
        "- the soft shift of a lofty gift.\n\n"
        "1. Suffix the first filter.\n"
        "2. Buffer the butter, then flatten it.\n\n"
        "| affix | ruffled fifth |\n"
        "|---|---|\n"
        "| stuffing | **fifteen** flutters |\n"
        "| ``tt ti fi ff`` | attitude of the little kitten |\n";
    QString error;
    const QByteArray pdf = pdfOfMarkdown(tool, markdown, &error);
    QVERIFY2(!pdf.isEmpty(), qPrintable(error));
    const QString text = pdfText(pdf, &error, {"-raw"});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString missing = firstMissingWord(wordsOf(plainTextOf(markdown)), wordsOf(text));
    QVERIFY2(missing.isEmpty(), qPrintable("missing from the PDF's text: " + missing));
}

// ---------------------------------------------------------------------------
// The actions of one real window.

class TestHelpActions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aboutRunsTheDialog();
    void manualOpensAFreshPrivateCopy_data();
    void manualOpensAFreshPrivateCopy();
    void manualCopyFailureIsShown();
    void plantedLinkIsReplaced_data();
    void plantedLinkIsReplaced();
    void foreignFolderIsRefused_data();
    void foreignFolderIsRefused();
    void folderIsMadePrivate();
    void copyOutlivesTheProcess();
    void manualOpenFailureIsShown();
    void exitNoKeepsTheWindow();
    void exitYesEndsTheEventLoop();

private:
    void triggerManual(const QString& action);
    QAction* action(const QString& name) const { return window_->findChild<QAction*>(name); }

    TraceRecorder* trace_ = nullptr;
    MainWindow* window_ = nullptr;
    UrlRecorder viewer_;
    QStringList planted_;
};

void TestHelpActions::initTestCase() {
    QDesktopServices::setUrlHandler("file", &viewer_, "open");
    trace_ = new TraceRecorder;
    window_ = new MainWindow;
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void TestHelpActions::cleanupTestCase() {
    delete window_;
    delete trace_;
    QDesktopServices::unsetUrlHandler("file");
    for (const QString& path : std::as_const(planted_))
        QFile::remove(path);
}

void TestHelpActions::triggerManual(const QString& name) {
    if (name == "on_actionUser_Manual_triggered") {
        // Nothing in the window reaches this slot; call it by name.
        QVERIFY(QMetaObject::invokeMethod(window_, "on_actionUser_Manual_triggered"));
        return;
    }
    QAction* a = action(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

void TestHelpActions::aboutRunsTheDialog() {
    ModalAnswerer answerer;
    bool sawDialog = false;
    answerer.answerWith([&](QWidget* box) {
        auto* dialog = qobject_cast<CustomDialog*>(box);
        if (!dialog)
            return;
        sawDialog = true;
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QAction* about = action("actionAbout");
    QVERIFY(about);
    about->trigger();
    QVERIFY(answerer.failures().isEmpty());
    QCOMPARE(answerer.records().size(), 1);
    QVERIFY(sawDialog);
    QCOMPARE(answerer.records().first().parent.data(), static_cast<QWidget*>(window_));
    QVERIFY(window_->findChildren<CustomDialog*>().isEmpty());
}

void TestHelpActions::manualOpensAFreshPrivateCopy_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("debugLines");
    QTest::newRow("English") << "actionEnglish_Manual" << kEnglishResource
                             << "Velqor(ORV-4) Instruction.pdf" << QStringList{"English"};
    QTest::newRow("Chinese") << "actionChinese_Manual" << kChineseResource
                             << "Velqor\uFF08ORV-4\uFF09说明书.pdf" << QStringList{"Chinese"};
    QTest::newRow("user manual") << "on_actionUser_Manual_triggered" << kUserManualResource
                                 << "manual.pdf" << QStringList();
}

void TestHelpActions::manualOpensAFreshPrivateCopy() {
    QFETCH(QString, trigger);
    QFETCH(QString, resource);
    QFETCH(QString, fileName);
    QFETCH(QStringList, debugLines);
    const QByteArray expected = readBytes(resource);
    QVERIFY(!expected.isEmpty());

    // Someone else got there first: a file of the manual's name in the shared
    // temporary folder.
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString plantedPath = shared + "/" + fileName;
    if (!QFile::exists(plantedPath)) {
        QVERIFY(writeFile(plantedPath, "planted"));
        planted_ << plantedPath;
    }
    const QByteArray plantedBytes = readBytes(plantedPath);

    ModalAnswerer answerer; // no box is expected: any box fails the test
    viewer_.urls.clear();
    trace_->clear();
    triggerManual(trigger);
    QCOMPARE(trace_->lines(), debugLines);
    QCOMPARE(viewer_.urls.size(), 1);
    const QString opened = viewer_.urls.first().toLocalFile();
    QCOMPARE(QFileInfo(opened).fileName(), fileName);
    QVERIFY(QFileInfo(opened).canonicalFilePath() != QFileInfo(plantedPath).canonicalFilePath());
    QCOMPARE(readBytes(opened), expected);
    QCOMPARE(readBytes(plantedPath), plantedBytes);

    // The copy lies in the user's cache, in a folder only this user can
    // enter.
    const QFileInfo folder(QFileInfo(opened).absolutePath());
    QCOMPARE(folder.canonicalFilePath(), QFileInfo(manualFolder()).canonicalFilePath());
    QVERIFY(!folder.isSymLink());
    QCOMPARE(folder.permissions() & kAllPermissions,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No part written under a temporary name is left behind.
    QCOMPARE(QDir(folder.absoluteFilePath()).entryList({".*"}, QDir::Files | QDir::Hidden),
             QStringList());

    // A copy altered since is written afresh the second time.
    QVERIFY(writeFile(opened, "altered"));
    viewer_.urls.clear();
    triggerManual(trigger);
    QCOMPARE(viewer_.urls.size(), 1);
    QCOMPARE(viewer_.urls.first().toLocalFile(), opened);
    QCOMPARE(readBytes(opened), expected);
    QVERIFY(answerer.records().isEmpty());
}

void TestHelpActions::manualCopyFailureIsShown() {
    viewer_.urls.clear();
    triggerManual("actionEnglish_Manual");
    QCOMPARE(viewer_.urls.size(), 1);
    const QString copy = viewer_.urls.first().toLocalFile();

    // A directory where the copy should go: the copy fails, also for root.
    QVERIFY(QFile::remove(copy));
    QVERIFY(QDir().mkdir(copy));
    viewer_.urls.clear();
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    triggerManual("actionEnglish_Manual");
    QVERIFY(QDir().rmdir(copy));

    QVERIFY(answerer.failures().isEmpty());
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().first().icon, QMessageBox::Warning);
    QCOMPARE(answerer.records().first().parent.data(), static_cast<QWidget*>(window_));
    QVERIFY(viewer_.urls.isEmpty());

    // With the way clear again the manual opens as before.
    triggerManual("actionEnglish_Manual");
    QCOMPARE(viewer_.urls.size(), 1);
    QCOMPARE(readBytes(copy), readBytes(kEnglishResource));
}

void TestHelpActions::plantedLinkIsReplaced_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("link to a missing file") << false;
}

// A link planted under the copy's name is replaced by the copy; the file it
// points to is neither written nor created.
void TestHelpActions::plantedLinkIsReplaced() {
    QFETCH(bool, targetExists);
    QVERIFY(QDir().mkpath(manualFolder()));
    const QString copy = manualFolder() + "/Velqor(ORV-4) Instruction.pdf";
    QFile::remove(copy);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim");
    if (targetExists)
        QVERIFY(writeFile(victim, "victim"));
    QVERIFY(QFile::link(victim, copy));

    ModalAnswerer answerer; // no box is expected
    viewer_.urls.clear();
    triggerManual("actionEnglish_Manual");
    QVERIFY(answerer.records().isEmpty());
    QCOMPARE(viewer_.urls.size(), 1);
    QCOMPARE(viewer_.urls.first().toLocalFile(), copy);
    QVERIFY(!QFileInfo(copy).isSymLink());
    QCOMPARE(readBytes(copy), readBytes(kEnglishResource));
    if (targetExists)
        QCOMPARE(readBytes(victim), QByteArray("victim"));
    else
        QVERIFY(!QFileInfo::exists(victim));
}

void TestHelpActions::foreignFolderIsRefused_data() {
    QTest::addColumn<bool>("link");
    QTest::newRow("a link to another folder") << true;
    // Only root can give a folder to another user.
    if (::geteuid() == 0)
        QTest::newRow("another user's folder") << false;
}

// A manual folder that is a link or belongs to someone else is not used: the
// user is told, nothing is written into it and nothing is opened.
void TestHelpActions::foreignFolderIsRefused() {
    QFETCH(bool, link);
    const QString folder = manualFolder();
    QVERIFY(QDir(folder).removeRecursively());
    QTemporaryDir elsewhere;
    if (link) {
        QVERIFY(QFile::link(elsewhere.path(), folder));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }
    const QString inside = link ? elsewhere.path() : folder;
    const QFile::Permissions before = QFileInfo(inside).permissions();

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    viewer_.urls.clear();
    trace_->clear();
    triggerManual("actionEnglish_Manual");
    const QStringList entries =
        QDir(inside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QFile::Permissions after = QFileInfo(inside).permissions();
    if (link)
        QVERIFY(QFile::remove(folder));
    else
        QVERIFY(QDir(folder).removeRecursively());

    QVERIFY(answerer.failures().isEmpty());
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().first().icon, QMessageBox::Warning);
    QVERIFY(viewer_.urls.isEmpty());
    QCOMPARE(entries, QStringList());
    QCOMPARE(after, before);
    QCOMPARE(trace_->lines().filter("Cannot create a folder for the manual").size(), 1);
}

// A manual folder that others can read is closed to them before use.
void TestHelpActions::folderIsMadePrivate() {
    QVERIFY(QDir().mkpath(manualFolder()));
    QVERIFY(QFile::setPermissions(manualFolder(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther | QFile::WriteOther));
    viewer_.urls.clear();
    triggerManual("actionChinese_Manual");
    QCOMPARE(viewer_.urls.size(), 1);
    QCOMPARE(QFileInfo(manualFolder()).permissions() & kAllPermissions,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A viewer still showing a manual keeps its file when the panel quits: the
// copy that a run of its own left behind is still there, whole, and opening
// the manual again opens the copy at the same place.
void TestHelpActions::copyOutlivesTheProcess() {
    const QString copy = manualFolder() + "/Velqor(ORV-4) Instruction.pdf";
    QFile::remove(copy);
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), {kOpenManualAndQuit});
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QString opened = QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    QCOMPARE(opened, copy);
    QCOMPARE(readBytes(copy), readBytes(kEnglishResource));

    viewer_.urls.clear();
    triggerManual("actionEnglish_Manual");
    QCOMPARE(viewer_.urls.size(), 1);
    QCOMPARE(viewer_.urls.first().toLocalFile(), copy);
    QCOMPARE(readBytes(copy), readBytes(kEnglishResource));
}

void TestHelpActions::manualOpenFailureIsShown() {
    // A handler that cannot be called makes the desktop's open fail.
    QDesktopServices::setUrlHandler("file", &viewer_, "noSuchSlot");
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    triggerManual("actionChinese_Manual");
    QDesktopServices::setUrlHandler("file", &viewer_, "open");

    QVERIFY(answerer.failures().isEmpty());
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().first().icon, QMessageBox::Warning);
}

void TestHelpActions::exitNoKeepsTheWindow() {
    // A connected device, to see that No leaves the connection alone.
    FakeDevice device;
    window_->update_outlist();
    window_->update_inlist();
    QAction* entry = nullptr;
    const QList<QAction*> entries = window_->findChild<QMenu*>("menuMIDI_Out")->actions();
    for (QAction* a : entries)
        if (a->text() == device.outputLabel())
            entry = a;
    QVERIFY2(entry, qPrintable(device.outputLabel()));
    entry->trigger();
    QVERIFY(window_->midiOut->connected && window_->midiIn->connected);
    QTRY_VERIFY(!window_->start_read_flag);
    QVERIFY(midistandin::waitUntilDrained(5000));
    device.clearReceived();

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::No);
    // Run inside the event loop, where a quit would take effect: the loop ends
    // with this test's own code only when nothing quit it before.
    QTimer::singleShot(0, window_, [this] {
        action("actionExit")->trigger();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(7); });
    });
    QCOMPARE(QCoreApplication::exec(), 7);

    QVERIFY(answerer.failures().isEmpty());
    QCOMPARE(answerer.records().size(), 1);
    const ModalAnswerer::Record box = answerer.records().first();
    QCOMPARE(box.title, QString("Exit Application"));
    QCOMPARE(box.text, QString("Do you really want to exit?"));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.parent.data(), static_cast<QWidget*>(window_));
    QVERIFY(window_->isVisible());
    QVERIFY(window_->midiOut->connected && window_->midiIn->connected);
    QVERIFY(midistandin::waitUntilDrained(5000));
    QCOMPARE(device.messageCount(), 0);

    window_->midiOut->disconnect();
    window_->midiIn->disconnect();
}

void TestHelpActions::exitYesEndsTheEventLoop() {
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    // The fallback ends the loop with another code if Yes did not.
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    fallback.start(60000);
    QTimer::singleShot(0, window_, [this] { action("actionExit")->trigger(); });
    const int code = QCoreApplication::exec();
    fallback.stop();

    QCOMPARE(code, 0);
    QVERIFY(answerer.failures().isEmpty());
    QCOMPARE(answerer.records().size(), 1);
}

// The child run of copyOutlivesTheProcess.
int openTheManualAndQuit() {
    UrlRecorder viewer;
    QDesktopServices::setUrlHandler("file", &viewer, "open");
    // Stays 1 unless exactly one URL was opened and no box appeared, so the parent sees a failure
    // in its exit code.
    int code = 1;
    {
        // The inner block destroys the window first, then the answerer and the recorder, all
        // before the URL handler is removed.
        TraceRecorder quiet;
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok); // a box would mean a failure
        MainWindow window;
        window.findChild<QAction*>("actionEnglish_Manual")->trigger();
        if (answerer.records().isEmpty() && viewer.urls.size() == 1) {
            // Printed as UTF-8, which is how the parent reads it back.
            std::printf("%s\n", viewer.urls.first().toLocalFile().toUtf8().constData());
            code = 0;
        }
    }
    QDesktopServices::unsetUrlHandler("file");
    return code;
}

int main(int argc, char** argv) {
    // Keeps the manual copies out of the user's real cache.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kOpenManualAndQuit) == 0)
        return openTheManualAndQuit();
    // A clean test cache to start with.
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    int failures = 0;
    {
        TestAboutDialog about;
        failures += QTest::qExec(&about, argc, argv);
    }
    {
        TestHelpActions actions;
        failures += QTest::qExec(&actions, argc, argv);
    }
    return failures;
}

#include "tst_help.moc"
