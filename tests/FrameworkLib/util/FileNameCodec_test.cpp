#include "FileNameCodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Names as a file system may hold them: valid UTF-8, Latin-1 bytes, a lone
// continuation byte, a cut sequence, an overlong form, an encoded surrogate,
// and valid UTF-8 of a character in the range the codec uses for bytes.
const QByteArray kNames[] = {
    "plain.jpg",
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7.jpg",
    "caf\xE9.jpg",
    "\x80\xFF.jpg",
    "cut\xE2\x82",
    "over\xC0\xAF.jpg",
    "half\xED\xA0\x80.jpg",
    "own\xEF\x9E\x80\xEF\x9F\xBF.jpg",
};

TEST(FileNameCodec, EveryNameKeepsItsBytesThroughAString)
{
    for (const QByteArray& name : kNames) {
        const QString text = QFile::decodeName(name);
        EXPECT_EQ(QFile::encodeName(text), name) << name.toHex().toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(name).toLocal8Bit(), name) << name.toHex().toStdString();
    }
    // Valid UTF-8 reads as the characters it encodes.
    EXPECT_EQ(QFile::decodeName("caf\xC3\xA9.jpg"), QString::fromUtf8("caf\xC3\xA9.jpg"));
    // Two names never meet in one string.
    EXPECT_NE(QFile::decodeName("caf\xE9.jpg"), QFile::decodeName("caf\xEF\x9F\xA9.jpg"));
}

// Qt's own listing and file access take such a name as the program does.
TEST(FileNameCodec, QtListsOpensAndRenamesAFileOfSuchAName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path()) + "/caf\xE9.jpg";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "data", 4), 4);
    ::close(fd);

    const QFileInfoList listed = QDir(folder.path()).entryInfoList(QDir::Files);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().isFile());
    EXPECT_EQ(listed.first().size(), 4);
    EXPECT_EQ(QFile::encodeName(listed.first().absoluteFilePath()), path);
    QFile file(listed.first().absoluteFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("data"));
    file.close();
    const QString renamed = listed.first().absolutePath() + QFile::decodeName("/\xE9t\xE9.jpg");
    ASSERT_TRUE(QFile::rename(listed.first().absoluteFilePath(), renamed));
    EXPECT_EQ(::access((QFile::encodeName(folder.path()) + "/\xE9t\xE9.jpg").constData(), F_OK), 0);
}

// A text stream read in small pieces still decodes a sequence cut by a piece's end.
TEST(FileNameCodec, AStreamCutInsideASequenceDecodesIt)
{
    QTextCodec* codec = QTextCodec::codecForLocale();
    ASSERT_EQ(codec->mibEnum(), FileNameCodec().mibEnum());
    QTextDecoder decoder(codec);
    const QByteArray text = "\xE2\x82\xAC and \xE9.";
    QString decoded;
    for (char byte : text)
        decoded += decoder.toUnicode(&byte, 1);
    EXPECT_EQ(decoded, QFile::decodeName(text));
    EXPECT_TRUE(decoded.startsWith(QChar(0x20AC)));
}

} // namespace
