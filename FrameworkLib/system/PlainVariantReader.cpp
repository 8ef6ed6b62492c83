/*
 * Decodes a counted map by recursion: mapBody reads the count and the key and value pairs, and
 * value reads a type id, a null flag and the data, going back to mapBody or itself for nested
 * containers. A failure at any depth returns false up to the outermost mapBody, so readMap gives
 * an empty map and not a partial one.
 */
#include "PlainVariantReader.h"

#include <QIODevice>
#include <QRect>

namespace
{
constexpr int kMaxDepth = 8;
// The least bytes an element of a list or map takes: a type id and a null flag.
constexpr qint64 kMinElementBytes = 5;

template <class T>
bool readPlain(QDataStream& stream, QVariant& out)
{
    T v{};
    stream >> v;
    out = QVariant::fromValue(v);
    return stream.status() == QDataStream::Ok;
}
}  // namespace

QMap<QString, QVariant> PlainVariantReader::readMap()
{
    QMap<QString, QVariant> map;
    if (!mapBody(0, map))
        return {};
    return map;
}

bool PlainVariantReader::fail()
{
    // setStatus keeps the first error it was given, so an earlier read-past-end has to be cleared
    // first.
    m_stream.resetStatus();
    m_stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

bool PlainVariantReader::count(quint32& n)
{
    m_stream >> n;
    const QIODevice* device = m_stream.device();
    // Checked before any element is read: with 100 bytes left, a count of 20 passes and 21 fails.
    if (m_stream.status() != QDataStream::Ok || !device ||
        qint64(n) > device->bytesAvailable() / kMinElementBytes)
        return fail();
    return true;
}

bool PlainVariantReader::mapBody(int depth, QMap<QString, QVariant>& map)
{
    quint32 n = 0;
    if (!count(n))
        return false;
    for (quint32 i = 0; i < n; ++i) {
        QString key;
        QVariant v;
        m_stream >> key;
        if (m_stream.status() != QDataStream::Ok || !value(depth, v))
            return fail();
        // A repeated key keeps its last value.
        map.insert(key, v);
    }
    return true;
}

bool PlainVariantReader::value(int depth, QVariant& out)
{
    // Values of the outermost map are at depth 0 and each nesting adds one, so depth 9 is refused
    // and the recursion stays bounded.
    if (depth > kMaxDepth)
        return fail();
    quint32 type = 0;
    qint8 isNull = 0;
    // The null flag is read only to step past it.
    m_stream >> type >> isNull;
    if (m_stream.status() != QDataStream::Ok)
        return fail();
    switch (type) {
    case QMetaType::Bool: return readPlain<bool>(m_stream, out);
    case QMetaType::Int: return readPlain<qint32>(m_stream, out);
    case QMetaType::UInt: return readPlain<quint32>(m_stream, out);
    case QMetaType::LongLong: return readPlain<qint64>(m_stream, out);
    case QMetaType::ULongLong: return readPlain<quint64>(m_stream, out);
    case QMetaType::Double: return readPlain<double>(m_stream, out);
    case QMetaType::QString: return readPlain<QString>(m_stream, out);
    case QMetaType::QByteArray: return readPlain<QByteArray>(m_stream, out);
    case QMetaType::QRect: return readPlain<QRect>(m_stream, out);
    case QMetaType::QVariantMap: {
        QMap<QString, QVariant> map;
        if (!mapBody(depth + 1, map))
            return false;
        out = map;
        return true;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        quint32 n = 0;
        if (!count(n))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QVariant element;
            if (!value(depth + 1, element))
                return false;
            list.append(element);
        }
        out = list;
        return true;
    }
    default:
        // The length of an unlisted type's data is unknown, so it cannot be skipped.
        return fail();
    }
}
