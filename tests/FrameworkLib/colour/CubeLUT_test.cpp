/*
 * Loads and saves lookup tables as text, as binary and by name, using files in a temporary folder
 * that lasts for one test. The tables are generated so that an entry can be recomputed from its
 * index, which spares a stored sample file. Damaged input must give one exact state, and a writer
 * that refuses its table must leave the old file as it was. Named lookup keeps folders and loaded
 * tables in static state, so its tests set the folders, clear the tables before the first lookup
 * and clear them again at the end.
 */
#include "CubeLUT.h"

#include "OtherUsersLinks.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace
{
// Entry (r, g, b) of the test tables, with at most six significant digits
// so that the text writer keeps every value.
void entryFor(unsigned r, unsigned g, unsigned b, unsigned n, float out[3])
{
    // Dividing by n - 1 puts the last index at exactly 1. The three channels follow different
    // formulas, so a mix-up of axes or channels changes the values. Four decimals fit the writer's
    // digits: for n = 33 and r = 1, 0.03125 is rounded to 0.0313, which reads back as the same
    // float and allows exact comparison.
    float const d = float(n - 1);
    out[0] = std::round(1e4f * (float(r) / d)) / 1e4f;
    out[1] = std::round(1e4f * (0.5f * float(g) / d + 0.25f)) / 1e4f;
    out[2] = std::round(1e4f * (float(b * r) / (d * d))) / 1e4f;
}

QByteArray cubeText(unsigned n, bool withDomain)
{
    QByteArray text = "# made by the test\nTITLE \"Test table\"\n\n";
    if (withDomain)
        text += "DOMAIN_MIN -0.5 0 0.25\nDOMAIN_MAX 1.5 2 1\n";
    text += "LUT_3D_SIZE " + QByteArray::number(n) + "\n";
    // Red runs fastest and blue slowest, the order in which the reader fills its table.
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r)
            {
                float e[3];
                entryFor(r, g, b, n, e);
                text += QByteArray::number(double(e[0]), 'g', 6) + " " + QByteArray::number(double(e[1]), 'g', 6) +
                        " " + QByteArray::number(double(e[2]), 'g', 6) + "\n";
            }
    return text;
}

class CubeLUTFiles : public ::testing::Test
{
protected:
    // The QFile goes out of scope on return, which flushes and closes it before the caller hands
    // the path to a reader. An existing file of that name is replaced, and subfolders must already
    // exist.
    QString write(QString const& name, QByteArray const& bytes)
    {
        QString const path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    CubeLUT::State readText(QByteArray const& bytes)
    {
        CubeLUT lut;
        return lut.readCubeFile(write("t.cube", bytes));
    }
    QByteArray readAll(QString const& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QTemporaryDir dir;
};
}  // namespace

TEST_F(CubeLUTFiles, ReadsTablesOfEverySizeWithAndWithoutDomain)
{
    for (unsigned n : {2u, 17u, 33u, 65u})
        for (bool withDomain : {false, true})
        {
            SCOPED_TRACE(testing::Message() << n << (withDomain ? " with domain" : ""));
            CubeLUT lut;
            ASSERT_EQ(lut.readCubeFile(write("t.cube", cubeText(n, withDomain))), CubeLUT::OK);
            EXPECT_EQ(lut.dimensionCount(), 3);
            EXPECT_EQ(lut.size(), n);
            EXPECT_EQ(lut.title, QByteArray("Test table"));
            EXPECT_EQ(lut.comments, QList<QByteArray>{"# made by the test"});
            // Without the keywords the domain must default to 0..1. With them each bound differs
            // from its default in some channel, so a skipped line would show.
            float const expectedMin[3] = {withDomain ? -0.5f : 0.f, 0.f, withDomain ? 0.25f : 0.f};
            float const expectedMax[3] = {withDomain ? 1.5f : 1.f, withDomain ? 2.f : 1.f, 1.f};
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_EQ(lut.domainMin[c], expectedMin[c]);
                EXPECT_EQ(lut.domainMax[c], expectedMax[c]);
            }
            for (unsigned k : {0u, 1u, n, n * n + n + 1, n * n * n - 1})
            {
                // Undoes the red-fastest order: index n is entry (0, 1, 0), n * n + n + 1 is (1,
                // 1, 1), and the last index has r, g and b at n - 1.
                unsigned const r = k % n, g = (k / n) % n, b = k / (n * n);
                float e[3];
                entryFor(r, g, b, n, e);
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(lut.table[3 * k + c], e[c]) << k;
            }

            CubeLUT text, binary;
            ASSERT_EQ(lut.writeCubeFile(dir.filePath("w.cube")), CubeLUT::OK);
            ASSERT_EQ(text.readCubeFile(dir.filePath("w.cube")), CubeLUT::OK);
            EXPECT_TRUE(text == lut);
            // Title, comments and domain are checked apart from the table; the export test shows
            // two tables comparing equal although their titles differ.
            EXPECT_EQ(text.domainMin[0], lut.domainMin[0]);
            EXPECT_EQ(text.domainMax[1], lut.domainMax[1]);
            ASSERT_EQ(lut.writeBinary(dir.filePath("w.cubebin")), CubeLUT::OK);
            ASSERT_EQ(binary.readBinary(dir.filePath("w.cubebin")), CubeLUT::OK);
            EXPECT_TRUE(binary == lut);
            EXPECT_EQ(binary.title, lut.title);
            EXPECT_EQ(binary.comments, lut.comments);
            EXPECT_EQ(binary.domainMin[2], lut.domainMin[2]);
        }
}

TEST_F(CubeLUTFiles, DamagedAndTruncatedFilesGiveTheirState)
{
    // Eight rows, exactly what a 3-D table of size 2 needs, so a case built on it fails only
    // because of what is put in front of it or in between.
    QByteArray const table2 = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    // Blank lines and comments are accepted until the first row, even after the size keyword, but
    // a blank line between rows is an error. Keywords are case-sensitive and may appear once. The
    // reversed domain sets a minimum of 1 against the default maximum of 1, so equal bounds count
    // as reversed. A table cut off at a line end gives ReadFailed, while one cut off inside a row
    // gives EndOfFile.
    struct Case
    {
        const char* what;
        QByteArray text;
        CubeLUT::State state;
    } const cases[] = {
        {"well formed", "LUT_3D_SIZE 2\n" + table2, CubeLUT::OK},
        {"comments and blank lines in the header", "#a\n\n   \nLUT_3D_SIZE 2\n#b\n" + table2, CubeLUT::OK},
        {"rows after the table", "LUT_3D_SIZE 2\n" + table2 + "5 5 5\n", CubeLUT::OK},
        {"no line break", "LUT_3D_SIZE 2", CubeLUT::NoLineBreak},
        {"no line break in 252 characters", QByteArray(260, 'x') + "\n", CubeLUT::NoLineBreak},
        {"byte-order mark", "\xEF\xBB\xBF# c\nLUT_3D_SIZE 2\n" + table2, CubeLUT::BadKeyword},
        {"unknown keyword", "LUT_3D_SIZE 2\nlut_1d_size 2\n" + table2, CubeLUT::BadKeyword},
        {"repeated title", "TITLE \"a\"\nTITLE \"b\"\nLUT_3D_SIZE 2\n" + table2, CubeLUT::BadKeyword},
        {"repeated domain", "DOMAIN_MIN 0 0 0\nDOMAIN_MIN 0 0 0\nLUT_3D_SIZE 2\n" + table2, CubeLUT::BadKeyword},
        {"two size keywords", "LUT_1D_SIZE 2\nLUT_3D_SIZE 2\n" + table2, CubeLUT::BadKeyword},
        {"title without quote", "TITLE abc\nLUT_3D_SIZE 2\n" + table2, CubeLUT::TitleQuoteMissing},
        {"domain of two numbers", "DOMAIN_MIN 0 0\nLUT_3D_SIZE 2\n" + table2, CubeLUT::ReadFailed},
        {"reversed domain", "DOMAIN_MIN 1 0 0\nLUT_3D_SIZE 2\n" + table2, CubeLUT::DomainReversed},
        {"3-D size 1", "LUT_3D_SIZE 1\n0 0 0\n", CubeLUT::SizeOutOfRange},
        {"3-D size 257", "LUT_3D_SIZE 257\n0 0 0\n", CubeLUT::SizeOutOfRange},
        {"1-D size 65537", "LUT_1D_SIZE 65537\n0 0 0\n", CubeLUT::SizeOutOfRange},
        {"size not a number", "LUT_3D_SIZE many\n0 0 0\n", CubeLUT::SizeOutOfRange},
        {"no size", "TITLE \"a\"\n" + table2, CubeLUT::SizeOutOfRange},
        {"row of two numbers", "LUT_3D_SIZE 2\n0 0\n" + table2, CubeLUT::BadTableRow},
        {"blank line inside the table", "LUT_3D_SIZE 2\n0 0 0\n  \n" + table2, CubeLUT::BadTableRow},
        {"row with a NaN", "LUT_3D_SIZE 2\n0 0 0\nnan 0 0\n" + table2, CubeLUT::BadTableRow},
        {"CR LF with an empty line in the table", "LUT_3D_SIZE 2\r\n0 0 0\r\n\r\n1 0 0\r\n", CubeLUT::BadTableRow},
        {"truncated after a line break", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n", CubeLUT::ReadFailed},
        {"truncated inside a line", "LUT_3D_SIZE 2\n0 0 0\n1 0 0", CubeLUT::EndOfFile},
    };
    for (Case const& c : cases)
        EXPECT_EQ(readText(c.text), c.state) << c.what;

    CubeLUT lut;
    // A path that does not exist shares its state with a short table; the object stays empty, with
    // size 0.
    EXPECT_EQ(lut.readCubeFile(dir.filePath("missing.cube")), CubeLUT::ReadFailed);
    EXPECT_EQ(lut.size(), 0u);
}

TEST_F(CubeLUTFiles, LineSeparatorsAndSizeLimits)
{
    CubeLUT cr;
    // A file with bare CR line ends is split at CR. Entry 4 is the green value of the second row,
    // and 1023 shows that values above 1 are accepted.
    ASSERT_EQ(cr.readCubeFile(write("cr.cube", "LUT_1D_SIZE 2\r0 0 0\r1 0.5 1023\r")), CubeLUT::OK);
    EXPECT_EQ(cr.table[4], 0.5f);
    CubeLUT crlf;
    ASSERT_EQ(crlf.readCubeFile(write("crlf.cube", "TITLE \"open\r\nLUT_1D_SIZE 2\r\n0 0 0\r\n1 1 1\r\n")), CubeLUT::OK);
    // With CR LF the lines are split at LF, so the CR stays at the end of the line. A title
    // without a closing quote runs to the end of its line and therefore keeps the CR.
    EXPECT_EQ(crlf.title, QByteArray("open\r"));

    // The largest 1-D size that is accepted; 65537 is refused in the table of cases above.
    QByteArray big = "LUT_1D_SIZE 65536\n";
    for (int i = 0; i < 65536; ++i)
        big += "0 0 0\n";
    EXPECT_EQ(readText(big), CubeLUT::OK);
}

TEST_F(CubeLUTFiles, WritersLeaveAnExistingFileWhenTheLutIsInvalid)
{
    QString const path = write("keep.cube", "LUT_3D_SIZE 2\n");
    // The arguments are dimensions, entries per axis, three minimums and three maximums. Red runs
    // from 1 to 1 here, which the writers refuse as reversed.
    CubeLUT reversed(3, 2, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    EXPECT_EQ(reversed.writeCubeFile(path), CubeLUT::DomainReversed);
    EXPECT_EQ(reversed.exportCubeFile(path), CubeLUT::DomainReversed);
    CubeLUT notLoaded;
    EXPECT_EQ(notLoaded.writeCubeFile(path), CubeLUT::NotLoaded);
    EXPECT_EQ(notLoaded.writeBinary(path), CubeLUT::NotLoaded);
    // Both writers have to check the table before they open the file, since opening it for writing
    // would already have emptied it.
    EXPECT_EQ(readAll(path), QByteArray("LUT_3D_SIZE 2\n"));

    CubeLUT lut(1, 2, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    std::fill(lut.table.begin(), lut.table.end(), 0.5f);
    EXPECT_EQ(lut.writeCubeFile(dir.filePath("no/such/folder/x.cube")), CubeLUT::WriteFailed);
}

TEST_F(CubeLUTFiles, ExportNamesTitleAndColourSpace)
{
    CubeLUT lut(1, 2, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    std::fill(lut.table.begin(), lut.table.end(), 0.25f);
    lut.colorSpace = ColorManager::kWideGamutRGB;
    lut.creditOrganization = true;
    ASSERT_EQ(lut.exportCubeFile(dir.filePath("e.cube")), CubeLUT::OK);
    // The credit is added to the title line in the file only; the object's own title stays without
    // it, so it would not pile up over repeated exports.
    EXPECT_EQ(lut.title, QByteArray("Example LUT"));
    EXPECT_EQ(readAll(dir.filePath("e.cube")),
              QByteArray("#  Lumivane Software\n#\nTITLE \"Example LUT   Lumivane Software\"\n"
                         "#COLOR_SPACE WideGamutRGB\n#\nDOMAIN_MIN 0.00000 0.00000 0.00000\n"
                         "DOMAIN_MAX 1.00000 1.00000 1.00000\n#\nLUT_1D_SIZE 2\n#\n"
                         "0.25000 0.25000 0.25000\n0.25000 0.25000 0.25000\n"));
    CubeLUT back;
    ASSERT_EQ(back.readCubeFile(dir.filePath("e.cube")), CubeLUT::OK);
    EXPECT_EQ(back.title, QByteArray("Example LUT   Lumivane Software"));
    EXPECT_EQ(back.colorSpaceFromComments(), ColorManager::kWideGamutRGB);
    // Equality holds although the titles differ, so a changed title has to be tested separately.
    EXPECT_TRUE(back == lut);

    // The first COLOR_SPACE comment wins over later ones, and a table without a usable comment
    // counts as sRGB. The last row has no such tag and is recognised by its creator line.
    struct
    {
        QList<QByteArray> comments;
        int code;
    } const spaces[] = {
        {{}, ColorManager::kSRGB},
        {{"# nothing"}, ColorManager::kSRGB},
        {{"#COLOR_SPACE ProPhotoRGB", "#COLOR_SPACE sRGB"}, ColorManager::kProPhotoRGB},
        {{"# Created by: Adobe Vudivoder Export Color Lookup Plugin"}, ColorManager::kAdobeRGB},
    };
    for (auto const& s : spaces)
    {
        CubeLUT l;
        l.comments = s.comments;
        EXPECT_EQ(l.colorSpaceFromComments(), s.code);
    }
}

TEST_F(CubeLUTFiles, BinaryCacheChecksItsFields)
{
    // Writes the cache fields one by one so that a single one can be wrong. The stream version is
    // fixed because it is part of the layout. At QDataStream's default precision the six domain
    // floats are stored as 8-byte doubles, whereas the table values follow as raw 4-byte floats.
    // valueCount is what the file claims and valuesWritten what it really holds.
    auto binary = [&](qint32 dimensions, qint32 size, qint32 valueCount, int valuesWritten) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << QString("t") << qint32(0) << 0.f << 0.f << 0.f << 1.f << 1.f << 1.f << dimensions << size << quint8(0)
            << valueCount;
        QByteArray values(valuesWritten * 4, '\0');
        out.writeRawData(values.constData(), values.size());
        CubeLUT lut;
        return lut.readBinary(write("b.cubebin", bytes));
    };
    // The count must be 3 * size for 1-D and 3 * size cubed for 3-D: 3 * 8 = 24 here, and 6 in the
    // next line.
    EXPECT_EQ(binary(3, 2, 24, 24), CubeLUT::OK);
    EXPECT_EQ(binary(1, 2, 6, 6), CubeLUT::OK);
    EXPECT_EQ(binary(3, 1, 3, 3), CubeLUT::SizeOutOfRange);
    EXPECT_EQ(binary(1, 0, 0, 0), CubeLUT::SizeOutOfRange);
    // The claimed count matches the size, and no values follow; the answer is still
    // SizeOutOfRange, so the size is judged before any values are read.
    EXPECT_EQ(binary(3, 257, 3 * 257 * 257 * 257, 0), CubeLUT::SizeOutOfRange);
    EXPECT_EQ(binary(3, 2, 23, 24), CubeLUT::ReadFailed);
    EXPECT_EQ(binary(2, 2, 24, 24), CubeLUT::ReadFailed);
    // Size 256 is allowed and the count of 50331648 is right, but only ten values follow, which
    // must end in ReadFailed.
    EXPECT_EQ(binary(3, 256, 3 * 256 * 256 * 256, 10), CubeLUT::ReadFailed);
    CubeLUT lut;
    // The explicit length is needed: built from the literal alone, the array would end at the
    // first zero byte and be empty.
    EXPECT_EQ(lut.readBinary(write("short.cubebin", QByteArray("\0\0", 2))), CubeLUT::ReadFailed);
}

TEST_F(CubeLUTFiles, NamedLookupTakesBareNamesFromTheLutFolders)
{
    QString const user = dir.filePath("user");
    QString const machine = dir.filePath("machine");
    QDir().mkpath(user + "/LUTs");
    QDir().mkpath(machine + "/LUTs");
    // The folders and the loaded tables are shared by the whole process, so tables left by an
    // earlier test are dropped before the first lookup.
    CubeLUT::setProductFolders(user, machine);
    CubeLUT::clearNamedLuts();
    write("machine/LUTs/look.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    write("user/secret.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");

    CubeLUTPtr const first = CubeLUT::loadNamedLut("look.cube");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 2u);
    // The pointers are compared, not the contents: a second request must return the table already
    // loaded.
    EXPECT_EQ(CubeLUT::loadNamedLut("look.cube"), first);
    EXPECT_FALSE(CubeLUT::loadNamedLut("absent.cube"));
    // From user/LUTs this path leads to a valid file that does exist, so the refusal comes from
    // the name not being a bare one. The absolute path below names the same file.
    EXPECT_FALSE(CubeLUT::loadNamedLut("../secret.cube"));
    EXPECT_FALSE(CubeLUT::loadNamedLut(user + "/secret.cube"));

    // The user's binary cache is preferred to the machine-wide text.
    CubeLUT cached(1, 2, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    std::fill(cached.table.begin(), cached.table.end(), 0.75f);
    ASSERT_EQ(cached.writeBinary(user + "/LUTs/other.cubebin"), CubeLUT::OK);
    write("machine/LUTs/other.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    CubeLUTPtr const other = CubeLUT::loadNamedLut("other.cube");
    ASSERT_TRUE(other);
    // 0.75 occurs only in the cache, as the text file's first value is 0, so it tells which of the
    // two files was read.
    EXPECT_EQ(other->table[0], 0.75f);
    CubeLUT::clearNamedLuts();
}

// The user folder's LUTs are the user's own files: a link planted under a
// LUT's name there, or another user's file, is not read; the machine-wide
// folder's files are read as they are.
TEST_F(CubeLUTFiles, NamedLookupReadsOnlyTheUsersOwnFilesFromTheUserFolder)
{
    // Skipping comes before the folders are set, so a skipped run leaves the static state alone.
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    QString const user = dir.filePath("user");
    QString const machine = dir.filePath("machine");
    QDir().mkpath(user + "/LUTs");
    QDir().mkpath(machine + "/LUTs");
    ASSERT_TRUE(OtherUsersLinks::share(user + "/LUTs"));
    CubeLUT::setProductFolders(user, machine);
    CubeLUT::clearNamedLuts();
    QByteArray const text = "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n";
    // This file lies outside both LUT folders and holds a valid table, so a refused link to it
    // cannot be explained by bad content.
    QString const theirs = write("theirs.cube", text);
    ASSERT_TRUE(OtherUsersLinks::giveAway(theirs));
    write("user/LUTs/own.cube", text);
    ASSERT_TRUE(OtherUsersLinks::plant(user + "/LUTs/their link.cube", theirs));
    ASSERT_TRUE(OtherUsersLinks::giveAway(write("user/LUTs/their file.cube", text)));
    ASSERT_EQ(::symlink(QFile::encodeName(theirs).constData(), QFile::encodeName(user + "/LUTs/own link.cube").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(theirs).constData(), QFile::encodeName(machine + "/LUTs/installed link.cube").constData()), 0);
    // A link in the user folder is not passed over for the machine's file.
    write("machine/LUTs/their link.cube", text);
    // The cache behind the planted link is well formed too. If the link were followed, cached.cube
    // would be found through its .cubebin file.
    CubeLUT cached(1, 2, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    ASSERT_EQ(cached.writeBinary(theirs + "bin"), CubeLUT::OK);
    ASSERT_TRUE(OtherUsersLinks::plant(user + "/LUTs/cached.cubebin", theirs + "bin"));

    // The same kind of link is refused in the user folder and accepted in the machine folder. A
    // link the user made is refused as well, so being its owner is not enough.
    struct Case
    {
        char const* name;
        bool found;
    };
    Case const cases[] = {
        {"own.cube", true},          {"their link.cube", false},      {"their file.cube", false},
        {"own link.cube", false},    {"installed link.cube", true},   {"cached.cube", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(bool(CubeLUT::loadNamedLut(c.name)), c.found) << c.name;
    CubeLUT::clearNamedLuts();
}
