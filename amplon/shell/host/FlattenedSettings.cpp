/*
 * Turns a map of settings into one run of bytes and back. Write walks the map and hands each
 * encoded value to Append, which puts the header in front of it. Read steps through the same
 * layout with a moving offset and collects the values in a map of its own, which is merged into
 * the caller's map only after the last entry has passed its checks.
 */
#include "FlattenedSettings.h"

#include <QtEndian>

#include <cstring>

namespace amplon {

namespace {

enum Type : uint8_t
{
    Text = 0,
    Double = 1,
    Int32 = 2,
    Bool = 3,
};

// The stored size counts the payload alone, so an Int32 entry takes 9 + 4 = 13 bytes.
void Append(QByteArray& out, int key, Type type, QByteArray const& payload)
{
    char header[9];
    qToLittleEndian<int32_t>(key, header);
    qToLittleEndian<int32_t>(payload.size(), header + 4);
    header[8] = char(type);
    out.append(header, 9);
    out.append(payload);
}

QByteArray Bytes(void const* data, int size)
{
    return QByteArray(static_cast<char const*>(data), size);
}

} // namespace

QByteArray FlattenedSettings::Write(FilterParameters const& parameters)
{
    QByteArray out;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
    {
        QVariant const& v = it.value();
        switch (int(v.type()))
        {
        case QMetaType::QString:
        {
            QByteArray text = v.toString().toUtf8();
            // The terminator counts towards the payload size: "ab" is stored as 3 bytes, an empty
            // string as 1.
            text.append('\0');
            Append(out, it.key(), Text, text);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
        {
            // A float is widened here, so Read gives it back as a double.
            char payload[8];
            qToLittleEndian<double>(v.toDouble(), payload);
            Append(out, it.key(), Double, Bytes(payload, 8));
            break;
        }
        case QMetaType::Int:
        {
            char payload[4];
            qToLittleEndian<int32_t>(v.toInt(), payload);
            Append(out, it.key(), Int32, Bytes(payload, 4));
            break;
        }
        case QMetaType::Bool:
        {
            // The flag sits in the lowest byte, so Read sees a little-endian int32 of 0 or 1.
            char const payload[4] = {char(v.toBool() ? 1 : 0), 0, 0, 0};
            Append(out, it.key(), Bool, Bytes(payload, 4));
            break;
        }
        default:
            break;
        }
    }
    return out;
}

bool FlattenedSettings::Read(QByteArray const& bytes, FilterParameters& parameters, QString& why)
{
    FilterParameters read;
    char const* p = bytes.constData();
    int64_t const size = bytes.size();
    int64_t at = 0;
    while (at < size)
    {
        if (size - at < 9)
        {
            why = QStringLiteral("a settings entry header runs past the end at byte %1").arg(at);
            return false;
        }
        int32_t const key = qFromLittleEndian<int32_t>(p + at);
        int32_t const length = qFromLittleEndian<int32_t>(p + at + 4);
        uint8_t const type = uint8_t(p[at + 8]);
        at += 9;
        // Compares with the bytes left instead of adding to the offset. The header is already
        // passed, so the reported byte is where the payload starts.
        if (length < 0 || length > size - at)
        {
            why = QStringLiteral("a settings entry of %1 bytes does not fit at byte %2").arg(length).arg(at);
            return false;
        }
        char const* payload = p + at;
        bool const fixed = type == Double || type == Int32 || type == Bool;
        // Has a meaning only for the fixed types; text and unknown types may have any length that
        // fits.
        int const wanted = type == Double ? 8 : 4;
        if (fixed && length != wanted)
        {
            why = QStringLiteral("a settings entry of type %1 has %2 bytes").arg(type).arg(length);
            return false;
        }
        switch (type)
        {
        case Text:
            // Stops at the first zero or at the entry's end, so text without a terminator does not
            // run into the next header.
            read.insert(key, QString::fromUtf8(payload, int(strnlen(payload, size_t(length)))));
            break;
        case Double:
            read.insert(key, qFromLittleEndian<double>(payload));
            break;
        case Int32:
            read.insert(key, int(qFromLittleEndian<int32_t>(payload)));
            break;
        case Bool:
            read.insert(key, qFromLittleEndian<int32_t>(payload) != 0);
            break;
        default:
            break;
        }
        at += length;
    }
    // Values read replace those under the same key; keys missing from the bytes keep what the
    // caller had.
    for (auto it = read.constBegin(); it != read.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
    return true;
}

} // namespace amplon
