#pragma once

#include <QProxyStyle>

// Style of the filter-type boxes: their item list drops down below the box
// instead of popping up over it, and their font is enlarged when polished.
class NonPopupComboBoxStyle : public QProxyStyle {
public:
    explicit NonPopupComboBoxStyle(QStyle* base);
    ~NonPopupComboBoxStyle() override;

    void polish(QWidget* widget) override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    using QProxyStyle::polish;
};
