#pragma once

#include <QComboBox>

// Filter-type box: the mouse wheel never changes its selection.
class comboboxnowheel : public QComboBox {
    Q_OBJECT
public:
    explicit comboboxnowheel(QWidget* parent = nullptr);
    ~comboboxnowheel() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
