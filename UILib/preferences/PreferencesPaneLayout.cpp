/*
 * Builds the common parts of a page: headers, rows and the holder with its column.
 */
#include "PreferencesPaneLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QVariant>

QLabel* PreferencesPaneLayout::sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("Section", true);
    return label;
}

QHBoxLayout* PreferencesPaneLayout::row(QVBoxLayout* column, int spacing)
{
    // Created without a parent; addLayout() makes it the column's child, which settles ownership.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    column->addLayout(layout);
    return layout;
}

QVBoxLayout* PreferencesPaneLayout::holderColumn(QWidget* page, int spacing)
{
    // The page must not have a layout yet, as a widget takes only one. Preferences::addPane()
    // later replaces these zero margins with its own.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* holder = new QWidget(page);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("PanelPreferences", true);
    layout->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}
