/*
 * Converts between bytes and QString so that bytes which are not valid UTF-8 survive as characters
 * of a reserved range. Decoding takes one sequence at a time: sequenceLength and continues judge
 * it, decoded yields its value, and a byte that fits nowhere goes through byteCharacter. Encoding
 * reverses this with appendUtf8. Both directions keep an unfinished piece in the caller's
 * ConverterState, so the pieces of a stream must be passed in order with the same state.
 */
#include "FileNameCodec.h"

namespace {

// Not a registered character set: Qt's shortcuts for UTF-8 (MIB 106) must
// not take over.
constexpr int kPrivateMib = -7108;

// The length of the UTF-8 sequence a lead byte starts, 0 for none.
int sequenceLength(uchar lead)
{
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they count as no lead byte, just
    // as the continuation bytes 0x80 to 0xBF do.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether bytes[1..] continue the sequence so far: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool continues(const uchar* bytes, int count)
{
    for (int i = 1; i < count; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return false;
    }
    // With the lead byte alone there is no second byte to read yet; the ranges below are checked
    // once it has arrived.
    if (count < 2)
        return true;
    const uchar lead = bytes[0];
    const uchar second = bytes[1];
    // The second byte settles the range: after 0xE0 a value below 0xA0 would encode less than
    // U+0800, and after 0xED one above 0x9F would be a surrogate.
    if (lead == 0xE0 && second < 0xA0)
        return false;
    if (lead == 0xED && second > 0x9F)
        return false;
    if (lead == 0xF0 && second < 0x90)
        return false;
    if (lead == 0xF4 && second > 0x8F)
        return false;
    return true;
}

uint decoded(const uchar* bytes, int count)
{
    // The mask strips the length bits from the lead. For C3 A9 the count is 2, so 0xC3 & 0x1F is
    // 3, and 3 << 6 | 0x29 gives U+00E9.
    uint value = bytes[0] & (0xFF >> (count + 1));
    for (int i = 1; i < count; ++i)
        value = (value << 6) | (bytes[i] & 0x3F);
    return value;
}

bool isByteCharacter(uint value)
{
    return value >= FileNameCodec::kFirstByteCharacter && value <= FileNameCodec::kLastByteCharacter;
}

QChar byteCharacter(uchar byte)
{
    return QChar(ushort(FileNameCodec::kFirstByteCharacter + (byte - 0x80)));
}

void appendUtf8(QByteArray& out, uint value)
{
    if (value < 0x80) {
        out.append(char(value));
    } else if (value < 0x800) {
        out.append(char(0xC0 | (value >> 6)));
        out.append(char(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.append(char(0xE0 | (value >> 12)));
        out.append(char(0x80 | ((value >> 6) & 0x3F)));
        out.append(char(0x80 | (value & 0x3F)));
    } else {
        out.append(char(0xF0 | (value >> 18)));
        out.append(char(0x80 | ((value >> 12) & 0x3F)));
        out.append(char(0x80 | ((value >> 6) & 0x3F)));
        out.append(char(0x80 | (value & 0x3F)));
    }
}

} // namespace

void FileNameCodec::installForLocale()
{
    // The static pointer makes one codec however often this is called; later calls just select it
    // again.
    static FileNameCodec* codec = new FileNameCodec;
    QTextCodec::setCodecForLocale(codec);
}

QByteArray FileNameCodec::name() const
{
    return QByteArrayLiteral("UTF-8 with raw bytes");
}

int FileNameCodec::mibEnum() const
{
    return kPrivateMib;
}

QString FileNameCodec::convertToUnicode(const char* in, int length, ConverterState* state) const
{
    // A sequence cut by the end of one piece of a stream waits in the state
    // for the next piece.
    QByteArray bytes;
    // The held bytes go in front of the new input and are judged again from their lead byte. At
    // most three are ever held, since a complete sequence is never kept.
    if (state && state->remainingChars > 0) {
        for (int i = 0; i < state->remainingChars; ++i)
            bytes.append(char(state->state_data[i]));
        state->remainingChars = 0;
    }
    bytes.append(in, length);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const int size = bytes.size();
    QString out;
    out.reserve(size);
    for (int at = 0; at < size;) {
        const uchar lead = data[at];
        if (lead < 0x80) {
            out.append(QChar(ushort(lead)));
            ++at;
            continue;
        }
        const int count = sequenceLength(lead);
        const int available = qMin(count, size - at);
        // Waiting needs a state and a beginning that can still become valid. Without a state, the
        // cut sequence falls through and its bytes are kept one by one.
        if (count > 0 && available < count && continues(data + at, available) && state) {
            for (int i = 0; i < available; ++i)
                state->state_data[i] = data[at + i];
            state->remainingChars = available;
            break;
        }
        // Just the lead byte is given up, and decoding resumes at the next one. E2 82 41 becomes
        // U+F7E2, U+F782 and "A", so the valid letter is not swallowed.
        if (count == 0 || available < count || !continues(data + at, count)) {
            out.append(byteCharacter(lead));
            ++at;
            continue;
        }
        const uint value = decoded(data + at, count);
        // EF 9F A9 is valid UTF-8 for U+F7E9, which already stands for the raw byte 0xE9. Emitting
        // U+F7EF, U+F79F, U+F7A9 instead lets encoding restore the same three bytes.
        if (isByteCharacter(value)) {
            for (int i = 0; i < count; ++i)
                out.append(byteCharacter(data[at + i]));
        } else if (value >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(value)));
            out.append(QChar(QChar::lowSurrogate(value)));
        } else {
            out.append(QChar(ushort(value)));
        }
        at += count;
    }
    return out;
}

QByteArray FileNameCodec::convertFromUnicode(const QChar* in, int length, ConverterState* state) const
{
    QByteArray out;
    // Three bytes per unit is the worst case: a surrogate pair needs four for its two units.
    out.reserve(length * 3);
    ushort pendingHigh = 0;
    if (state && state->remainingChars > 0) {
        pendingHigh = ushort(state->state_data[0]);
        state->remainingChars = 0;
    }
    const auto replace = [&out, state] {
        out.append(state ? char(state->flags & QTextCodec::ConvertInvalidToNull ? 0 : '?') : '?');
        if (state)
            ++state->invalidChars;
    };
    for (int i = 0; i < length; ++i) {
        const ushort unit = in[i].unicode();
        if (pendingHigh != 0) {
            if (QChar::isLowSurrogate(unit)) {
                appendUtf8(out, QChar::surrogateToUcs4(pendingHigh, unit));
                pendingHigh = 0;
                continue;
            }
            // The high surrogate had no partner. The current unit is not consumed with it but goes
            // on to be encoded below.
            replace();
            pendingHigh = 0;
        }
        if (QChar::isHighSurrogate(unit)) {
            pendingHigh = unit;
        } else if (QChar::isLowSurrogate(unit)) {
            replace();
        } else if (isByteCharacter(unit)) {
            out.append(char(0x80 + (unit - kFirstByteCharacter)));
        } else {
            appendUtf8(out, unit);
        }
    }
    // A high surrogate at the end may find its partner in the next piece, so it is stored when
    // there is a state and replaced when there is none.
    if (pendingHigh != 0) {
        if (state) {
            state->state_data[0] = pendingHigh;
            state->remainingChars = 1;
        } else {
            replace();
        }
    }
    return out;
}

QString FileNameCodec::displayForm(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown) {
        // Different bytes all become the same mark, so the result cannot be turned back into the
        // file's name.
        if (c.unicode() >= kFirstByteCharacter && c.unicode() <= kLastByteCharacter)
            c = QChar::ReplacementCharacter;
    }
    return shown;
}
