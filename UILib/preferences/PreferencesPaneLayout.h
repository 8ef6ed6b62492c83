#pragma once

class QHBoxLayout;
class QLabel;
class QString;
class QVBoxLayout;
class QWidget;

// The pieces every page's layout is made of.
class PreferencesPaneLayout
{
public:
    // A section header (the style sheet gives it its look).
    static QLabel* sectionLabel(const QString& text, QWidget* parent);
    // A row without margins appended to the column.
    static QHBoxLayout* row(QVBoxLayout* column, int spacing);
    // The page's one "holder" (styled as a panel page) filling it without
    // margins, and the holder's column of the given spacing.
    static QVBoxLayout* holderColumn(QWidget* page, int spacing);
};
