/*
 * Supplies the base defaults of a fragment and the copy-on-write hook that copies through the
 * virtual clone().
 */
#include "UndoStateFragmentData.h"

UndoStateFragmentData::~UndoStateFragmentData() = default;

QString UndoStateFragmentData::debugText() const
{
    return QStringLiteral("Info:") + info + QStringLiteral("   ");
}

void UndoStateFragmentData::clear()
{
}

int UndoStateFragmentData::weight() const
{
    return 0;
}

void UndoStateFragmentData::reset()
{
    info = QString();
    clear();
}

template <>
UndoStateFragmentData* QSharedDataPointer<UndoStateFragmentData>::clone()
{
    UndoStateFragmentData* copy = d->clone();
    // Set here, so a derived clone() may leave the description out.
    copy->info = d->info;
    return copy;
}

void detachFragment(UndoStateFragment& fragment)
{
    fragment.detach();
}
