/*
 * Keeps a row of checkable buttons whose checked states are the only record of the selection.
 * Subclasses fill the row through addButton; reading and setting both walk the layout and match
 * each button by its "value" property. A set from code ends in selectionChanged, a user's click in
 * selectionChanged and then clicked.
 */
#include "FilterMultiSelect.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVariant>

FilterMultiSelect::FilterMultiSelect(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

void FilterMultiSelect::addButton(const QIcon& icon, int value, const QString& name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("selection") + name);
    button->setProperty("value", value);
    button->setProperty("FilterButton", true);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(24, 24);
    button->setCheckable(true);
    connect(button, &QToolButton::clicked, this, &FilterMultiSelect::onButtonClicked);
    layout()->addWidget(button);
}

QSet<int> FilterMultiSelect::selection() const
{
    QSet<int> values;
    for (int i = 0; i < layout()->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(layout()->itemAt(i)->widget()))
            if (button->isChecked())
                values.insert(button->property("value").toInt());
    return values;
}

void FilterMultiSelect::setSelection(const QSet<int>& selection)
{
    // setChecked does not emit QToolButton::clicked, so onButtonClicked stays out of this and a
    // single signal covers the whole set.
    for (int i = 0; i < layout()->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(layout()->itemAt(i)->widget()))
            button->setChecked(selection.contains(button->property("value").toInt()));
    // Read back from the buttons, not passed on: setting {1, 9} on buttons 0, 1 and 2 reports {1}.
    emit selectionChanged(this->selection());
}

void FilterMultiSelect::onButtonClicked()
{
    // A checkable button has already toggled when it emits clicked, so the set includes this
    // click.
    const QSet<int> values = selection();
    emit selectionChanged(values);
    emit clicked(values);
}
