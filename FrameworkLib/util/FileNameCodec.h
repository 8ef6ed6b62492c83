#pragma once

#include <QTextCodec>

// The codec of local 8-bit text, and so of file names (QFile::encodeName and
// decodeName): UTF-8, except that each byte that is no part of valid UTF-8
// becomes one character of U+F780..U+F7FF (byte 0x80 is U+F780, 0xFF is
// U+F7FF), and such a character becomes its byte again. Every name the file system holds
// then survives the trip through a QString, so a file named in another
// encoding (Latin-1 from an old camera or archive) is read like any other.
// A valid sequence that itself encodes a character of that range is taken
// as its bytes, so that no two names meet in one QString.
class FileNameCodec : public QTextCodec
{
public:
    static constexpr ushort kFirstByteCharacter = 0xF780;
    static constexpr ushort kLastByteCharacter = 0xF7FF;

    // Makes this codec the one for local text; the codec lives as long as
    // the process (Qt keeps every codec made).
    static void installForLocale();

    // The name as a window shows it: each byte that is no part of valid
    // UTF-8 drawn as U+FFFD, as file managers do, rather than as a glyph no
    // font holds.
    static QString displayForm(const QString& name);

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override;
    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override;
};
