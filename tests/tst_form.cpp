// The main window form, built on a bare QMainWindow (a real MainWindow is slow
// to build), and the custom widgets it is made of.

#include "ui/comboboxnowheel.h"
#include "ui/customslider.h"
#include "ui/fontfix.h"
#include "ui/nonpopupcomboboxstyle.h"
#include "ui/resizablelabel.h"
#include "ui/scrollareawidgetcontents.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>
#include <QTranslator>
#include <QWheelEvent>

#include <memory>

namespace {

// The window is declared first because setupUi() fills it during construction. The ui member holds
// plain pointers to objects that the window owns, so they are valid only as long as this Form
// lives.
struct Form {
    QMainWindow window;
    Ui::MainWindow ui;
    Form() { ui.setupUi(&window); }
};

// Qt gives its own helper children names that begin with qt_, such as a scroll area's viewport.
// Leaving them out keeps the counts to objects the form itself names.
bool isInternal(const QObject* o) {
    return o->objectName().startsWith(QLatin1String("qt_"));
}

// The two pages' name patterns.
struct PageNames {
    const char* key;
    QString block;  // block slider prefix, e.g. "verticalSlider_line2_"
    QString filter; // filter enable / slider prefix
    QString type;   // filter-type box prefix
};

// The names are easy to swap: the LINE IN page carries the 2 (line2, checkBox2, comboBox2) and the
// MIC IN page has none. blockSliders() tells the pages apart by address, so pass these two objects
// and not copies.
const PageNames kLine{"line", "verticalSlider_line2_", "checkBox2_F1_", "comboBox2_F1_"};
const PageNames kMic{"mic", "verticalSlider_line_", "checkBox_F1_", "comboBox_F1_"};

// Lists a page's block sliders in block order. LINE IN gives 4 + 1 + 5 + 1 + 1 = 12 names and MIC
// IN 4 + 1 + 6 + 5 + 1 = 17. Blocks and sliders are numbered from 1 in the names, so the first
// LINE IN slider is verticalSlider_line2_1_1.
QStringList blockSliders(const PageNames& p) {
    QStringList out;
    const bool line = &p == &kLine;
    const QList<int> perBlock = line ? QList<int>{4, 1, 5, 1, 1} : QList<int>{4, 1, 6, 5, 1};
    for (int b = 0; b < perBlock.size(); ++b)
        for (int i = 1; i <= perBlock[b]; ++i) {
            // The second slider of MIC IN block 4 breaks the naming rule: it ends in 4_22 where
            // the pattern would give 4_2. The index b counts from 0, so block 4 is b == 3.
            if (!line && b == 3 && i == 2)
                out << QStringLiteral("verticalSlider_line_4_22");
            else
                out << p.block + QString("%1_%2").arg(b + 1).arg(i);
        }
    return out;
}

// A value label is named after its slider plus _label, with one exception: the label of slider
// 4_22 follows the regular number and is called 4_2_label. The data functions use this mapping so
// that the exception is written down once.
QString blockValueLabel(const QString& slider) {
    if (slider == QLatin1String("verticalSlider_line_4_22"))
        return QStringLiteral("verticalSlider_line_4_2_label");
    return slider + QStringLiteral("_label");
}

// The translator that marks every source text of the form's context.
class MarkingTranslator : public QTranslator {
public:
    // Wraps the source text in brackets, so 10dB becomes [10dB]. For another context it returns a
    // null string, which makes Qt go on to the next translator or fall back to the source text.
    // Disambiguation and plural number are ignored.
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        if (QByteArray(context) != "MainWindow")
            return QString();
        return QStringLiteral("[") + QString::fromUtf8(source) + QStringLiteral("]");
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one. This override lets the installation succeed.
    bool isEmpty() const override { return false; }
};

// Opened without the Text flag, so CR LF pairs come through unchanged and callers must convert
// them where they need LF. A file that can't be opened gives a null string.
QString readResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The undecoded counterpart of readResource(), for checks on exact byte counts and line ends. A
// missing file gives an empty array, so callers check the size or for emptiness.
QByteArray readResourceBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

// The tests share one form and only read it. A test that needs a changed form, such as one with
// translated texts or fitted fonts, builds its own, because a change to the shared one would reach
// the tests that run after it.
class TestForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void countsByClass();
    void namesExist_data();
    void namesExist();
    void namesThatMustNotExist_data();
    void namesThatMustNotExist();
    void initialValues();
    void stackAndMenus();
    void windowSetup();

    void trapTexts_data();
    void trapTexts();
    void translatedTexts();

    void sliderResources();
    void styleSheets_data();
    void styleSheets();
    void sizes_data();
    void sizes();
    void fonts_data();
    void fonts();
    void fittedFonts_data();
    void fittedFonts();
    void fittingFollowsTheWidgetTree();
    void labelOptions();
    void layouts();
    void equaliserGrid_data();
    void equaliserGrid();

    void equaliserFocusOrder_data();
    void equaliserFocusOrder();

    void sliderFocusFollowsRealChanges();
    void sliderUpDownSteps_data();
    void sliderUpDownSteps();
    void wheel();
    void resizableLabel_data();
    void resizableLabel();
    void nonPopupStyle();

private:
    // Built once in initTestCase() and also used as the unchanged original that fittedFonts()
    // compares against.
    std::unique_ptr<Form> form_;
    std::unique_ptr<Form> fitted_; // the form after the window's font pass
};

// Qt Test calls this once before the first test function. The window is never shown, so sizes and
// properties stay as setupUi() left them.
void TestForm::initTestCase() {
    form_ = std::make_unique<Form>();
}

// Takes a census of the form's named objects. Widgets and actions come from one pass and layouts
// from a second; spacers are counted through the layouts because a QSpacerItem is not a QObject
// and findChildren() can't see it.
void TestForm::countsByClass() {
    QMap<QString, int> counts;
    QSet<QString> names;
    int named = 0;
    const auto note = [&](const QObject* o) {
        // The meta-object gives the object's own class, so a CustomSlider is counted apart from a
        // QSlider and a comboboxnowheel apart from a QComboBox.
        counts[QString::fromLatin1(o->metaObject()->className())]++;
        names.insert(o->objectName());
        ++named;
    };
    for (QObject* o : form_->window.findChildren<QObject*>()) {
        // The action that stands for a menu in its parent menu has no object name, so it is
        // dropped here and the actions counted are the eight of the form.
        if (o->objectName().isEmpty() || isInternal(o))
            continue;
        if (o->isWidgetType() || qobject_cast<QAction*>(o))
            note(o);
    }
    int spacers = 0;
    for (QLayout* l : form_->window.findChildren<QLayout*>()) {
        const QString cls = QString::fromLatin1(l->metaObject()->className());
        // Qt's own layouts (the window's, the status bar's) are not the form's.
        if (l->objectName().isEmpty() || isInternal(l) || l == form_->window.layout())
            continue;
        note(l);
        // Only layouts that passed the filter above are searched, and each looks at its direct
        // items. A spacer in a nested layout is counted when that layout has its turn, so none is
        // counted twice.
        for (int i = 0; i < l->count(); ++i)
            if (l->itemAt(i)->spacerItem())
                ++spacers;
    }
    counts["QSpacerItem"] = spacers;

    // The check boxes show how the numbers add up: 20 filter enables, 12 block enables and 4 mutes
    // make 36. The 111 sliders are 29 block sliders, 80 filter sliders and 2 horizontal ones.
    const QMap<QString, int> expected{
        {"QSpacerItem", 359}, {"QLabel", 311},         {"QHBoxLayout", 296},
        {"QVBoxLayout", 151}, {"CustomSlider", 111},   {"QWidget", 41},
        {"QCheckBox", 36},    {"comboboxnowheel", 20}, {"QPushButton", 12},
        {"QAction", 8},       {"QGridLayout", 8},      {"QGroupBox", 4},
        {"QMenu", 4},         {"QScrollArea", 2},      {"ScrollAreaWidgetContents", 2},
        {"QComboBox", 2},     {"QStackedWidget", 1},   {"ResizableLabel", 1},
        {"QMenuBar", 1},      {"QStatusBar", 1},
    };
    QCOMPARE(counts, expected);
    // This is the sum of the table without the 359 spacers, which have no names and never pass
    // through note().
    QCOMPARE(named, 1012);
    // A set as large as the count means no name occurs twice. The lookups by name in the other
    // tests depend on that, since findChild() would return just one of several.
    QCOMPARE(names.size(), 1012); // every name unique
}

// Builds one row per name, with the name as the row's tag, so a failure says which object is
// missing. The regular names are generated from the page patterns and the rest are listed.
void TestForm::namesExist_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    // The class is the exact name the meta-object reports, not a base class.
    const auto row = [](const QString& name, const char* cls) {
        QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(cls);
    };
    // Each page adds its block sliders with their labels, then ten filters. A filter has an enable
    // box, a type box and four sliders.
    for (const PageNames* p : {&kLine, &kMic}) {
        for (const QString& s : blockSliders(*p)) {
            row(s, "CustomSlider");
            row(blockValueLabel(s), "QLabel");
        }
        for (int n = 1; n <= 10; ++n) {
            const QString f = p->filter + QString::number(n);
            row(f, "QCheckBox");
            row(p->type + QString::number(n), "comboboxnowheel");
            for (int i = 1; i <= 4; ++i)
                row(f + QString("_%1").arg(i), "CustomSlider");
            // The second slider has no value label. namesThatMustNotExist_data() holds the other
            // half of this rule.
            for (int i : {1, 3, 4})
                row(f + QString("_%1_label").arg(i), "QLabel");
        }
    }
    // Six enable boxes per page, again told apart only by the 2 after line.
    for (int b = 1; b <= 6; ++b) {
        row(QString("checkBox_line2_%1").arg(b), "QCheckBox");
        row(QString("checkBox_line_%1").arg(b), "QCheckBox");
    }
    for (const char* name :
         {"line_pregain_mute", "line_gain_mute", "mic_pregain_mute", "mic_gain_mute"})
        row(name, "QCheckBox");
    for (const char* name : {"horizontalSlider_line2_6_1", "horizontalSlider_line_6_1"}) {
        row(name, "CustomSlider");
        row(QString(name) + "_label", "QLabel");
    }
    for (const char* name :
         {"ad_preset_2", "ed_preset_2", "save_pushButton", "pushButton_set_6", "pushButton_read_6",
          "pushButton_default_6", "ad_preset", "ed_preset", "save_pushButton2", "pushButton_set",
          "pushButton_read", "pushButton_default"})
        row(name, "QPushButton");
    row("preset_comboBox_line", "QComboBox");
    row("preset_comboBox_line2", "QComboBox");
    for (const char* name : {"Line2_groupBox", "mic2_groupBox", "Line_groupBox", "mic_groupBox"})
        row(name, "QGroupBox");
    // The signal strips differ by one block: the LINE IN strip has 3d where the MIC IN strip has
    // chorus. Each strip appears on both pages, once with the 2 and once without.
    for (const char* name : {"noisegate", "pregain", "reverb", "eq", "3d", "gain"}) {
        row(QString("label_line2_") + name, "QLabel");
        row(QString("label_line_") + name, "QLabel");
    }
    for (const char* name : {"noisegate", "pregain", "chorus", "reverb", "eq", "gain"}) {
        row(QString("label_mic2_") + name, "QLabel");
        row(QString("label_mic_") + name, "QLabel");
    }
    for (int n = 51; n <= 74; ++n)
        row(QString("next_arrow_%1").arg(n), "QLabel");
    // The one label of the row that resizes its own text; its neighbours 19 to 26 are plain
    // labels, so 24 is left out of the loop below.
    row("label_line_in_24", "ResizableLabel");
    for (int n : {19, 20, 21, 22, 23, 25, 26})
        row(QString("label_line_in_%1").arg(n), "QLabel");
    for (const char* name : {"label_616", "label_617", "label_493", "label_494", "label_618",
                             "label_627", "label_630", "label_641", "label_644", "label_495",
                             "label_504", "label_518", "label_507", "label_521"})
        row(name, "QLabel");
    for (const char* name :
         {"widget",     "widget_1",  "widget_2",     "widget_3",  "widget2_1", "widget2_2",
          "widget_104", "widget_86", "widget_88",    "widget_89", "widget_90", "widget_91",
          "widget_92",  "widget_70", "widget_71",    "widget_73", "widget_72", "widget_74",
          "page_7",     "page_8",    "centralwidget"})
        row(name, "QWidget");
    // The ten LINE IN filter panels come first, then the ten MIC IN ones. The font rows agree with
    // this order: widget_98, second here, is LINE IN F2, and widget_85, ninth of the second ten,
    // is MIC IN F9.
    for (int n :
         {101, 98, 102, 99, 94, 95, 100, 97, 103, 96, 83, 80, 84, 81, 76, 77, 82, 79, 85, 78})
        row(QString("widget_%1").arg(n), "QWidget");
    row("scrollAreaWidgetContents_2", "ScrollAreaWidgetContents");
    row("scrollAreaWidgetContents", "ScrollAreaWidgetContents");
    row("scrollArea_4", "QScrollArea");
    row("scrollArea", "QScrollArea");
    row("stackedWidget", "QStackedWidget");
    for (const char* name : {"menuFile", "menuHelp", "menuUser_Manual", "menuMIDI_Out"})
        row(name, "QMenu");
    row("menubar", "QMenuBar");
    row("statusbar", "QStatusBar");
    for (const char* name :
         {"actionOpen", "actionSave_File", "actionSave_File_AS", "actionExit", "actionAbout",
          "actionFactory", "actionEnglish_Manual", "actionChinese_Manual"})
        row(name, "QAction");
}

// Asks for all matches and not just the first, so a duplicate fails as well as a missing name. The
// class must match exactly: a plain QLabel in place of the ResizableLabel would fail.
void TestForm::namesExist() {
    QFETCH(QString, name);
    QFETCH(QString, cls);
    const QList<QObject*> found = form_->window.findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), cls);
}

// Guards the exceptions in the naming from the other side. Code that builds names from a pattern
// would look for these, find nothing and get a null pointer, so a form that gained one of them
// should be noticed.
void TestForm::namesThatMustNotExist_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("wet slider by the label's rule") << QString("verticalSlider_line_4_2");
    QTest::newRow("wet label by the slider's rule") << QString("verticalSlider_line_4_22_label");
    // Twenty rows, one per filter and page, for the value label that the second slider lacks.
    for (const PageNames* p : {&kLine, &kMic})
        for (int n = 1; n <= 10; ++n) {
            const QString name = p->filter + QString("%1_2_label").arg(n);
            QTest::newRow(qPrintable(name)) << name;
        }
    QTest::newRow("no F4 filter box of that name") << QString("checkBox2_F4_1");
    QTest::newRow("no user manual action") << QString("actionUser_Manual");
}

// An empty result is the pass here, so a row with a misspelt name would pass as well. Copy names
// into the table with care.
void TestForm::namesThatMustNotExist() {
    QFETCH(QString, name);
    QVERIFY(form_->window.findChildren<QObject*>(name).isEmpty());
}

// Checks the state setupUi() leaves behind, before any handler has written a value.
void TestForm::initialValues() {
    const QList<CustomSlider*> sliders = form_->window.findChildren<CustomSlider*>();
    QCOMPARE(sliders.size(), 111);
    int vertical = 0;
    for (CustomSlider* s : sliders) {
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 100);
        // The object name decides which rules apply. Both horizontal sliders start in the middle
        // of their range.
        if (s->objectName().startsWith("horizontalSlider")) {
            QCOMPARE(s->orientation(), Qt::Horizontal);
            QCOMPARE(s->value(), 50);
        } else {
            ++vertical;
            QCOMPARE(s->orientation(), Qt::Vertical);
            QCOMPARE(s->layoutDirection(), Qt::LeftToRight);
            // One vertical slider starts at 10, the single one of LINE IN block 2; the other 108
            // start at 0.
            QCOMPARE(s->value(), s->objectName() == "verticalSlider_line2_2_1" ? 10 : 0);
        }
    }
    // 12 LINE IN and 17 MIC IN block sliders plus 2 x 10 x 4 filter sliders make 109. With the two
    // horizontal ones this gives the 111 above.
    QCOMPARE(vertical, 109);
    for (QCheckBox* box : form_->window.findChildren<QCheckBox*>()) {
        const bool mute = box->objectName().endsWith("_mute");
        // One comparison covers both cases: a mute box must be unchecked and every other box
        // checked, so the two flags must differ.
        QVERIFY2(box->isChecked() != mute, qPrintable(box->objectName()));
    }
    // Covers the two preset boxes and the 20 filter-type boxes, since comboboxnowheel is a
    // QComboBox. The form puts no items in them, so whoever uses the form has to fill them.
    for (QComboBox* box : form_->window.findChildren<QComboBox*>())
        QCOMPARE(box->count(), 0);
    // A value label shows its placeholder until a handler writes it.
    QCOMPARE(form_->ui.verticalSlider_line2_1_1_label->text(), QString("10dB"));
    // The name reads as filter 3, slider 1 on the MIC IN page.
    QCOMPARE(form_->ui.checkBox_F1_3_1_label->text(), QString("955Hz"));
}

// Fixes the structure that page switching and the menus rely on. Page 0 is page_7 with the LINE IN
// content, page 1 is page_8 with the MIC IN content, and the form opens on page 1.
void TestForm::stackAndMenus() {
    QCOMPARE(form_->ui.stackedWidget->currentIndex(), 1);
    QCOMPARE(form_->ui.stackedWidget->count(), 2);
    QCOMPARE(form_->ui.stackedWidget->widget(0), form_->ui.page_7);
    QCOMPARE(form_->ui.stackedWidget->widget(1), form_->ui.page_8);
    // The numbering is crossed: scrollArea_4 belongs to the contents with suffix 2, and scrollArea
    // to the contents without a suffix.
    QCOMPARE(form_->ui.scrollArea_4->widget(), form_->ui.scrollAreaWidgetContents_2);
    QCOMPARE(form_->ui.scrollArea->widget(), form_->ui.scrollAreaWidgetContents);
    QVERIFY(form_->ui.scrollArea_4->widgetResizable());

    // Each page holds both strips; the four boxes are distinct.
    QVERIFY(form_->ui.page_7->isAncestorOf(form_->ui.Line2_groupBox));
    QVERIFY(form_->ui.page_7->isAncestorOf(form_->ui.mic2_groupBox));
    QVERIFY(form_->ui.page_8->isAncestorOf(form_->ui.Line_groupBox));
    QVERIFY(form_->ui.page_8->isAncestorOf(form_->ui.mic_groupBox));
    // isAncestorOf() accepts any depth. These two checks add that the boxes sit directly on the
    // scrolled contents, with no widget in between.
    QCOMPARE(form_->ui.Line2_groupBox->parentWidget(), form_->ui.scrollAreaWidgetContents_2);
    QCOMPARE(form_->ui.mic_groupBox->parentWidget(), form_->ui.scrollAreaWidgetContents);

    // A submenu shows up in its parent's list as an action without a name of its own, so the
    // menu's name is used for it. The order of the result is the order on screen.
    const auto names = [](const QList<QAction*>& actions) {
        QStringList out;
        for (QAction* a : actions)
            out << (a->menu() ? a->menu()->objectName() : a->objectName());
        return out;
    };
    QCOMPARE(names(form_->ui.menubar->actions()),
             QStringList({"menuFile", "menuMIDI_Out", "menuHelp"}));
    QCOMPARE(names(form_->ui.menuFile->actions()),
             QStringList({"actionOpen", "actionSave_File", "actionSave_File_AS", "actionFactory",
                          "actionExit"}));
    QCOMPARE(names(form_->ui.menuHelp->actions()), QStringList({"menuUser_Manual", "actionAbout"}));
    QCOMPARE(names(form_->ui.menuUser_Manual->actions()),
             QStringList({"actionEnglish_Manual", "actionChinese_Manual"}));
    // The form leaves this menu without entries; they have to be added at run time.
    QVERIFY(form_->ui.menuMIDI_Out->actions().isEmpty());
    // The bar stays inside the window also on platforms that would otherwise move it to a
    // system-wide menu bar.
    QVERIFY(!form_->ui.menubar->isNativeMenuBar());
    QCOMPARE(form_->window.menuBar(), form_->ui.menubar);
    QCOMPARE(form_->window.statusBar(), form_->ui.statusbar);
    // Menu actions have no name and belong to their menu, so they are skipped. The form's own
    // actions belong to the window and go away with it.
    for (QAction* a : form_->window.findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            QCOMPARE(a->parent(), &form_->window);
}

// The size is the one setupUi() sets. Nothing has shown the window, so no window manager or layout
// has had a chance to change it.
void TestForm::windowSetup() {
    QCOMPARE(form_->window.objectName(), QString("MainWindow"));
    QCOMPARE(form_->window.size(), QSize(1376, 869));
    QCOMPARE(form_->window.minimumSize(), QSize(500, 500));
    QCOMPARE(form_->window.centralWidget(), form_->ui.centralwidget);
}

// Collects texts that are easily spoilt: line breaks, trailing blanks, characters outside ASCII,
// units and deliberately empty texts.
void TestForm::trapTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("two-line output label") << "label_line_in_25"
                                           << "USB\nAudio";
    QTest::newRow("two-line output label, MIC IN page") << "label_line_in_21"
                                                        << "USB\nAudio";
    // The blank at the end belongs to the text. Trimming it in the form would change the string
    // and with it the key the translators use.
    QTest::newRow("trailing blank") << "label_line_in_24"
                                    << "MIC IN ";
    QTest::newRow("trailing blank, MIC IN page") << "label_line_in_20"
                                                 << "MIC IN ";
    QTest::newRow("Q caption") << "checkBox2_F1_1_3_label"
                               << "50%";
    // This is the label that keeps the regular number while its slider is called 4_22.
    QTest::newRow("wet label") << "verticalSlider_line_4_2_label"
                               << "100%";
    QTest::newRow("chorus depth") << "verticalSlider_line_3_5_label"
                                  << "24ms";
    QTest::newRow("post gain") << "verticalSlider_line2_5_1_label"
                               << "-50dB";
    QTest::newRow("filter enable") << "checkBox_F1_10"
                                   << "Enable F10";
    QTest::newRow("eq enable") << "checkBox_line2_6"
                               << "Enable EQ";
    QTest::newRow("Chinese manual") << "actionChinese_Manual"
                                    << "中文说明书";
    QTest::newRow("factory") << "actionFactory"
                             << "Factory Reset";
    QTest::newRow("menu") << "menuMIDI_Out"
                          << "MIDI Devices";
    // An empty text is expected because this label shows a picture; labelOptions() checks the
    // pixmap.
    QTest::newRow("logo") << "label_616"
                          << "";
    QTest::newRow("group box") << "Line2_groupBox"
                               << "";
}

void TestForm::trapTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QObject* o = form_->window.findChild<QObject*>(name);
    QVERIFY(o);
    // Which getter holds the visible text depends on the class: menus and group boxes have a
    // title, the others a text. A class without a branch leaves the string empty, so a row for a
    // new kind of object needs a branch here too.
    QString actual;
    if (auto* l = qobject_cast<QLabel*>(o))
        actual = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(o))
        actual = b->text();
    else if (auto* a = qobject_cast<QAction*>(o))
        actual = a->text();
    else if (auto* m = qobject_cast<QMenu*>(o))
        actual = m->title();
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        actual = g->title();
    QCOMPARE(actual, text);
}

// Checks that the form's visible texts go through translation. A form is built while the marking
// translator is installed, and every text found without brackets then is one that bypasses it.
void TestForm::translatedTexts() {
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The texts are fetched while setupUi() runs, so the form must be built between installing and
    // removing the translator. A bare QMainWindow does not fetch them again on a language change,
    // so the marks stay after the removal.
    Form marked;
    QCoreApplication::removeTranslator(&translator);

    // More than two characters are required, so a bare pair of brackets around an empty source
    // does not pass as a translated text.
    const auto isMarked = [](const QString& t) {
        return t.size() > 2 && t.startsWith('[') && t.endsWith(']');
    };
    QVERIFY(isMarked(marked.window.windowTitle()));
    // Starts at 1 for the window title checked just above, which the loop over the children does
    // not visit.
    int translated = 1;
    QStringList empty;
    QSet<QString> sources;
    // Sorts a text into one of two groups: empty ones are remembered by object name, the others
    // must carry the mark. On a failure QVERIFY2 returns from the lambda alone; the loop goes on
    // and the test is still recorded as failed.
    const auto check = [&](const QObject* o, const QString& text) {
        if (text.isEmpty()) {
            empty << o->objectName();
            return;
        }
        QVERIFY2(isMarked(text), qPrintable(o->objectName() + ": " + text));
        sources.insert(text);
        ++translated;
    };
    for (QObject* o : marked.window.findChildren<QObject*>()) {
        if (o->objectName().isEmpty() || isInternal(o))
            continue;
        if (auto* l = qobject_cast<QLabel*>(o)) {
            // The 24 arrows are pure pictures. They are kept out of the list of empty texts and
            // must have no text at all.
            if (!o->objectName().startsWith("next_arrow_"))
                check(o, l->text());
            else
                QVERIFY(l->text().isEmpty());
        } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
            check(o, b->text());
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            check(o, a->text());
        } else if (auto* m = qobject_cast<QMenu*>(o)) {
            check(o, m->title());
        } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
            check(o, g->title());
        }
    }
    // Sorting makes the comparison independent of the order in which the children are found. The
    // expected list is in code order, where capitals come before small letters and a digit before
    // an underscore.
    empty.sort();
    QCOMPARE(empty, QStringList({"Line2_groupBox", "Line_groupBox", "label_493", "label_494",
                                 "label_616", "label_617", "mic2_groupBox", "mic_groupBox"}));
    // The title, 284 labels, 48 check boxes and push buttons, 8 actions and 4 menus make 345. The
    // labels are 312 with the resizable one, less 24 arrows and 4 empty ones.
    QCOMPARE(translated, 345);
    // The title is added late because check() never saw it. The set then holds each distinct text
    // once, so the 345 uses come from 72 different strings.
    sources.insert(marked.window.windowTitle());
    QCOMPARE(sources.size(), 72);
}

// Compares the two slider sheets in the resources with each other and with the form's copy.
// Swapping one for the other should then change nothing but colours.
void TestForm::sliderResources() {
    const QByteArray green = readResourceBytes(":/qss/verticalSlider_able.qss");
    const QByteArray grey = readResourceBytes(":/qss/verticalSlider_disable.qss");
    QCOMPARE(green.size(), 592);
    // Two bytes more than the green file, which are the CR LF at its end. The replaced colours
    // have the same length and don't alter the size.
    QCOMPARE(grey.size(), 594);
    QVERIFY(grey.endsWith("}\r\n"));
    QVERIFY(green.endsWith("}"));
    // Every line ends in CR LF.
    QCOMPARE(green.count('\n'), green.count("\r\n"));
    QCOMPARE(grey.count('\n'), grey.count("\r\n"));
    // The form's own slider sheet is the green file with LF line ends.
    QByteArray formSheet = form_->ui.verticalSlider_line_1_1->styleSheet().toUtf8();
    // The replacement works in place on the copy. If the form's sheet already had a CR before its
    // LF, the result would have two and differ, so this also proves that the form uses LF alone.
    QCOMPARE(formSheet.replace("\n", "\r\n"), green);
    // The grey file differs only in two colours and the final line end.
    QByteArray recoloured = green;
    recoloured.replace("#92d050", "#8c8c8c").replace("#00b050", "#bfbfbf").append("\r\n");
    QCOMPARE(grey, recoloured);
    // The form's sheets refer to these pictures by path. A wrong path in a style sheet does not
    // stop the form from building, so the files are checked here, with the path as the failure
    // message.
    for (const char* path : {":/image/label.png", ":/image/next2.png", ":/image/4xlast.png"})
        QVERIFY2(!readResourceBytes(path).isEmpty(), path);
}

// Holds the expected text and its UTF-8 size. Qt returns a sheet as it was set, so blanks, tabs
// and the comments inside a sheet are part of the comparison. Chinese characters count three bytes
// each.
void TestForm::styleSheets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("bytes");
    // The two page sheets differ only in the selector of the preset box, which arg() puts in place
    // of %1.
    const QString pageSheet =
        QString::fromUtf8("/* QPushButton 样式 */\n"
                          "QPushButton {\n"
                          "    background-color: #f0f0f0; /* 按钮的背景色 */\n"
                          "    border: 1px solid #d0d0d0; /* 按钮的边框 */\n"
                          "    border-radius: 5px; /* 按钮的圆角 */\n"
                          "    padding: 5px; /* 按钮的内边距 */\n"
                          "    font-size: 12px; /* 按钮字体大小 */\n"
                          "    font-family: Arial; /* 统一设置为 Arial 字体 */\n"
                          "}\n\n"
                          "QPushButton:hover {\n"
                          "    background-color: #ffa500; /* 鼠标悬停时的背景色 */\n"
                          "    border: 1px solid #c0c0c0; /* 鼠标悬停时的边框色 */\n"
                          "}\n\n"
                          "QPushButton:pressed {\n"
                          "    background-color: #ffa500; /* 按下按钮时的背景色 */\n"
                          "    border: 1px solid #a0a0a0; /* 按下按钮时的边框色 */\n"
                          "}\n\n"
                          "/* ComboBox 样式 */\n"
                          "%1{\n"
                          "    background-color: #FFFFFF;\n"
                          "    border: 1px solid #CCCCCC;\n"
                          "    border-radius: 3px;\n"
                          "    padding: 2px 10px;\n"
                          "    color: #333333;\n"
                          "    font-family: Arial; /* 统一设置为 Arial 字体 */\n"
                          "    font-size: 12px; /* 字体大小 */\n"
                          "}\n");
    QTest::newRow("LINE IN page") << "scrollAreaWidgetContents_2"
                                  << pageSheet.arg("#preset_comboBox_line") << 928;
    // This selector is two characters longer than the LINE IN one, a 2 and a trailing blank, hence
    // 930 bytes against 928. The blank must stay.
    QTest::newRow("MIC IN page") << "scrollAreaWidgetContents"
                                 << pageSheet.arg("#preset_comboBox_line2 ") << 930;
    QTest::newRow("input label") << "label_line_in_20"
                                 << QString::fromUtf8(
                                        "QLabel {\n    background-color: orange; /* 橘色背景 */\n"
                                        "    border-radius: 10px; /* 圆角大小 */\n"
                                        "    padding: 10px; /* 内边距 */\n}")
                                 << 138;
    QTest::newRow("resizable label")
        << "label_line_in_24"
        << QString::fromUtf8("QLabel {\n    background-color: orange; /* 橘色背景 */\n"
                             "    border-radius: 10px; /* 圆角大小 */\n"
                             "    padding: 10px; /* 内边距 */\n"
                             "    font-size: 11px; /* 字体大小设置为 8px */\n}\n")
        << 192;
    QTest::newRow("arrow") << "next_arrow_60"
                           << "border-image: url(:/image/next2.png);" << 37;
    QTest::newRow("strip box")
        << "mic2_groupBox"
        << QString::fromUtf8(
               "QGroupBox {\n    background-color: rgb(210, 210, 210); /* 设置背景为浅灰色 */\n"
               "    border: 2px solid rgb(210, 210, 210); /* 设置边框颜色为浅灰色 */\n}\n")
        << 166;
    QTest::newRow("strip block label")
        << "label_mic_chorus"
        << QString::fromUtf8("QLabel {\n    background-color: #92d050; /* 橘色背景 */\n"
                             "    border-radius: 10px; /* 圆角大小 */\n"
                             "    padding: 10px; /* 内边距 */\n}")
        << 139;
    QTest::newRow("bracket") << "label_494"
                             << "border-image: url(:/image/4xlast.png);" << 38;
    // The widget's name is the only variable part, and its length moves the size: widget gives 137
    // bytes, widget_3 is two longer and gives 139.
    const QString dark =
        QString::fromUtf8("QWidget#%1 { \t\n\tbackground-color: rgb(64, 65, 66);\n"
                          "    border-radius: 10px; /* 设置四边圆角，数值可根据需要调整 */\n}\n");
    QTest::newRow("LINE IN dark panel") << "widget" << dark.arg("widget") << 137;
    QTest::newRow("MIC IN dark panel") << "widget_3" << dark.arg("widget_3") << 139;
    QTest::newRow("MIC IN effect row") << "widget2_1" << dark.arg("widget_3") << 139;
    // An empty sheet with size 0 pins that the widget has no sheet of its own. It can still be
    // styled by the sheets of its parents.
    QTest::newRow("LINE IN effect row") << "widget_1"
                                        << "" << 0;
    QTest::newRow("LINE IN eq enable") << "checkBox_line2_6"
                                       << "" << 0;
    QTest::newRow("block panel")
        << "widget_73"
        << "QWidget { \n     background-color: #D3D3D3;    \n     border-radius: 8px; \n}" << 74;
    // Taken from the resource instead of being written out again. Turning 35 CR LF pairs into LF
    // shortens the 592 bytes to 557.
    QTest::newRow("vertical slider")
        << "checkBox2_F1_9_3" << readResource(":/qss/verticalSlider_able.qss").replace("\r\n", "\n")
        << 557;
    // The trailing blanks, tabs and doubled semicolons are part of the text, so don't let an
    // editor tidy this string.
    QTest::newRow("horizontal slider")
        << "horizontalSlider_line_6_1"
        << "QSlider::groove:horizontal {  \n\tbackground:transparent;\n\theight: 10px;  \n"
           "\tborder-radius: 4px;  \n}  \n  \nQSlider::sub-page:horizontal {  \n"
           "background:#92d050;  \nborder: 1px solid #ffffff;  \nheight: 10px;  \n"
           "border-radius: 4px;  \n}  \n  \nQSlider::add-page:horizontal {  \n"
           "background: #fff;  \nborder: 1px solid #ffffff;  \nheight: 10px;  \n"
           "border-radius: 4px;  \n}  \n  \nQSlider::handle:horizontal {  \n"
           "background:#00b050;;  \nborder: 1px solid #00b050;;  \nwidth: 13px;  \n"
           "margin-top: -2px;  \nmargin-bottom: -2px;  \nborder-radius: 7px;  \n}  "
        << 526;
    QTest::newRow("equaliser area")
        << "widget2_2"
        << "QWidget { \n     background-color: #f2f2f2;    \n     border-radius: 10px; \n}" << 75;
    QTest::newRow("filter panel")
        << "widget_96"
        << "QWidget{ \n     background-color: #D3D3D3;    \n     border-radius: 8px; \n}" << 73;
    QTest::newRow("filter-type box")
        << "comboBox2_F1_4"
        << "background-color: rgb(242, 242, 242);\nborder-radius: 0px;" << 57;
    QTest::newRow("pregain row") << "widget_104"
                                 << "background-color: rgb(211, 211, 211);" << 37;
}

// The size repeats the text comparison in another form: it guards the table itself, because a slip
// made in both the form and the expected string would also have to keep the byte count.
void TestForm::styleSheets() {
    QFETCH(QString, name);
    QFETCH(QString, sheet);
    QFETCH(int, bytes);
    auto* w = form_->window.findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->styleSheet(), sheet);
    QCOMPARE(int(w->styleSheet().toUtf8().size()), bytes);
}

void TestForm::sizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    // Qt's upper limit for a widget, which is also the default, so this value stands for a side
    // without a maximum.
    const int U = QWIDGETSIZE_MAX;
    // The minimum width of 30 is above the maximum of 20. Both limits are stored as given and can
    // be read back, which is what the row checks.
    QTest::newRow("minus button below its minimum")
        << "ed_preset_2" << QSize(30, 0) << QSize(20, U);
    // An empty name makes sizes() search by caption text. The empty minimum is a placeholder that
    // the test replaces with 50 x 0.
    QTest::newRow("QF caption") << "" << QSize() << QSize(1111111, U);
    QTest::newRow("MIC IN dark panel") << "widget_3" << QSize(0, 587) << QSize(U, U);
    QTest::newRow("arrow 51") << "next_arrow_51" << QSize(35, 15) << QSize(70, 15);
    QTest::newRow("gain strip label") << "label_mic_gain" << QSize(60, 30) << QSize(U, 50);
    // The first LINE IN filter has minimum sizes on its slider, while the MIC IN F3 slider in the
    // next row has none, so don't take one filter as the model for the others.
    QTest::newRow("LINE IN F1 coarse") << "checkBox2_F1_1_1" << QSize(22, 62) << QSize(U, U);
    QTest::newRow("MIC IN F3 gain") << "checkBox_F1_3_4" << QSize(0, 0) << QSize(U, U);
    QTest::newRow("pregain slider")
        << "horizontalSlider_line2_6_1" << QSize(180, 0) << QSize(250, U);
}

void TestForm::sizes() {
    QFETCH(QString, name);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    // Stays null when nothing matches, which the QVERIFY further down turns into a failure before
    // the pointer is used.
    QWidget* w = nullptr;
    if (name.isEmpty()) {
        // The MIC IN F1 "QF" caption has no name of its own: find it by text.
        for (QLabel* l : form_->ui.widget_83->findChildren<QLabel*>())
            if (l->text() == "QF")
                w = l;
        // Replaces the placeholder from the table; the maximum still comes from the row.
        minimum = QSize(50, 0);
    } else {
        w = form_->window.findChild<QWidget*>(name);
    }
    QVERIFY(w);
    QCOMPARE(w->minimumSize(), minimum);
    QCOMPARE(w->maximumSize(), maximum);
}

namespace {
// The caption of a panel with the given text (captions have no fixed names).
QLabel* caption(QWidget* panel, const QString& text) {
    // Searches the panel's children at any depth and returns the first match, so the text must be
    // unique within the panel passed in. Other panels may use the same caption.
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    // Callers must check for null before they use the result.
    return nullptr;
}
} // namespace

// Describes the font attributes the form sets, object by object. The rows cover each combination
// of family, size, italic and explicit weight that fonts() has to tell apart.
void TestForm::fonts_data() {
    QTest::addColumn<QString>("panel"); // where to look for a caption, or empty
    QTest::addColumn<QString>("name");  // object name, or caption text
    QTest::addColumn<QString>("family");
    // 0: the form sets no size; -1: a style sheet sets one, not checked here
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("weightSet");
    // A plain row type lets the table below stay compact; the loop after it turns the C strings
    // into the QString columns.
    struct Row {
        const char* tag;
        const char* panel;
        const char* name;
        const char* family;
        // Three cases in one number: above 0 is the expected point size, 0 means that no size may
        // be set, and -1 leaves the size unchecked.
        int points;
        bool italic;
        bool weightSet;
    };
    const Row rows[] = {
        {"LINE IN page content", "", "scrollAreaWidgetContents_2", "Arial", 0, false, false},
        {"Set button", "", "pushButton_set", "Arial", -1, false, false},
        {"block enable", "", "checkBox_line_3", "Arial", 0, false, false},
        {"mute", "", "mic_gain_mute", "Arial", 0, false, false},
        {"LINE IN F2 enable", "", "checkBox2_F1_2", "Calibri", 0, false, false},
        {"type box", "", "comboBox2_F1_5", "Arial", 0, false, false},
        {"LINE IN F1 type box", "", "comboBox2_F1_1", "Arial", 18, false, false},
        {"MIC IN F1 type box", "", "comboBox_F1_1", "Arial", 13, false, false},
        {"resizable label", "", "label_line_in_24", "Arial", -1, false, false},
        {"value label", "", "verticalSlider_line_3_4_label", "Arial", 0, false, false},
        {"LINE IN reverb value label", "", "verticalSlider_line2_3_3_label", "Calibri", 0, false,
         false},
        {"LINE IN reverb dry label", "", "verticalSlider_line2_3_1_label", "Arial", 0, false,
         false},
        {"block title", "", "label_518", "Arial", 0, false, false},
        {"strip label", "", "label_mic2_chorus", "Arial", 11, false, false},
        {"strip input label", "", "label_line_in_23", "Arial", 11, false, false},
        {"strip noise gate", "", "label_mic_noisegate", "Arial Hebrew", 11, false, false},
        {"italic reverb", "", "label_line_reverb", "Arial", 11, true, false},
        {"strip EQ", "", "label_line_eq", "AppleMyungjo", 11, false, false},
        {"weight set", "", "label_line_in_22", "Arial", 11, false, true},
        {"room caption", "widget_90", "Room", "Calibri", 0, false, false},
        {"dry caption", "widget_90", "Dry", "Arial", 0, false, false},
        {"LINE IN F2 type caption", "widget_98", "Type:", "Calibri", 0, false, false},
        {"MIC IN F8 QF", "widget_79", "QF", "Calibri", 0, false, false},
        {"LINE IN F9 QF", "widget_103", "QF", "Arial Hebrew", 0, false, false},
        {"MIC IN F9 coarse", "widget_85", "Coarse", "Arial Hebrew", 0, false, false},
        {"pregain caption", "widget_86", "Pregain", "Arial", 0, false, false},
    };
    for (const Row& r : rows)
        QTest::newRow(r.tag) << QString(r.panel) << QString(r.name) << QString(r.family) << r.points
                             << r.italic << r.weightSet;
}

// Looks at what was requested, not at what is displayed. The family compared is the requested
// name, so the test passes on a system where the font is not installed.
void TestForm::fonts() {
    QFETCH(QString, panel);
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, italic);
    QFETCH(bool, weightSet);
    // With a panel given, the name is a caption text searched for inside that panel; otherwise it
    // is an object name in the whole window.
    QWidget* w = panel.isEmpty() ? form_->window.findChild<QWidget*>(name)
                                 : caption(form_->window.findChild<QWidget*>(panel), name);
    QVERIFY(w);
    const QFont f = w->font();
    QCOMPARE(f.family(), family);
    // Only the attributes the form gives are set; the rest comes from the parent.
    const uint mask = f.resolveMask();
    // The mask has a bit for each attribute set explicitly. A size inherited from the parent
    // leaves the bit clear, even though pointSize() would return a number.
    if (points >= 0)
        QCOMPARE(bool(mask & QFont::SizeResolved), points != 0);
    if (points > 0)
        QCOMPARE(f.pointSize(), points);
    // The style is set only where it is italic. A row with italic false therefore fails if the
    // form sets an upright style explicitly.
    QCOMPARE(bool(mask & QFont::StyleResolved), italic);
    QCOMPARE(f.italic(), italic);
    QCOMPARE(bool(mask & QFont::WeightResolved), weightSet);
    // The explicit weight is Normal, the same as the default, so the value alone can't show that
    // it was set; the mask in the line above does.
    if (weightSet)
        QCOMPARE(f.weight(), QFont::Normal);
}

namespace {
// The face this system shows for a request of the given family.
QString shownFace(const QString& family) {
    // QFontInfo reports the font actually chosen, which may be a substitute. Comparing through it
    // works also where Arial itself is missing.
    return QFontInfo(QFont(family)).family();
}
} // namespace

// The expected state after fitFormFonts(). A size of 11 or 18 points in fonts_data() appears here
// as the same number in pixels, and a font without a size must still have none.
void TestForm::fittedFonts_data() {
    QTest::addColumn<QString>("panel"); // where to look for a caption, or empty
    QTest::addColumn<QString>("name");  // object name, or caption text
    QTest::addColumn<int>("pixels");    // 0: the font sets no size
    // "kept": the form's family stays; "as Arial": the face Arial is shown
    // in; "serif": an installed serif face
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("weightSet");
    QTest::newRow("strip label") << ""
                                 << "label_mic2_chorus" << 11 << "kept" << false << false;
    QTest::newRow("strip input label") << ""
                                       << "label_line_in_19" << 11 << "kept" << false << false;
    QTest::newRow("strip noise gate")
        << ""
        << "label_line2_noisegate" << 11 << "as Arial" << false << false;
    QTest::newRow("italic reverb") << ""
                                   << "label_line_reverb" << 11 << "kept" << true << false;
    QTest::newRow("strip EQ") << ""
                              << "label_line_eq" << 11 << "serif" << false << false;
    QTest::newRow("weight set") << ""
                                << "label_line_in_21" << 11 << "kept" << false << true;
    QTest::newRow("LINE IN F1 type box") << ""
                                         << "comboBox2_F1_1" << 18 << "kept" << false << false;
    // The form's family-only font replaces the box's own 9 points.
    QTest::newRow("type box") << ""
                              << "comboBox_F1_4" << 0 << "kept" << false << false;
    QTest::newRow("family only") << ""
                                 << "verticalSlider_line_3_4_label" << 0 << "kept" << false
                                 << false;
    // Calibri is kept as the requested family even if the system shows another face for it.
    QTest::newRow("substituted family") << ""
                                        << "checkBox2_F1_2" << 0 << "kept" << false << false;
    QTest::newRow("LINE IN F9 QF") << "widget_103"
                                   << "QF" << 0 << "as Arial" << false << false;
    QTest::newRow("MIC IN F9 coarse") << "widget_85"
                                      << "Coarse" << 0 << "as Arial" << false << false;
}

// The form's fonts after the pass the window runs over them.
void TestForm::fittedFonts() {
    QFETCH(QString, panel);
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(QString, face);
    QFETCH(bool, italic);
    QFETCH(bool, weightSet);
    // Built at the first row and reused by the later ones, so the pass runs once. It works on a
    // second form because it changes fonts, and form_ must keep the originals for the comparisons
    // below.
    if (!fitted_) {
        fitted_ = std::make_unique<Form>();
        fitFormFonts(&fitted_->window);
    }
    Form* fitted = fitted_.get();
    QWidget* w = panel.isEmpty() ? fitted->window.findChild<QWidget*>(name)
                                 : caption(fitted->window.findChild<QWidget*>(panel), name);
    // The same object in the untouched form, found in the same way, gives the family and weight to
    // compare with.
    QWidget* original = panel.isEmpty() ? form_->window.findChild<QWidget*>(name)
                                        : caption(form_->window.findChild<QWidget*>(panel), name);
    QVERIFY(w && original);
    const QFont f = w->font();
    const uint mask = f.resolveMask();
    QCOMPARE(bool(mask & QFont::SizeResolved), pixels != 0);
    if (pixels != 0) {
        QCOMPARE(f.pixelSize(), pixels);
        // A QFont whose size was given in pixels reports -1 as its point size, so this proves that
        // the unit was changed.
        QCOMPARE(f.pointSize(), -1);
        // The requested size could still be rounded to one a bitmap font offers; this checks the
        // size really used.
        QCOMPARE(QFontInfo(f).pixelSize(), pixels);
    }
    if (face == "kept") {
        QCOMPARE(f.families(), original->font().families());
    } else if (face == "as Arial") {
        // Two conditions: the request was changed, and what is displayed now is the face that a
        // request for Arial displays here.
        QVERIFY(f.families() != original->font().families());
        QCOMPARE(QFontInfo(f).family(), shownFace("Arial"));
    } else {
        QVERIFY(f.families() != original->font().families());
        // The face shown must be one the font database lists as installed.
        QVERIFY2(QFontDatabase::families().contains(QFontInfo(f).family()),
                 qPrintable(QFontInfo(f).family()));
        // The sans-serif face is ruled out and the serif face required, so this row needs a system
        // on which the two differ.
        QVERIFY(QFontInfo(f).family() != shownFace("sans-serif"));
        QCOMPARE(QFontInfo(f).family(), shownFace("serif"));
    }
    QCOMPARE(f.italic(), italic);
    QCOMPARE(bool(mask & QFont::StyleResolved), italic);
    QCOMPARE(bool(mask & QFont::WeightResolved), weightSet);
    // Weight must come through the pass untouched, whether or not the form set it.
    QCOMPARE(f.weight(), original->font().weight());
}

// Sizes set by the parent reach the children that set only a family; a font
// set on nothing is left alone; a style sheet's size still wins.
void TestForm::fittingFollowsTheWidgetTree() {
    // Root is on the stack and owns the widgets created below, so they are released with it.
    QWidget root;
    auto* parent = new QWidget(&root);
    parent->setFont(QFont("Arial", 14));
    auto* child = new QLabel("x", parent);
    // A default-constructed font with only its families set has no size of its own. The label
    // takes its size from the parent, 14 points before the pass and 14 pixels after it.
    QFont family;
    family.setFamilies({"Arial"});
    child->setFont(family);
    auto* plain = new QLabel("y", &root);
    auto* sheet = new QLabel("z", &root);
    sheet->setFont(QFont("Arial", 20));
    sheet->setStyleSheet("QLabel { font-size: 12px; }");
    // A style sheet's font reaches the widget when it is polished, which normally happens on
    // showing. Nothing is shown here, so it is forced.
    sheet->ensurePolished();
    // Copied before the pass, as the reference for the label that has no font of its own.
    const QFont plainBefore = plain->font();
    fitFormFonts(&root);
    QCOMPARE(parent->font().pixelSize(), 14);
    QCOMPARE(child->font().pixelSize(), 14);
    QCOMPARE(child->font().families(), QStringList{"Arial"});
    QCOMPARE(plain->font(), plainBefore);
    // The widget's own font asks for 20 and the sheet for 12 pixels. The size in use must be the
    // sheet's, also after the pass.
    QCOMPARE(QFontInfo(sheet->font()).pixelSize(), 12);
}

// Checks label properties that are visible only on screen: scaling, alignment, pictures and the
// way a label takes up room.
void TestForm::labelOptions() {
    const Ui::MainWindow& ui = form_->ui;
    for (int n = 51; n <= 74; ++n) {
        auto* arrow = form_->window.findChild<QLabel*>(QString("next_arrow_%1").arg(n));
        // The arrows stretch with their label and carry no text, as their picture comes from the
        // style sheet.
        QVERIFY(arrow->hasScaledContents());
        QVERIFY(arrow->text().isEmpty());
    }
    // This label also gets its picture from a sheet but does not scale its contents, so it is the
    // counterexample to the arrows.
    QVERIFY(!ui.label_494->hasScaledContents());
    QCOMPARE(ui.label_494->alignment(), Qt::AlignCenter);
    QCOMPARE(ui.label_line_3d->textFormat(), Qt::AutoText);
    for (QLabel* logo : {ui.label_616, ui.label_493}) {
        // A picture that failed to load would be a null pixmap of size 0 x 0, so the size check
        // also proves that the resource was found.
        QCOMPARE(logo->pixmap().size(), QSize(128, 20));
        QCOMPARE(logo->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    }
    // An initializer list needs a single element type. The second label is a ResizableLabel, hence
    // the cast to its base class.
    for (QLabel* input : {ui.label_line_in_23, static_cast<QLabel*>(ui.label_line_in_24),
                          ui.label_line_in_19, ui.label_line_in_20}) {
        QCOMPARE(input->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(input->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(input->alignment(), Qt::AlignCenter);
    }
    // A block panel keeps the Preferred policy, in contrast to the expanding input labels above.
    QCOMPARE(ui.widget_88->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(ui.label_line_in_23->sizeIncrement(), QSize(0, 0));
    QCOMPARE(ui.label_line_in_25->text().split('\n'), QStringList({"USB", "Audio"}));
}

namespace {
// One number per item in layout order, with spacers and nested layouts included, so a list also
// fixes how many items the layout has.
QList<int> stretches(QBoxLayout* l) {
    QList<int> out;
    for (int i = 0; i < l->count(); ++i)
        out << l->stretch(i);
    return out;
}
// Finds the box layout in which the widget is a direct item. indexOf() does not look into nested
// layouts, so an outer row is not returned by mistake. The result is null if the widget sits in a
// grid or in no layout.
QBoxLayout* boxLayoutHolding(QWidget* w) {
    for (QBoxLayout* l : w->window()->findChildren<QBoxLayout*>())
        if (l->indexOf(w) >= 0)
            return l;
    return nullptr;
}
} // namespace

// Samples the layouts at the places where margins, spacing or stretch differ from what a neighbour
// would suggest. Items are addressed by index, so adding or removing one in the form shifts the
// numbers here.
void TestForm::layouts() {
    const Ui::MainWindow& ui = form_->ui;
    // The effect rows.
    auto* lineRow = qobject_cast<QBoxLayout*>(ui.widget_1->layout());
    // The cast gives null for a missing layout or one of another kind; this check stops the test
    // before the pointer is used.
    QVERIFY(lineRow);
    QCOMPARE(lineRow->contentsMargins(), QMargins(135, 3, 135, 0));
    QCOMPARE(lineRow->count(), 8);
    QCOMPARE(lineRow->itemAt(0)->spacerItem()->sizeHint(), QSize(21, 20));
    QCOMPARE(lineRow->itemAt(5)->spacerItem()->sizeHint(), QSize(40, 20));
    QCOMPARE(lineRow->itemAt(6)->widget(), ui.widget_92);
    auto* micRow = qobject_cast<QBoxLayout*>(ui.widget2_1->layout());
    // The inner five numbers, 4, 1, 6, 5 and 1, are the MIC IN slider counts per block from
    // blockSliders(), so each block gets room in proportion to its sliders.
    QCOMPARE(stretches(micRow), QList<int>({1, 4, 1, 6, 5, 1, 1}));
    QCOMPARE(micRow->itemAt(3)->widget(), ui.widget_73);
    QCOMPARE(micRow->itemAt(4)->widget(), ui.widget_72);

    // The strip: spacer, inputs, boxes, outputs, spacer.
    QBoxLayout* boxes = boxLayoutHolding(ui.Line2_groupBox);
    QVERIFY(boxes);
    QCOMPARE(boxes->spacing(), 3);
    QCOMPARE(boxes->indexOf(ui.mic2_groupBox), 1);
    // The parent of a nested layout is the layout around it. If the boxes' layout were set
    // directly on a widget, the cast would give null and the next check would fail.
    auto* stripLayout = qobject_cast<QBoxLayout*>(boxes->parent());
    QVERIFY(stripLayout);
    QCOMPARE(stretches(stripLayout), QList<int>({2, 1, 4, 1, 2}));
    auto* chain = qobject_cast<QBoxLayout*>(ui.mic_groupBox->layout());
    QCOMPARE(chain->contentsMargins(), QMargins(0, 6, 0, 6));
    // Six block labels with five arrows between them make 11 items. Labels are at the even
    // indices: chorus, the third, is at 4 and the arrow after it at 5.
    QCOMPARE(chain->count(), 11);
    QCOMPARE(chain->itemAt(4)->widget(), ui.label_mic_chorus);
    QCOMPARE(chain->itemAt(5)->widget()->objectName(), QString("next_arrow_60"));

    // Panels and columns.
    QCOMPARE(ui.widget_70->layout()->spacing(), 3);
    QCOMPARE(ui.widget_70->layout()->contentsMargins(), QMargins(5, 0, 5, 0));
    // Horizontal and vertical spacing are separate properties that only a grid has, so the general
    // QLayout pointer is not enough here.
    auto* threeD = qobject_cast<QGridLayout*>(ui.widget_91->layout());
    QVERIFY(threeD);
    QCOMPARE(threeD->horizontalSpacing(), 5);
    QCOMPARE(threeD->verticalSpacing(), 0);
    auto* micGain = qobject_cast<QGridLayout*>(ui.widget_74->layout());
    QCOMPARE(micGain->rowCount(), 4);
    // This and the next row are found through a slider they hold.
    QBoxLayout* pregainRow = boxLayoutHolding(ui.verticalSlider_line2_2_1);
    QCOMPARE(pregainRow->spacing(), 6);
    QCOMPARE(pregainRow->contentsMargins().top(), 2);
    QCOMPARE(pregainRow->contentsMargins().bottom(), 0);
    QBoxLayout* pregainLine = boxLayoutHolding(ui.horizontalSlider_line2_6_1);
    QCOMPARE(stretches(pregainLine), QList<int>({2, 8, 1}));
    QCOMPARE(ui.widget_104->layout()->contentsMargins().left(), 6);
    // A filter's Q slider row, and the special panels.
    QCOMPARE(boxLayoutHolding(ui.checkBox_F1_7_3)->contentsMargins().bottom(), 5);
    // The same row in another filter has no bottom margin, so the margin of 5 above can't be taken
    // for all filters.
    QCOMPARE(boxLayoutHolding(ui.checkBox2_F1_5_3)->contentsMargins().bottom(), 0);
    QCOMPARE(ui.widget_96->layout()->contentsMargins().right(), 12);
    // A side left at -1 takes the style's default, not 0.
    const QMargins panel = ui.widget_94->layout()->contentsMargins();
    // The expected margin is asked from the style in use instead of being written as a number,
    // because it changes with platform and style.
    const int styleLeft =
        ui.widget_94->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, ui.widget_94);
    // With a style default of 0 the comparison below could not tell a default from an explicit 0.
    QVERIFY(styleLeft > 0);
    // The right side is compared with itself, so this line checks left, top and bottom. The line
    // after it requires the right side to be more than 0.
    QCOMPARE(panel, QMargins(styleLeft, 0, panel.right(), 0));
    QVERIFY(panel.right() > 0);
    QCOMPARE(
        ui.widget2_1->layout()->contentsMargins().left(),
        ui.widget2_1->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, ui.widget2_1));
    QCOMPARE(ui.widget2_2->layout()->contentsMargins().bottom(), 6);
    QVERIFY(ui.widget2_2->layout()->contentsMargins().left() > 0);
    // As above, the right margin is taken from the layout itself and is left out of the
    // comparison.
    QCOMPARE(boxLayoutHolding(ui.checkBox2_F1_6)->contentsMargins(),
             QMargins(0, 0, boxLayoutHolding(ui.checkBox2_F1_6)->contentsMargins().right(), 0));
    QCOMPARE(stretches(boxLayoutHolding(ui.comboBox_F1_4)), QList<int>({1, 5, 2}));
}

// One row per page; the test body is the same for both since the two grids have the same plan.
void TestForm::equaliserGrid_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("filterPrefix");
    QTest::addColumn<QString>("enable");
    QTest::newRow("LINE IN") << "widget_2"
                             << "checkBox2_F1_"
                             << "checkBox_line2_6";
    QTest::newRow("MIC IN") << "widget2_2"
                            << "checkBox_F1_"
                            << "checkBox_line_6";
}

// Checks the place of each filter panel through its enable box: the box's parent is the panel, and
// the panel must be a direct child of the equaliser area.
void TestForm::equaliserGrid() {
    QFETCH(QString, area);
    QFETCH(QString, filterPrefix);
    QFETCH(QString, enable);
    auto* w = form_->window.findChild<QWidget*>(area);
    auto* grid = qobject_cast<QGridLayout*>(w->layout());
    QVERIFY(grid);
    // Ten filter panels and the row above them.
    QCOMPARE(grid->count(), 11);
    QCOMPARE(grid->contentsMargins().bottom(), 6);
    for (int n = 1; n <= 10; ++n) {
        QWidget* filterBox = form_->window.findChild<QWidget*>(filterPrefix + QString::number(n));
        QWidget* panel = filterBox->parentWidget();
        QCOMPARE(panel->parentWidget(), w);
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(panel), &row, &column, &rowSpan, &columnSpan);
        // Row 0 belongs to the enable row and five panels follow per row. Filter 7 gives row 1 + 6
        // / 5 = 2 and column 6 % 5 = 1.
        QCOMPARE(row, 1 + (n - 1) / 5);
        QCOMPARE(column, (n - 1) % 5);
    }
    // The last item: the row with the Enable box and the pregain, over three columns.
    int row, column, rowSpan, columnSpan;
    // Items are numbered in the order they were added, so index 10 is the one added after the ten
    // panels, although it is displayed at the top.
    grid->getItemPosition(10, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 3}));
    auto* eqRow = qobject_cast<QBoxLayout*>(grid->itemAt(10)->layout());
    QVERIFY(eqRow);
    QCOMPARE(stretches(eqRow), QList<int>({1, 7, 8}));
    // Item 0 is a nested layout and not a widget; the enable box is its second entry.
    QVERIFY(eqRow->itemAt(0)->layout()->indexOf(form_->window.findChild<QWidget*>(enable)) == 1);
}

void TestForm::equaliserFocusOrder_data() {
    QTest::addColumn<QString>("filterPrefix");
    QTest::addColumn<QString>("enable");
    QTest::addColumn<QString>("pregain");
    QTest::newRow("LINE IN") << "checkBox2_F1_"
                             << "checkBox_line2_6"
                             << "horizontalSlider_line2_6_1";
    QTest::newRow("MIC IN") << "checkBox_F1_"
                            << "checkBox_line_6"
                            << "horizontalSlider_line_6_1";
}

// Checks the order in which the Tab key visits the filter boxes, which follows neither the numbers
// nor the grid. Only the relative order counts, as widgets in between are passed over.
void TestForm::equaliserFocusOrder() {
    QFETCH(QString, filterPrefix);
    QFETCH(QString, enable);
    QFETCH(QString, pregain);
    QStringList expected;
    for (int n : {5, 6, 10, 8, 2, 4, 7, 1, 3, 9})
        expected << filterPrefix + QString::number(n);
    expected << enable << pregain;

    QStringList seen;
    QWidget* w = &form_->window;
    // The focus chain is a ring, so the walk starts at the window and ends when it is back there.
    // The window is the end mark and must be tested after the first step, hence do-while.
    do {
        w = w->nextInFocusChain();
        // The list is matched on whole names, so the slider checkBox2_F1_1_1 is not taken for the
        // box checkBox2_F1_1.
        if (expected.contains(w->objectName()))
            seen << w->objectName();
    } while (w != &form_->window);
    QCOMPARE(seen, expected);
}

// A slider takes the keyboard focus when its value changes, and setting the value it already has
// must not take the focus away from another widget.
void TestForm::sliderFocusFollowsRealChanges() {
    QWidget host;
    auto* first = new CustomSlider(&host);
    auto* second = new CustomSlider(&host);
    second->move(0, 40);
    host.show();
    // QApplication::focusWidget() reports a widget only while its window is active, so the test
    // can't go on before that.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    first->setFocus();
    QCOMPARE(QApplication::focusWidget(), first);

    second->setValue(second->value()); // no change: focus stays
    QCOMPARE(QApplication::focusWidget(), first);
    // A new slider stands at 50, so 7 is a real change.
    second->setValue(7);
    QCOMPARE(QApplication::focusWidget(), second);
    // One more than the current value, so this is a change whatever the slider's start value is.
    first->setValue(first->value() + 1);
    QCOMPARE(QApplication::focusWidget(), first);
}

// The arrow keys move by one even when singleStep is 5, which would take a plain QSlider from 37
// to 42 instead of 38. At either end of the range the value stays where it is.
void TestForm::sliderUpDownSteps_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("singleStep");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("up by one, whatever the step") << 37 << 5 << int(Qt::Key_Up) << 38;
    QTest::newRow("down by one") << 37 << 5 << int(Qt::Key_Down) << 36;
    QTest::newRow("up at the maximum") << 100 << 1 << int(Qt::Key_Up) << 100;
    QTest::newRow("down at the minimum") << 0 << 1 << int(Qt::Key_Down) << 0;
}

void TestForm::sliderUpDownSteps() {
    QFETCH(int, start);
    QFETCH(int, singleStep);
    QFETCH(int, key);
    QFETCH(int, expected);
    // Up and Down must act the same way in both orientations, so each row runs twice with a new
    // slider.
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        CustomSlider slider;
        // These are CustomSlider's own defaults, read before the test changes anything.
        QCOMPARE(slider.minimum(), 0);
        QCOMPARE(slider.maximum(), 100);
        QCOMPARE(slider.value(), 50);
        slider.setOrientation(o);
        slider.setSingleStep(singleStep);
        slider.setValue(start);
        // The slider is not shown; keyClick() hands the key press and release to the widget
        // directly.
        QTest::keyClick(&slider, Qt::Key(key));
        QCOMPARE(slider.value(), expected);
    }
}

namespace {
// Sends one synthetic wheel event to the middle of the widget. A wheel notch is 120 in Qt's units,
// so steps counts notches and its sign gives the direction. sendEvent() returns after the handler
// has run, so the caller can check the result at once.
void turnWheel(QWidget* w, int steps) {
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}
} // namespace

void TestForm::wheel() {
    QWidget host;
    auto* plain = new QComboBox(&host);
    auto* noWheel = new comboboxnowheel(&host);
    auto* slider = new CustomSlider(&host);
    noWheel->move(0, 40);
    slider->move(0, 80);
    // With three items and the middle one selected there is room in both directions, so a box that
    // stays put does so because it ignores the wheel and not because it is at an end.
    for (QComboBox* box : QList<QComboBox*>{plain, noWheel}) {
        box->addItems({"Peaking", "Low Shelf", "High Shelf"});
        box->setCurrentIndex(1);
    }
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    turnWheel(plain, -1);
    QVERIFY(plain->currentIndex() != 1); // the control: a plain box moves
    turnWheel(noWheel, -1);
    QCOMPARE(noWheel->currentIndex(), 1);
    // The opposite direction is checked as well, from the same middle position.
    turnWheel(noWheel, 1);
    QCOMPARE(noWheel->currentIndex(), 1);

    // A new slider stands at 50 and can move either way. Only the fact that it moves is checked,
    // as the distance depends on system settings.
    const int before = slider->value();
    turnWheel(slider, 1);
    QVERIFY(slider->value() != before);

    // The box sets this font on itself when constructed. The family is the requested one, so
    // Calibri need not be installed.
    const QFont f = comboboxnowheel().font();
    QCOMPARE(f.family(), QString("Calibri"));
    QCOMPARE(f.pointSize(), 9);
}

// All four rows fit the smaller of width / 7 and height / 2 in whole numbers. 120 x 40 gives 17
// and 20, so 17; 300 x 30 gives 42 and 15, so 15. In the first two rows one side is far too large
// to matter.
void TestForm::resizableLabel_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("points");
    QTest::newRow("width decides") << QSize(70, 100) << 10;
    QTest::newRow("height decides") << QSize(700, 20) << 10;
    QTest::newRow("120 x 40") << QSize(120, 40) << 17;
    QTest::newRow("300 x 30") << QSize(300, 30) << 15;
}

void TestForm::resizableLabel() {
    QFETCH(QSize, size);
    QFETCH(int, points);
    ResizableLabel label;
    QCOMPARE(label.alignment(), Qt::AlignCenter);
    // A hidden widget gets its resize event when it is shown, so the font is checked only after
    // the window has been exposed.
    label.resize(size);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.font().pointSize(), points);

    // The constructor that takes a text must keep the trailing blank and centre the text as the
    // default one does.
    ResizableLabel withText("MIC IN ");
    QCOMPARE(withText.text(), QString("MIC IN "));
    QCOMPARE(withText.alignment(), Qt::AlignCenter);
}

// The style is called directly, without being set on a widget, so that each answer can be traced
// to the proxy or to its base style.
void TestForm::nonPopupStyle() {
    // The proxy takes its base style as a child; give it one of its own here.
    NonPopupComboBoxStyle style(QStyleFactory::create("Fusion"));
    QComboBox box;
    // The popup hint is overridden with 0, while the hint compared next must pass through from the
    // base style unchanged.
    QCOMPARE(style.styleHint(QStyle::SH_ComboBox_Popup, nullptr, &box), 0);
    QCOMPARE(style.styleHint(QStyle::SH_ComboBox_ListMouseTracking, nullptr, &box),
             style.baseStyle()->styleHint(QStyle::SH_ComboBox_ListMouseTracking, nullptr, &box));
    // Polishing gives a combo box a font of 28 points. The label further down goes through the
    // same call and must keep its size, so the change is limited by widget type.
    style.polish(&box);
    QCOMPARE(box.font().pointSize(), 28);
    QLabel label;
    const int before = label.font().pointSize();
    style.polish(&label);
    QCOMPARE(label.font().pointSize(), before);
}

// Widgets need a full QApplication, which QTEST_MAIN creates because this test uses the widgets
// module.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
