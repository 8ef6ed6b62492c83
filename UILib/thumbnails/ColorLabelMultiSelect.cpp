/*
 * Shows a row of checkable buttons, one per colour label, and reports the checked ones as a set.
 * The buttons themselves hold the state: checkedValues() rebuilds the set from their checked flags
 * and "value" properties. A click emits selectionChanged() and then clicked(), while
 * setSelection() emits only the former, so a listener can tell the user's change from the
 * program's.
 */
#include "ColorLabelMultiSelect.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVariant>

namespace {

QSet<ColorLabelPicker::ColorLabel> toLabels(const QSet<int>& values)
{
    QSet<ColorLabelPicker::ColorLabel> labels;
    for (const int value : values)
        labels.insert(ColorLabelPicker::ColorLabel(value));
    return labels;
}

} // namespace

ColorLabelMultiSelect::ColorLabelMultiSelect(QWidget* parent)
    : QWidget(parent)
{
    // Lets the set travel through queued connections under this type name.
    qRegisterMetaType<QSet<ColorLabelPicker::ColorLabel>>("QSet<ColorLabelPicker::ColorLabel>");
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (const int label : {1, 2, 3, 4, 5, 0}) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Ties the button to its label; checkedValues() and setSelection() read it back.
        button->setProperty("value", label);
        button->setProperty("FilterButton", true);
        button->setObjectName(QStringLiteral("selection") + ColorLabelPicker::colorLabelName(label));
        button->setToolTip(ColorLabelPicker::colorLabelDisplayName(label));
        button->setIcon(ColorLabelPicker::colorLabelIcon(label, false));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(24, 24);
        // setChecked() does not emit clicked, so setSelection() never gets here.
        connect(button, &QToolButton::clicked, this, [this] {
            const QSet<int> values = checkedValues();
            onSelectionChanged(values);
            onClicked(values);
        });
        row->addWidget(button);
        buttons_.append(button);
    }
}

QSet<int> ColorLabelMultiSelect::checkedValues() const
{
    QSet<int> values;
    for (QToolButton* button : buttons_)
        if (button->isChecked())
            values.insert(button->property("value").toInt());
    return values;
}

QSet<ColorLabelPicker::ColorLabel> ColorLabelMultiSelect::selection() const
{
    return toLabels(checkedValues());
}

void ColorLabelMultiSelect::setSelection(const QSet<ColorLabelPicker::ColorLabel>& selection)
{
    for (QToolButton* button : buttons_)
        button->setChecked(selection.contains(ColorLabelPicker::ColorLabel(button->property("value").toInt())));
    // Reports what the buttons show, once for the whole change and even if nothing changed. An
    // empty set unchecks them all, and a label without a button is left out.
    onSelectionChanged(checkedValues());
}

void ColorLabelMultiSelect::onSelectionChanged(const QSet<int>& selection)
{
    emit selectionChanged(toLabels(selection));
}

void ColorLabelMultiSelect::onClicked(const QSet<int>& selection)
{
    emit clicked(toLabels(selection));
}
