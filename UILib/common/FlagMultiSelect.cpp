/*
 * Puts a FlagPicker::FlagState interface over the base class's row of int-valued buttons. The
 * buttons stay the only store: setSelection converts flags to ints on the way in, and the base's
 * int signals are caught, converted and emitted again as flag signals on the way out.
 */
#include "FlagMultiSelect.h"

#include <QIcon>

namespace {

// The ints come from the button values the constructor set, all of them flag states, so the cast
// stays within the enum.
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
    // Named by the flag picker's own state names, so the object names do
    // not change with the language.
    addButton(QIcon(QStringLiteral("res:flag-on-20x20.png")), FlagPicker::FlagPick,
              FlagPicker::flagStateName(FlagPicker::FlagPick));
    addButton(QIcon(QStringLiteral("res:flag-off-20x20.png")), FlagPicker::FlagReject,
              FlagPicker::flagStateName(FlagPicker::FlagReject));
    addButton(QIcon(QStringLiteral("res:flag-unset-20x20.png")), FlagPicker::FlagUnset,
              FlagPicker::flagStateName(FlagPicker::FlagUnset));
    // The signals declared in this class hide the base's of the same names, so the base class is
    // named here to reach the int ones.
    connect(this, qOverload<QSet<int>>(&FilterMultiSelect::selectionChanged), this,
            &FlagMultiSelect::onSelectionChanged);
    connect(this, qOverload<QSet<int>>(&FilterMultiSelect::clicked), this, &FlagMultiSelect::onClicked);
}

void FlagMultiSelect::setSelection(const QSet<FlagPicker::FlagState>& selection)
{
    QSet<int> values;
    for (FlagPicker::FlagState flag : selection)
        values.insert(int(flag));
    // The base checks the buttons and emits its int signal; the flag signal follows from that
    // through onSelectionChanged, so none is emitted here.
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
