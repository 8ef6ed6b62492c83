#include "PreferencesPaneLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

QLabel* PreferencesPaneLayout::sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("Section", true);
    return label;
}

QHBoxLayout* PreferencesPaneLayout::row(QVBoxLayout* column, int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    column->addLayout(layout);
    return layout;
}
