#include "FlagMultiSelect.h"

#include <QIcon>

namespace {

QSet<FlagPicker::FlagState> toFlags(const QSet<int>& values)
{
    QSet<FlagPicker::FlagState> flags;
    for (int value : values)
        flags.insert(FlagPicker::FlagState(value));
    return flags;
}

} // namespace

FlagMultiSelect::FlagMultiSelect(QWidget* parent) : FilterMultiSelect(parent)
{
    setObjectName(QStringLiteral("FlagMultiSelect"));
    addButton(QIcon(QStringLiteral(":/res/flag-on-20x20.png")), FlagPicker::FlagPick, tr("Pick"));
    addButton(QIcon(QStringLiteral(":/res/flag-off-20x20.png")), FlagPicker::FlagReject, tr("Reject"));
    addButton(QIcon(QStringLiteral(":/res/flag-unset-20x20.png")), FlagPicker::FlagUnset, tr("Unset"));
    connect(this, qOverload<QSet<int>>(&FilterMultiSelect::selectionChanged), this,
            &FlagMultiSelect::onSelectionChanged);
    connect(this, qOverload<QSet<int>>(&FilterMultiSelect::clicked), this, &FlagMultiSelect::onClicked);
}

void FlagMultiSelect::setSelection(const QSet<FlagPicker::FlagState>& selection)
{
    QSet<int> values;
    for (FlagPicker::FlagState flag : selection)
        values.insert(int(flag));
    FilterMultiSelect::setSelection(values);
}

void FlagMultiSelect::onSelectionChanged(const QSet<int>& selection)
{
    emit selectionChanged(toFlags(selection));
}

void FlagMultiSelect::onClicked(const QSet<int>& selection)
{
    emit clicked(toFlags(selection));
}
