/*
 * A proxy over a base style that alters the popup hint and the font of polished combo boxes, and
 * passes everything else on.
 */
#include "ui/nonpopupcomboboxstyle.h"

#include <QComboBox>

// QProxyStyle takes ownership of base, so the caller must not delete it.
NonPopupComboBoxStyle::NonPopupComboBoxStyle(QStyle* base) : QProxyStyle(base) {}

NonPopupComboBoxStyle::~NonPopupComboBoxStyle() = default;

void NonPopupComboBoxStyle::polish(QWidget* widget) {
    if (qobject_cast<QComboBox*>(widget)) {
        QFont f = widget->font();
        f.setPointSize(28);
        widget->setFont(f);
    }
    QProxyStyle::polish(widget);
}

int NonPopupComboBoxStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                     const QWidget* widget, QStyleHintReturn* returnData) const {
    if (hint == QStyle::SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
