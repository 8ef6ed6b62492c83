/*
 * Checks how tone curve records turn into XML text and files and back: the exact text written, the
 * round trip, which documents are accepted, and which sizes and paths are refused. The parsing and
 * size cases take their input from one helper that builds small documents out of four fixed
 * channel texts. The file cases work inside temporary folders. A refused call must return false
 * and leave the record's or the target file's earlier content as it was, wherever a test has put
 * some there.
 */
#include "ToneCurveFile.h"

#include "OtherUsersLinks.h"
#include "ToneCurveData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text is picked by index modulo 4 while the attribute keeps the index as given. Index 4
// therefore carries the text of channel 0 under the number 4, so only its number is out of range.
// Indices must not be negative, or the lookup would run off the array.
QByteArray document(const QByteArray& root, const QList<QByteArray>& indices)
{
    // Each text holds a point count, four more numbers and then that many pairs. The first reads
    // as 3, then 0 0.5 0 0, then the points 0 0, 0.5 0.7 and 1 1.
    static const char* const texts[] = {"RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.7 1 1", "RedCurve: 2 0 0 0 0 0.1 0 1 1",
                                        "GreenCurve: 2 0 0 0 0 0 0 1 0.9", "BlueCurve: 2 0.2 0 0 0 0 0 1 1"};
    QByteArray xml = "<?xml version=\"1.0\"?>\n<" + root + ">\n";
    for (const QByteArray& index : indices)
        xml += "<channel index=\"" + index + "\">" + texts[index.toInt() % 4] + "</channel>\n";
    return xml + "</" + root + ">\n";
}

}  // namespace

TEST(ToneCurveFile, WritesTheDocumentOfAnUntouchedCurve)
{
    ToneCurveData curve;
    curve.reset(-1);
    // The comparison is byte for byte, so the indentation, the channel order and the final newline
    // are all part of what is fixed here.
    EXPECT_EQ(ToneCurveFile::toXml(curve.toRecord()),
              QByteArray("<?xml version=\"1.0\"?>\n"
                         "<tone_curve>\n"
                         "    <channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
                         "    <channel index=\"1\">RedCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
                         "    <channel index=\"2\">GreenCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
                         "    <channel index=\"3\">BlueCurve: 2 0 0 0 0 0 0 1 1</channel>\n"
                         "</tone_curve>\n"));
}

TEST(ToneCurveFile, RoundTripsThroughAFile)
{
    QTemporaryDir dir;
    ToneCurveRecord written;
    // Only channels 0 and 2 are set. Channels 1 and 3 must come back as the plain two-point line
    // from 0 0 to 1 1.
    written.parseChannel(0, QStringLiteral("RGBCurve: 4 0.1 -0.2 0.3 -0.4 0 0.05 0.25 0.3 0.75 0.8 1 0.95"));
    written.parseChannel(2, QStringLiteral("GreenCurve: 2 0 0 0 0 0 0.2 1 1"));
    const QString path = dir.filePath(QStringLiteral("mine.f1c"));
    ASSERT_TRUE(ToneCurveFile::write(path, written));
    ToneCurveRecord read;
    ASSERT_TRUE(ToneCurveFile::read(path, read));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(read.channelText(c), c == 1 || c == 3 ? ToneCurveRecord::prefix(c) + " 2 0 0 0 0 0 0 1 1"
                                                        : written.channelText(c));
}

TEST(ToneCurveFile, AcceptsOneRootAndExactlyFourChannels)
{
    struct Case
    {
        QByteArray xml;
        bool accepted;
    };
    // The reversed document shows that the index attribute decides the channel, not the position:
    // channel 0 stands last there and must still get the RGB text.
    const Case cases[] = {
        {document("tone_curve", {"0", "1", "2", "3"}), true},
        {document("characteristic_curve", {"3", "2", "1", "0"}), true},
        {document("tone_curve", {"0", "1", "2", "3", "3"}), false},
        {document("tone_curve", {"0", "1", "2"}), false},
        // an index outside 0..3 does not count, so the file has three
        {document("tone_curve", {"0", "1", "2", "4"}), false},
        {document("tone_curve", {"0", "1", "2", "3"}).replace("</tone_curve>", ""), false},
    };
    for (const Case& c : cases)
    {
        ToneCurveRecord record;
        // This blue curve differs from the one in the documents (0.3 against 0.2 in its first
        // number), so a refused document that had already stored its channel 3 would show.
        record.parseChannel(3, QStringLiteral("BlueCurve: 2 0 0 0 0 0 0.3 1 1"));
        const QString before = record.channelText(3);
        EXPECT_EQ(ToneCurveFile::fromXml(c.xml, record), c.accepted) << c.xml.constData();
        if (c.accepted)
            EXPECT_EQ(record.channelText(0), QStringLiteral("RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.7 1 1"));
        else
            EXPECT_EQ(record.channelText(3), before);
    }
}

TEST(ToneCurveFile, RefusesFilesOverAMegabyteAndUnwritablePaths)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.f1c"));
    QByteArray big = document("tone_curve", {"0", "1", "2", "3"});
    // The padding goes between the XML declaration and the root, where white space is allowed. The
    // document stays well formed, and its length, kMaxBytes plus its own text, is the only ground
    // for refusal.
    big.insert(big.indexOf("<tone_curve>"), QByteArray(ToneCurveFile::kMaxBytes, ' '));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    // Closing flushes the buffered bytes, so that the read below meets the full size on disk.
    file.close();
    ToneCurveRecord record;
    QString error;
    EXPECT_FALSE(ToneCurveFile::read(path, record, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ToneCurveFile::write(dir.filePath(QStringLiteral("missing/folder/a.f1c")), record, &error));
}

// A curve is saved where the user chose, following the user's own links but
// never another user's link in a folder others may write in, at the file's
// name or on the way to it; the refusal names the link.
TEST(ToneCurveFile, ASavedCurveNeverGoesThroughAnotherUsersLink)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    struct Case
    {
        const char* name;
        const char* link;    // planted in the shared folder
        const char* target;  // what the link leads to, below the top
        const char* path;    // the path saved to, below the top
        bool anotherUsers;
        bool written;
    } const cases[] = {
        {"another user's link at the name", "shared/curve.f1c", "private/victim.f1c", "shared/curve.f1c", true, false},
        {"another user's link on the way", "shared/folder", "private", "shared/folder/victim.f1c", true, false},
        {"the user's own link at the name", "shared/curve.f1c", "private/victim.f1c", "shared/curve.f1c", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QDir dir(top.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("shared")) && dir.mkpath(QStringLiteral("private")));
        ASSERT_TRUE(OtherUsersLinks::share(dir.filePath(QStringLiteral("shared"))));
        const QString victim = dir.filePath(QStringLiteral("private/victim.f1c"));
        {
            // The inner scope closes the file, so its content is on disk before the curve is
            // saved.
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim's");
        }
        const QString link = dir.filePath(QString::fromLatin1(c.link));
        ASSERT_TRUE(QFile::link(dir.filePath(QString::fromLatin1(c.target)), link));
        if (c.anotherUsers)
            ASSERT_TRUE(OtherUsersLinks::giveAway(link));
        QString error;
        EXPECT_EQ(ToneCurveFile::write(dir.filePath(QString::fromLatin1(c.path)), ToneCurveRecord(), &error), c.written)
            << error.toStdString();
        // The victim is opened by its real path, not through the link. Its old content must
        // survive exactly when the write was refused; through the user's own link it must have
        // been replaced.
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll() == "victim's", !c.written);
        if (!c.written)
            EXPECT_TRUE(error.startsWith(link)) << error.toStdString();
    }
}
