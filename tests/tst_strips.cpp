// Signal-flow strips, page switching and the control styling of a real window.

#include "app/mainwindow.h"
#include "support/stylechangecounter.h"
#include "support/tracerecorder.h"
#include "ui/scrollareawidgetcontents.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {

const QString kOrangeSheet("QGroupBox {background-color: orange;border: 2px solid orange;}");
const QColor kGrey(210, 210, 210);
const QColor kOrange(255, 165, 0);

// Gives an empty string when the resource can't be opened; sliderLooks() rules that out before it
// compares.
QString resourceText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The content widget painted on its own, without its children.
QImage renderAlone(QWidget* content) {
    QImage image(content->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Empty flags leave out both DrawChildren and DrawWindowBackground, so neither the boxes nor a
    // background covers what the content's own paint event draws on the white.
    content->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A pixel well inside the left and the right tab of a box.
QPoint leftTabPoint(const QGroupBox* box) {
    // geometry() is in the parent's coordinates, so the point fits the image from renderAlone()
    // only while the box is a direct child of that content. A box at x 100 gives x 88.
    return box->geometry().topLeft() + QPoint(-12, box->height() / 2);
}
QPoint rightTabPoint(const QGroupBox* box) {
    // left + width is already the first column outside, so a box at x 100 and 200 wide gives x
    // 312.
    return box->geometry().topLeft() + QPoint(box->width() + 12, box->height() / 2);
}

// Records the presses a widget receives.
class PressRecorder : public QObject {
public:
    struct Press {
        QPointF position;
        QPointF globalPosition;
    };
    QList<Press> presses;
    // Returning false lets the press go on to the watched widget, so recording it doesn't change
    // what the program does with it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            presses.append({e->position(), e->globalPosition()});
        }
        return false;
    }
};

// Delivers the press at once, within this call, and takes the two positions separately so that
// they may disagree. The page switch goes by the global one: a press sent to the window with local
// (0, 0) still switches when the global point is in an input box, even if that box's page is
// hidden.
void sendPress(QWidget* target, const QPoint& local, const QPoint& global) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

// All tests share one window, so each has to undo what init() doesn't: init() selects LINE IN
// again but leaves slider looks and check boxes as they are.
class TestStrips : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // QtTest runs the slots in declaration order. This one has to stay first, as any switch to MIC
    // IN turns mic_groupBox orange for good.
    void startState();
    void tabColours_data();
    void tabColours();
    void contentWithoutBoxes();
    void drawmapWithoutBox();

    void pressOnOtherInputSwitches_data();
    void pressOnOtherInputSwitches();
    void pressElsewhereChangesNothing();
    void pressOnOwnBoxKeepsPage();
    void cornerPixelRule_data();
    void cornerPixelRule();
    void tabAreasForwardToLineBox_data();
    void tabAreasForwardToLineBox();
    void pressOnTabSwitchesNothing();

    void sliderLooks();
    void sameLookIsNotRestyled();
    void typeBoxesStyled();

    void stripTextsFit_data();
    void stripTextsFit();
    void noiseGateLabelsShareTheirFace();

private:
    // Kept out of the slots section, where QtTest would run it as a test.
    void selectLineIn();
    std::unique_ptr<MainWindow> window_;
    Ui::MainWindow* ui_ = nullptr;
};

void TestStrips::initTestCase() {
    window_ = std::make_unique<MainWindow>();
    ui_ = window_->ui;
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The hidden page is laid out only once shown: show it once.
    ui_->stackedWidget->setCurrentIndex(1);
    // Layout requests are posted events; switching straight back would leave the second page
    // without its final geometry, which later tests use to press on its boxes while it is hidden.
    QCoreApplication::processEvents();
    ui_->stackedWidget->setCurrentIndex(0);
    QCoreApplication::processEvents();
}

// Runs before each test function and again before each data row, so a row never inherits the page
// of the row before. The name is wrapped in a QByteArray because comparing two char pointers would
// compare addresses.
void TestStrips::init() {
    if (QByteArray(QTest::currentTestFunction()) != "startState")
        selectLineIn();
}

// Back to the start: LINE IN selected, by a press on the MIC IN page's LINE IN box.
void TestStrips::selectLineIn() {
    TraceRecorder quiet;
    // mapToGlobal() works for this box whether or not its page is showing. If LINE IN is already
    // selected, the press just selects it again.
    sendPress(window_.get(), QPoint(), ui_->Line_groupBox->mapToGlobal(QPoint(2, 2)));
}

// As the constructor leaves the window (the first test: nothing pressed yet).
void TestStrips::startState() {
    // currentPage counts from 1 and the stacked widget from 0: LINE IN is 1 and 0, MIC IN is 2 and
    // 1.
    QCOMPARE(window_->currentPage, 1);
    QCOMPARE(ui_->stackedWidget->currentIndex(), 0);
    QCOMPARE(ui_->scrollAreaWidgetContents->currentPage, 1);
    QCOMPARE(ui_->scrollAreaWidgetContents_2->currentPage, 1);
    QCOMPARE(ui_->Line2_groupBox->styleSheet(), kOrangeSheet);
    QVERIFY(ui_->mic_groupBox->styleSheet() != kOrangeSheet);
    QVERIFY(ui_->scrollAreaWidgetContents_2->getDrawFrame(1));
    QVERIFY(!ui_->scrollAreaWidgetContents_2->getDrawFrame(2));
    for (ScrollAreaWidgetContents* c :
         {ui_->scrollAreaWidgetContents, ui_->scrollAreaWidgetContents_2}) {
        QCOMPARE(c->lineGroupBox, ui_->Line_groupBox);
        QCOMPARE(c->micGroupBox, ui_->mic_groupBox);
        QCOMPARE(c->line2GroupBox, ui_->Line2_groupBox);
        QCOMPARE(c->mic2GroupBox, ui_->mic2_groupBox);
    }
    // A content widget that was never told its page paints LINE IN.
    QCOMPARE(ScrollAreaWidgetContents().currentPage, 1);
}

void TestStrips::tabColours_data() {
    QTest::addColumn<bool>("linePage");
    QTest::addColumn<int>("page");
    QTest::newRow("LINE IN page, LINE IN selected") << true << 1;
    QTest::newRow("MIC IN page, MIC IN selected") << false << 2;
    QTest::newRow("MIC IN page, any other number is MIC IN") << false << 7;
}

void TestStrips::tabColours() {
    QFETCH(bool, linePage);
    QFETCH(int, page);
    ScrollAreaWidgetContents* content =
        linePage ? ui_->scrollAreaWidgetContents_2 : ui_->scrollAreaWidgetContents;
    QGroupBox* selected = linePage ? ui_->Line2_groupBox : ui_->mic_groupBox;
    QGroupBox* other = linePage ? ui_->mic2_groupBox : ui_->Line_groupBox;
    // Tells only the content widget, so what it paints can be chosen without switching the
    // window's page.
    content->setcurrectpage(page);
    const QImage image = renderAlone(content);
    // Put back before the checks: a failed QCOMPARE returns from the function, and the shared
    // window would keep the wrong number.
    content->setcurrectpage(window_->currentPage);

    QCOMPARE(image.pixelColor(leftTabPoint(selected)), kOrange);
    QCOMPARE(image.pixelColor(rightTabPoint(selected)), kOrange);
    QCOMPARE(image.pixelColor(leftTabPoint(other)), kGrey);
    QCOMPARE(image.pixelColor(rightTabPoint(other)), kGrey);
    // Beyond the tabs' width nothing is painted.
    for (const QPoint& beyond :
         {leftTabPoint(selected) - QPoint(14, 0), rightTabPoint(other) + QPoint(14, 0)}) {
        QVERIFY(image.pixelColor(beyond) != kOrange);
        QVERIFY(image.pixelColor(beyond) != kGrey);
    }
}

void TestStrips::contentWithoutBoxes() {
    ScrollAreaWidgetContents content;
    content.resize(200, 100);
    for (int page : {1, 2}) {
        content.setcurrectpage(page);
        TraceRecorder trace;
        const QImage image = renderAlone(&content);
        // One paint warns twice, where a single drawmap() call warns once, and leaves the image as
        // it was filled.
        QCOMPARE(trace.lines(QtWarningMsg),
                 QStringList({"groupBox is null!", "groupBox is null!"}));
        QImage blank(image.size(), image.format());
        blank.fill(Qt::white);
        QCOMPARE(image, blank);
    }
}

void TestStrips::drawmapWithoutBox() {
    ScrollAreaWidgetContents content;
    TraceRecorder trace;
    // Called outside a paint event. Had it gone on to open a painter on the widget, Qt's own
    // warnings would join the list and the comparison would fail.
    content.drawmap();
    QCOMPARE(trace.lines(QtWarningMsg), QStringList({"groupBox is null!"}));
}

// The last two targets lie inside the box. A plain QLabel ignores mouse presses, so Qt passes the
// event up the parent chain and the window sees it with the same global position.
void TestStrips::pressOnOtherInputSwitches_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("the MIC IN box") << "mic2_groupBox";
    QTest::newRow("a block label in it") << "label_mic2_reverb";
    QTest::newRow("an arrow in it") << "next_arrow_72";
}

void TestStrips::pressOnOtherInputSwitches() {
    QFETCH(QString, target);
    auto* w = window_->findChild<QWidget*>(target);
    QVERIFY(w);
    {
        TraceRecorder trace;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QVERIFY(trace.contains("in mic"));
    }
    QCOMPARE(window_->currentPage, 2);
    QCOMPARE(ui_->stackedWidget->currentIndex(), 1);
    QCOMPARE(ui_->scrollAreaWidgetContents->currentPage, 2);
    QCOMPARE(ui_->scrollAreaWidgetContents_2->currentPage, 2);
    QCOMPARE(ui_->mic_groupBox->styleSheet(), kOrangeSheet);
    QVERIFY(ui_->scrollAreaWidgetContents->getDrawFrame(2));
    const QImage image = renderAlone(ui_->scrollAreaWidgetContents);
    QCOMPARE(image.pixelColor(leftTabPoint(ui_->mic_groupBox)), kOrange);
    QCOMPARE(image.pixelColor(leftTabPoint(ui_->Line_groupBox)), kGrey);

    // And back: a press on the MIC IN page's LINE IN box.
    {
        TraceRecorder trace;
        QTest::mouseClick(ui_->Line_groupBox, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(trace.contains("in line"));
    }
    QCOMPARE(window_->currentPage, 1);
    QCOMPARE(ui_->stackedWidget->currentIndex(), 0);
    QCOMPARE(ui_->scrollAreaWidgetContents->currentPage, 1);
    QCOMPARE(ui_->scrollAreaWidgetContents_2->currentPage, 1);
    QCOMPARE(ui_->Line2_groupBox->styleSheet(), kOrangeSheet);
    // Once orange, the MIC IN page's own box stays orange.
    QCOMPARE(ui_->mic_groupBox->styleSheet(), kOrangeSheet);
}

void TestStrips::pressElsewhereChangesNothing() {
    TraceRecorder trace;
    // The preset bar's empty middle, on the page content.
    QWidget* content = ui_->scrollAreaWidgetContents_2;
    const QPoint spot(content->width() / 2, 20);
    // Makes sure the click lands on the content itself and not on a child widget.
    QCOMPARE(content->childAt(spot), nullptr);
    QTest::mouseClick(content, Qt::LeftButton, {}, spot);
    QCOMPARE(window_->currentPage, 1);
    QCOMPARE(ui_->stackedWidget->currentIndex(), 0);
    QCOMPARE(trace.count("in line") + trace.count("in mic"), 0);
    const QStringList lines = trace.lines(QtDebugMsg);
    // One line of each kind shows that the press reached the handler once and was checked against
    // the boxes, so the page stayed because of that check and not because the press got lost.
    QCOMPARE(lines.filter("globalPos:").size(), 1);
    QCOMPARE(lines.filter("lineGroupBoxGlobalGeometry:").size(), 1);
    QCOMPARE(lines.filter("mic2GroupBoxGlobalGeometry:").size(), 1);
}

void TestStrips::pressOnOwnBoxKeepsPage() {
    const QString micSheet = ui_->mic2_groupBox->styleSheet();
    TraceRecorder trace;
    // On the LINE IN page its own box lies where the hidden page's LINE IN box
    // lies, so the press selects LINE IN again: nothing visible changes.
    QTest::mouseClick(ui_->Line2_groupBox, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(window_->currentPage, 1);
    QCOMPARE(ui_->stackedWidget->currentIndex(), 0);
    QCOMPARE(ui_->Line2_groupBox->styleSheet(), kOrangeSheet);
    QCOMPARE(ui_->mic2_groupBox->styleSheet(), micSheet);
}

// The box's area includes its last row and column and ends there. For a box of 200 by 100 the
// pixel (199, 99) switches, while (200, 99) and (199, 100) don't. -9999 isn't an offset: it marks
// the row that uses the top-left pixel.
void TestStrips::cornerPixelRule_data() {
    QTest::addColumn<int>("dx"); // relative to the box's bottom-right pixel
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("switches");
    QTest::newRow("bottom-right pixel") << 0 << 0 << true;
    QTest::newRow("one to the right") << 1 << 0 << false;
    QTest::newRow("one below") << 0 << 1 << false;
    QTest::newRow("top-left pixel") << -9999 << -9999 << true;
}

void TestStrips::cornerPixelRule() {
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, switches);
    QGroupBox* box = ui_->mic2_groupBox;
    QPoint local(box->width() - 1 + dx, box->height() - 1 + dy);
    if (dx == -9999)
        local = QPoint(0, 0);
    TraceRecorder trace;
    sendPress(window_.get(), QPoint(), box->mapToGlobal(local));
    QCOMPARE(window_->currentPage, switches ? 2 : 1);
    QCOMPARE(ui_->stackedWidget->currentIndex(), switches ? 1 : 0);
}

// Each area is 20 columns wide. The left one runs from -20 to -1 and leaves out the box; the right
// one runs from 0 to 19 and starts on the box's own last column. Rows count only within the box's
// height.
void TestStrips::tabAreasForwardToLineBox_data() {
    QTest::addColumn<int>("x"); // relative to the box's left column / right column
    QTest::addColumn<bool>("fromRight");
    QTest::addColumn<int>("y"); // 0 top row, 1 bottom row, 2 middle, -1 above, 3 below
    QTest::addColumn<bool>("forwarded");
    QTest::newRow("left area, outer column") << -20 << false << 2 << true;
    QTest::newRow("left area, inner column") << -1 << false << 2 << true;
    QTest::newRow("left of the left area") << -21 << false << 2 << false;
    QTest::newRow("left area, top row") << -10 << false << 0 << true;
    QTest::newRow("left area, bottom row") << -10 << false << 1 << true;
    QTest::newRow("left area, above the box") << -10 << false << -1 << false;
    QTest::newRow("left area, below the box") << -10 << false << 3 << false;
    QTest::newRow("right area, the box's last column") << 0 << true << 2 << true;
    QTest::newRow("right area, outer column") << 19 << true << 2 << true;
    QTest::newRow("right of the right area") << 20 << true << 2 << false;
    QTest::newRow("inside the box") << 5 << false << 2 << false;
}

void TestStrips::tabAreasForwardToLineBox() {
    QFETCH(int, x);
    QFETCH(bool, fromRight);
    QFETCH(int, y);
    QFETCH(bool, forwarded);
    // The content of either page forwards to the same box, the LINE IN page's own, so one geometry
    // serves for both.
    for (ScrollAreaWidgetContents* content :
         {ui_->scrollAreaWidgetContents_2, ui_->scrollAreaWidgetContents}) {
        const QRect box = ui_->Line2_groupBox->geometry();
        // A box at left 100 and 200 wide has its last column at 299: x 19 gives 318, still
        // forwarded, and x 20 gives 319, which isn't.
        const int px = (fromRight ? box.left() + box.width() - 1 : box.left()) + x;
        const int rows[] = {box.top(), box.top() + box.height() - 1, box.center().y(),
                            box.top() - 1, box.top() + box.height()};
        // The codes 0 to 2 index the array directly; -1 becomes index 3, the row above, and 3
        // becomes index 4, the row below. For top 50 and height 80 those two are 49 and 130.
        const QPoint p(px, rows[y == -1 ? 3 : y == 3 ? 4 : y]);
        PressRecorder recorder;
        ui_->Line2_groupBox->installEventFilter(&recorder);
        TraceRecorder quiet;
        // Far from every box, so the window's page switch never fires.
        const QPoint global(-5000, -5000);
        sendPress(content, p, global);
        ui_->Line2_groupBox->removeEventFilter(&recorder);
        QCOMPARE(window_->currentPage, 1);
        if (!forwarded) {
            QVERIFY(recorder.presses.isEmpty());
            continue;
        }
        QCOMPARE(recorder.presses.size(), 1);
        // The box gets the point in the coordinates of the content's parent, not in its own: with
        // the content at (0, -30), a press at (80, 90) arrives as (80, 60). The global position
        // passes through unchanged.
        QCOMPARE(recorder.presses[0].position, QPointF(content->mapToParent(p)));
        QCOMPARE(recorder.presses[0].globalPosition, QPointF(global));
    }
}

void TestStrips::pressOnTabSwitchesNothing() {
    // A press on the MIC IN page's grey tab beside its LINE IN box, 10 pixels left.
    ui_->stackedWidget->setCurrentIndex(1);
    QCoreApplication::processEvents();
    {
        TraceRecorder quiet;
        sendPress(window_.get(), QPoint(), ui_->mic2_groupBox->mapToGlobal(QPoint(5, 5)));
    }
    QCOMPARE(window_->currentPage, 2);
    ScrollAreaWidgetContents* content = ui_->scrollAreaWidgetContents;
    const QImage before = renderAlone(content);
    const QPoint tab =
        ui_->Line_groupBox->geometry().topLeft() + QPoint(-10, ui_->Line_groupBox->height() / 2);
    {
        TraceRecorder trace;
        QTest::mouseClick(content, Qt::LeftButton, {}, tab);
        QCOMPARE(trace.count("in line") + trace.count("in mic"), 0);
    }
    QCOMPARE(window_->currentPage, 2);
    QCOMPARE(ui_->stackedWidget->currentIndex(), 1);
    QCOMPARE(renderAlone(content), before);
}

void TestStrips::sliderLooks() {
    const QString green = resourceText(":/qss/verticalSlider_able.qss");
    const QString grey = resourceText(":/qss/verticalSlider_disable.qss");
    // An empty sheet would also match a widget that was never styled, so a missing resource has to
    // fail here.
    QVERIFY(!green.isEmpty());
    QVERIFY(!grey.isEmpty());
    QSlider* slider = ui_->verticalSlider_line2_3_2;
    const int value = slider->value();
    for (int round = 0; round < 2; ++round) {
        window_->setdisable(slider);
        QVERIFY(!slider->isEnabled());
        QCOMPARE(slider->styleSheet(), grey);
    }
    QCOMPARE(slider->value(), value);
    // Enabling comes last, which leaves the slider usable and green for sameLookIsNotRestyled().
    for (int round = 0; round < 2; ++round) {
        window_->setable(slider);
        QVERIFY(slider->isEnabled());
        QCOMPARE(slider->styleSheet(), green);
    }
    QCOMPARE(slider->value(), value);
}

// Re-setting a sheet a widget already has re-parses and re-polishes it for
// nothing; a configuration dump would do that for up to 80 sliders.
void TestStrips::sameLookIsNotRestyled() {
    const QString grey = resourceText(":/qss/verticalSlider_disable.qss");
    QSlider* slider = ui_->verticalSlider_line2_3_2;
    StyleChangeCounter styleChanges;
    slider->installEventFilter(&styleChanges);
    window_->setdisable(slider);
    // The slider comes in without the grey sheet, so this first call has to restyle it; the count
    // also proves that the counter works before zero is asked of it.
    QVERIFY(styleChanges.count > 0);
    QCOMPARE(slider->styleSheet(), grey);
    styleChanges.count = 0;
    window_->setdisable(slider);
    QCOMPARE(styleChanges.count, 0);
    QCOMPARE(slider->styleSheet(), grey);
    QVERIFY(!slider->isEnabled());
    window_->setable(slider);
    QVERIFY(styleChanges.count > 0);
    styleChanges.count = 0;
    window_->setable(slider);
    QCOMPARE(styleChanges.count, 0);
    QVERIFY(slider->isEnabled());
    slider->removeEventFilter(&styleChanges);

    // The equaliser switched off greys every filter slider; switching a
    // filter off after that leaves its sliders' looks alone.
    QSlider* filterSlider = ui_->checkBox2_F1_3_4;
    TraceRecorder quiet;
    // setChecked() signals only a real change, so this counts on the box being ticked beforehand.
    ui_->checkBox_line2_6->setChecked(false);
    QCOMPARE(filterSlider->styleSheet(), grey);
    filterSlider->installEventFilter(&styleChanges);
    ui_->checkBox2_F1_3->setChecked(false);
    QCOMPARE(styleChanges.count, 0);
    QCOMPARE(filterSlider->styleSheet(), grey);
    QVERIFY(!filterSlider->isEnabled());
    filterSlider->removeEventFilter(&styleChanges);
    // The last checks are made with both boxes ticked again, which also restores the shared window
    // for the tests that follow.
    ui_->checkBox_line2_6->setChecked(true);
    ui_->checkBox2_F1_3->setChecked(true);
    QVERIFY(filterSlider->isEnabled());
    QCOMPARE(filterSlider->styleSheet(), resourceText(":/qss/verticalSlider_able.qss"));
}

void TestStrips::typeBoxesStyled() {
    const QString sheet("\n        QComboBox {\n        font-size: 13px;\n"
                        "        background-color: rgb(242, 242, 242);\n"
                        "        border-radius: 0px;\n        }\n");
    QCOMPARE(sheet.size(), 130);
    const QList<QComboBox*> boxes = window_->findChildren<QComboBox*>();
    int typeBoxes = 0;
    for (QComboBox* box : boxes) {
        if (!box->objectName().startsWith("comboBox"))
            continue;
        ++typeBoxes;
        QCOMPARE(box->styleSheet(), sheet);
        // 0 stands for an ordinary drop-down list instead of a menu-like popup laid over the box.
        QCOMPARE(box->style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, box), 0);
        // Styled with its list measuring its first item only: the list is
        // back to measuring each item.
        auto* list = qobject_cast<QListView*>(box->view());
        QVERIFY(list);
        QVERIFY(!list->uniformItemSizes());
    }
    // Without the count, a window with no matching box would pass with nothing checked.
    QCOMPARE(typeBoxes, 20);
}

// Here page is the stacked widget's index, from 0, and not the window's currentPage.
void TestStrips::stripTextsFit_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("LINE IN page") << 0;
    QTest::newRow("MIC IN page") << 1;
}

// Each line of every text label of the page's two strips is as wide as its
// label's contents at most, as the label paints it (style sheet included).
void TestStrips::stripTextsFit() {
    QFETCH(int, page);
    ui_->stackedWidget->setCurrentIndex(page);
    QCoreApplication::processEvents();
    // The two strips' boxes with their block labels, and the input and
    // output labels beside them.
    const QList<QGroupBox*> strips =
        page == 0 ? QList<QGroupBox*>{ui_->Line2_groupBox, ui_->mic2_groupBox}
                  : QList<QGroupBox*>{ui_->Line_groupBox, ui_->mic_groupBox};
    QList<QLabel*> labels = page == 0
                                ? QList<QLabel*>{ui_->label_line_in_23, ui_->label_line_in_24,
                                                 ui_->label_line_in_25, ui_->label_line_in_26}
                                : QList<QLabel*>{ui_->label_line_in_19, ui_->label_line_in_20,
                                                 ui_->label_line_in_21, ui_->label_line_in_22};
    for (QGroupBox* strip : strips)
        labels += strip->findChildren<QLabel*>();
    // Misfits are gathered and not reported one at a time, so a single failure names all of them.
    QStringList clipped;
    int texts = 0;
    for (QLabel* label : std::as_const(labels)) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        const QRect room = label->contentsRect();
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split('\n');
        for (const QString& line : lines)
            if (metrics.horizontalAdvance(line) > room.width())
                clipped << QString("%1 \"%2\": %3 > %4 wide")
                               .arg(label->objectName(), line)
                               .arg(metrics.horizontalAdvance(line))
                               .arg(room.width());
        // Height is checked for the whole text: two lines of 15 pixels need 30 and don't fit into
        // 28, though each may be narrow enough.
        if (metrics.height() * lines.size() > room.height())
            clipped << QString("%1: %2 lines of %3 > %4 high")
                           .arg(label->objectName())
                           .arg(lines.size())
                           .arg(metrics.height())
                           .arg(room.height());
    }
    // Either page has to give 16, so a label that lost its text or its place in the form can't
    // slip by.
    QCOMPARE(texts, 16);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
}

// The two noise-gate labels of a page show in one face, although the form
// names a face for one of them that this system does not have.
void TestStrips::noiseGateLabelsShareTheirFace() {
    const QList<QPair<QLabel*, QLabel*>> pairs{
        {ui_->label_line2_noisegate, ui_->label_mic2_noisegate},
        {ui_->label_line_noisegate, ui_->label_mic_noisegate}};
    for (const auto& pair : pairs) {
        // QFontInfo tells which font is really used after substitution, while QFont holds the name
        // asked for, which may differ within a pair that looks alike.
        const QFontInfo first(pair.first->font());
        const QFontInfo second(pair.second->font());
        QCOMPARE(first.family(), second.family());
        QCOMPARE(first.pixelSize(), second.pixelSize());
    }
}

QTEST_MAIN(TestStrips)
#include "tst_strips.moc"
