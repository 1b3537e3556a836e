#pragma once

class QString;
class QWidget;

// Gives the widget the style sheet unless it already has exactly this text.
// Setting a sheet re-parses it and re-polishes the widget and its children,
// even when the text is the same, so an unchanged look costs nothing here.
void applyStyleSheet(QWidget* widget, const QString& sheet);
