#pragma once

#include <QDataStream>
#include <QMap>
#include <QString>
#include <QVariant>

// Reads a QMap<QString, QVariant> in QDataStream form without QVariant's own
// stream operator, which hands any type id in the bytes to that type's
// loader (QtGui's pens, images, regions and the rest, which crash on hostile
// bytes). Only plain values are taken: booleans, integers, doubles, strings,
// byte arrays, rectangles, and lists and maps of those, eight levels deep at
// most. Anything else sets the stream's status to ReadCorruptData, as does
// a count larger than the bytes left could hold.
class PlainVariantReader
{
public:
    explicit PlainVariantReader(QDataStream& stream) : m_stream(stream) {}

    // The map at the stream's position; empty, with the stream's status
    // other than Ok, when it is damaged or holds other types.
    QMap<QString, QVariant> readMap();

private:
    bool count(quint32& n);
    bool mapBody(int depth, QMap<QString, QVariant>& map);
    bool value(int depth, QVariant& out);
    bool fail();

    QDataStream& m_stream;
};
