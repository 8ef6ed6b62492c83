/*
 * Reads and writes the record's rectangles through one choice of width, made afresh on each access
 * from the record's size and flags. Callers switch the wide fields on first, because a rectangle
 * set before the switch sits in the narrow field and is not copied over.
 */
#include "RecordRects.h"

#include <cstddef>

namespace hostplugin {

namespace {

LvRect16& field16(LvFilterRecord* record, RecordRects::Which which)
{
    switch (which)
    {
    case RecordRects::Which::Filter:
        return record->filterRect16;
    case RecordRects::Which::In:
        return record->inRect16;
    case RecordRects::Which::Out:
        return record->outRect16;
    case RecordRects::Which::Mask:
        break;
    }
    return record->maskRect16;
}

LvRect32& field32(LvFilterRecord* record, RecordRects::Which which)
{
    switch (which)
    {
    case RecordRects::Which::Filter:
        return record->filterRect;
    case RecordRects::Which::In:
        return record->inRect;
    case RecordRects::Which::Out:
        return record->outRect;
    case RecordRects::Which::Mask:
        break;
    }
    return record->maskRect;
}

} // namespace

bool RecordRects::hasExtendedFields(const LvFilterRecord* record)
{
    // The size must cover the whole targetLayerMasks pointer, so a record ending just before it
    // counts as older.
    return record->recordSize >= offsetof(LvFilterRecord, targetLayerMasks) + sizeof(void*);
}

void RecordRects::enable32BitCoordinates(LvFilterRecord* record)
{
    if (hasExtendedFields(record) && record->bigDocument)
        record->using32BitCoordinates = 1;
}

bool RecordRects::using32Bit(const LvFilterRecord* record)
{
    // The size test comes first because the flags after it may lie outside an older record.
    return !hasExtendedFields(record) || (record->bigDocument && record->using32BitCoordinates);
}

LvRect32 RecordRects::get(const LvFilterRecord* record, Which which)
{
    // The cast only lets the field helpers be shared with set(); nothing is written here.
    auto* r = const_cast<LvFilterRecord*>(record);
    if (using32Bit(record))
        return field32(r, which);
    const LvRect16& s = field16(r, which);
    // Edges widen with their sign: 40000 stored in 16 bits reads back as -25536.
    return LvRect32{s.left, s.top, s.right, s.bottom};
}

void RecordRects::set(LvFilterRecord* record, Which which, const LvRect32& rect)
{
    if (using32Bit(record))
    {
        field32(record, which) = rect;
        return;
    }
    field16(record, which) = LvRect16{to16(rect.left), to16(rect.top), to16(rect.right), to16(rect.bottom)};
}

} // namespace hostplugin
