#include "ui/controlstyling.h"

#include "app/mainwindow.h"
#include "controlmodel/controltable.h"
#include "ui/lifetime.h"
#include "ui/nonpopupcomboboxstyle.h"
#include "ui/objectsbyname.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QList>
#include <QListView>
#include <QSlider>

namespace {

// The look of every filter-type box, set after the form is built.
const char kTypeBoxFontSheet[] = "QComboBox { font-family: Arial; font-size: 9pt; "
                                 "background-color: rgb(242, 242, 242); border-radius: 0px; }";
const char kTypeBoxSheet[] = "\n"
                             "        QComboBox {\n"
                             "        font-size: 13px;\n"
                             "        background-color: rgb(242, 242, 242);\n"
                             "        border-radius: 0px;\n"
                             "        }\n";

// The twenty filter-type boxes in the order of the style calls: MIC IN's F1
// to F10, then LINE IN's.
QList<QComboBox*> filterTypeBoxes(QWidget* window) {
    const QHash<QString, QObject*> objects = objectsByName(window);
    QList<QComboBox*> boxes;
    for (PanelInput input : {PanelInput::MicIn, PanelInput::LineIn})
        for (const ControlRow* row : controlsOf(input))
            if (row->kind == ControlKind::FilterType)
                if (auto* box = qobject_cast<QComboBox*>(objects.value(row->objectName)))
                    boxes.append(box);
    return boxes;
}

// An unreadable resource gives an empty sheet.
QString readStyleSheet(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The two slider looks. The resources are part of the program and never
// change while it runs, so each is read once, on first use.
const QString& greenSliderSheet() {
    static const QString sheet = readStyleSheet(":/qss/verticalSlider_able.qss");
    return sheet;
}

const QString& greySliderSheet() {
    static const QString sheet = readStyleSheet(":/qss/verticalSlider_disable.qss");
    return sheet;
}

} // namespace

void applyStyleSheet(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void MainWindow::setable(QSlider* slider) {
    slider->setDisabled(false);
    applyStyleSheet(slider, greenSliderSheet());
}

void MainWindow::setdisable(QSlider* slider) {
    slider->setDisabled(true);
    applyStyleSheet(slider, greySliderSheet());
}

void MainWindow::initcombox() {
    for (QComboBox* box : filterTypeBoxes(this))
        box->setStyleSheet(kTypeBoxFontSheet);
}

void MainWindow::combox_setstyle() {
    // One style for all twenty boxes; it takes over the application's style as
    // its base and is never deleted.
    auto* style = createForProcessLifetime<NonPopupComboBoxStyle>(QApplication::style());
    const QList<QComboBox*> boxes = filterTypeBoxes(this);
    // Each style and sheet change below changes a box's font several times,
    // and every font change lays the box's item list out anew, measuring the
    // text of each of its nine items. While styling, the lists measure only
    // their first item; each is laid out in full once at the end, from the
    // final fonts.
    QList<QListView*> lists;
    for (QComboBox* box : boxes) {
        auto* list = qobject_cast<QListView*>(box->view());
        if (list && !list->uniformItemSizes()) {
            list->setUniformItemSizes(true);
            lists.append(list);
        }
    }
    for (QComboBox* box : boxes)
        box->setStyle(style);
    for (QComboBox* box : boxes)
        box->setStyleSheet(kTypeBoxSheet);
    for (QListView* list : lists) {
        list->setUniformItemSizes(false);
        list->doItemsLayout();
    }
}
