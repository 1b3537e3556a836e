#pragma once

#include <QEvent>
#include <QObject>

// Counts the style changes seen by the objects it is installed on, one per
// re-polished widget: on a widget, that widget's; on the application, all.
class StyleChangeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};
