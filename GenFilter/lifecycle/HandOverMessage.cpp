/*
 * Defines the byte form of a hand-over: a header with the payload size, a newline, then each path
 * followed by a zero byte. decode is called again with all bytes so far as more arrive, and keeps
 * no state between calls.
 */
#include "HandOverMessage.h"

#include <QFile>

namespace {

const char kHeader[] = "LVHANDOVER1 ";
// The header with the longest size: "LVHANDOVER1 1048576\n".
constexpr int kMaxHeader = 32;

} // namespace

QByteArray HandOverMessage::encode(const QStringList& paths)
{
    QByteArray payload;
    for (const QString& path : paths)
        payload += QFile::encodeName(path) + '\0';
    // "/a" and "/b c" make 3 + 5 = 8 payload bytes, so the size line ends in "8". An empty list is
    // valid and gives size 0.
    return kHeader + QByteArray::number(payload.size()) + '\n' + payload;
}

HandOverMessage::State HandOverMessage::decode(const QByteArray& bytes, QStringList* paths)
{
    // sizeof counts the closing zero byte, hence the - 1: 12 characters.
    const int header = int(sizeof(kHeader)) - 1;
    if (!bytes.startsWith(QByteArray(kHeader, qMin(header, bytes.size()))))
        return State::Invalid;
    // A partial header passes the test above, so "LVH" or no bytes at all is Incomplete, while a
    // wrong first byte is refused at once.
    const int end = bytes.indexOf('\n');
    if (end < 0)
        return bytes.size() < kMaxHeader ? State::Incomplete : State::Invalid;
    if (end > kMaxHeader || end <= header)
        return State::Invalid;
    // Digits are checked first because toInt would also accept a sign.
    const QByteArray sizeText = bytes.mid(header, end - header);
    for (char c : sizeText)
        if (c < '0' || c > '9')
            return State::Invalid;
    bool ok = false;
    const int size = sizeText.toInt(&ok);
    if (!ok || size > kMaxPayload)
        return State::Invalid;
    const int start = end + 1;
    if (bytes.size() < start + size)
        return State::Incomplete;
    // One connection carries one message, so extra bytes are an error.
    if (bytes.size() > start + size)
        return State::Invalid;
    // The closing zero byte is required by the loop below: without it indexOf would give -1 and
    // from would go back to 0 without end.
    const QByteArray payload = bytes.mid(start);
    if (!payload.isEmpty() && !payload.endsWith('\0'))
        return State::Invalid;
    QStringList read;
    int from = 0;
    while (from < payload.size()) {
        const int stop = payload.indexOf('\0', from);
        const QByteArray name = payload.mid(from, stop - from);
        // Only absolute paths: the second start resolved its own.
        if (!name.startsWith('/'))
            return State::Invalid;
        read << QFile::decodeName(name);
        from = stop + 1;
    }
    // Written on success only; the other results leave the caller's list as it was.
    if (paths)
        *paths = read;
    return State::Complete;
}
