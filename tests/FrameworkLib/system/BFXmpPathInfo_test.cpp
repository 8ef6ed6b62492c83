/*
 * Checks which sidecar BFXmpPathInfo picks for a media file, and the way back from a sidecar to
 * its media file. The candidate tests work on paths alone, while the look-up tests lay out
 * temporary folders with touch() and expect the first candidate that exists as a regular file.
 * Constructing a BFXmpPathInfo does the look-up, so the tests build a new one after each change on
 * disk. The remaining tests fix the spelling of suffixes and version folders.
 */
#include "BFXmpPathInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

using Walk = std::vector<std::pair<QString, int>>;

// Collects the candidates in the order they are offered. The callback's return value says whether
// to go on: with stopAfter 1 the first call brings the size to 1, returns false and ends the walk.
// The default -1 never equals a size, so the walk runs to its end.
Walk walk(const QString& media, int stopAfter = -1)
{
    Walk calls;
    BFXmpPathInfo::forEachXmpPath(FilePathString(media), [&](const FilePathString& p, BFXmpPathInfo::BFXmpVersion v) {
        calls.emplace_back(p.toString(), int(v));
        return int(calls.size()) != stopAfter;
    });
    return calls;
}

// Creates the file along with the folders above it. A failed ASSERT leaves only this function, so
// the calling test goes on with the file absent.
void touch(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(BFXmpPathInfo, RawFileWalksElevenCandidatesInOrder)
{
    // The number falls by one with each candidate, so newer versions come first. Versions 7 to 5
    // lie under one company folder and 4 to 1 under the other, and version 1 has no digit in its
    // folder or suffix. The names keep the media file's own extension, except the last, which
    // replaces .ORF.
    const Walk expected = {
        {"/photos/2021/Lumivane Software/Lumivane X7/IMG_0001.ORF.lumivanex7", 7},
        {"/photos/2021/Lumivane Software/Lumivane X6/IMG_0001.ORF.lumivanex6", 6},
        {"/photos/2021/Lumivane Software/Lumivane X5/IMG_0001.ORF.lumivanex5", 5},
        {"/photos/2021/Brackenfold/Lumivane X4/IMG_0001.ORF.lumivanex4", 4},
        {"/photos/2021/Brackenfold/Lumivane X3/IMG_0001.ORF.lumivanex3", 3},
        {"/photos/2021/Brackenfold/Lumivane X2/IMG_0001.ORF.lumivanex2", 2},
        {"/photos/2021/Brackenfold/Lumivane X/IMG_0001.ORF.lumivane", 1},
        {"/photos/2021/Lumivane Software/lumivaneMigration/IMG_0001.ORF.lumivaneMigration.xmp", 0},
        {"/photos/2021/Brackenfold/lumivaneMigration/IMG_0001.ORF.lumivaneMigration.xmp", -1},
        {"/photos/2021/IMG_0001.ORF.xmp", -2},
        {"/photos/2021/IMG_0001.xmp", -3},
    };
    EXPECT_EQ(walk("/photos/2021/IMG_0001.ORF"), expected);
}

// Raw, HEIF and unknown files are offered the base-name sidecar last; the
// walk of JPEG, TIFF, PNG, DNG, video and PSD files ends with the file-name
// sidecar.
TEST(BFXmpPathInfo, BaseNameCandidateOnlyForRawHeifAndUnknownFiles)
{
    // The made-up extension qqq and the name without any extension stand for unknown files. DNG is
    // on the side without a base-name sidecar.
    const struct {
        const char* media;
        bool baseName;
    } cases[] = {
        {"/p/IMG.CR2", true}, {"/p/IMG.heic", true}, {"/p/IMG.qqq", true}, {"/p/README", true},
        {"/p/IMG.jpg", false}, {"/p/IMG.tif", false}, {"/p/IMG.png", false}, {"/p/IMG.dng", false},
        {"/p/IMG.mov", false}, {"/p/IMG.psd", false},
    };
    for (const auto& c : cases) {
        const Walk calls = walk(c.media);
        ASSERT_EQ(calls.size(), c.baseName ? 11u : 10u) << c.media;
        // Seven versions and two migration sidecars fill the places 0 to 8, so the file-name
        // sidecar is at 9 for each type. Only a base-name candidate can follow it, at 10.
        EXPECT_EQ(calls[9], std::make_pair(QString(c.media) + ".xmp", -2)) << c.media;
        if (c.baseName) {
            EXPECT_EQ(calls.back().second, -3) << c.media;
        }
    }
    // A callback that returns false ends the walk at once, with one candidate seen.
    EXPECT_EQ(walk("/p/IMG.CR2", 1).size(), 1u);
}

TEST(BFXmpPathInfo, BaseNamesOfOddFileNames)
{
    using V = BFXmpPathInfo;
    // The base name ends before the last '.'. Without one it is the whole name, so both candidates
    // agree for README; for .profile nothing is left before the '.', and for a.b.CR2 only .CR2
    // goes.
    const struct {
        const char* media;
        const char* fileNameCandidate;
        const char* baseNameCandidate;
    } cases[] = {
        {"/p/README", "/p/README.xmp", "/p/README.xmp"},
        {"/p/.profile", "/p/.profile.xmp", "/p/.xmp"},
        {"/p/a.b.CR2", "/p/a.b.CR2.xmp", "/p/a.b.xmp"},
    };
    for (const auto& c : cases) {
        const FilePathString media{QString(c.media)};
        EXPECT_EQ(V::xmpPathForVersion(media, V::XmpFileName).toString(), c.fileNameCandidate);
        EXPECT_EQ(V::xmpPathForVersion(media, V::XmpBaseName).toString(), c.baseNameCandidate);
    }
    // XmpNone has no candidate and gives an empty path.
    EXPECT_TRUE(V::xmpPathForVersion(FilePathString(QString("/p/a.CR2")), V::XmpNone).isEmpty());
}

TEST(BFXmpPathInfo, FindsTheFirstSidecarThatExists)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    const FilePathString raw(root + "IMG.CR2");

    // With no sidecar present, metadata is read from the media file itself.
    BFXmpPathInfo none(raw);
    EXPECT_EQ(none.version(), BFXmpPathInfo::XmpNone);
    EXPECT_FALSE(none.IsFromAnyXmp());
    EXPECT_EQ(none.metadataReadPath(), root + "IMG.CR2");

    // The sidecars are added from the last candidate towards the first, so each new one has to win
    // over those already there.
    touch(root + "IMG.xmp");
    EXPECT_EQ(BFXmpPathInfo(raw).version(), BFXmpPathInfo::XmpBaseName);
    // The base-name sidecar does not count as the product's own, whereas the file-name sidecar
    // does.
    EXPECT_FALSE(BFXmpPathInfo(raw).isProductSidecar());
    touch(root + "IMG.CR2.xmp");
    EXPECT_EQ(BFXmpPathInfo(raw).version(), BFXmpPathInfo::XmpFileName);
    EXPECT_TRUE(BFXmpPathInfo(raw).isProductSidecar());
    touch(root + "Lumivane Software/Lumivane X5/IMG.CR2.lumivanex5");
    BFXmpPathInfo v5(raw);
    EXPECT_EQ(v5.version(), BFXmpPathInfo::XmpVersion5);
    EXPECT_EQ(v5.metadataReadPath(), root + "Lumivane Software/Lumivane X5/IMG.CR2.lumivanex5");
    EXPECT_EQ(v5.mediaPath(), raw);

    // The version decides, not the path: with XmpNone the path handed in is disregarded and
    // reading falls back to the media file.
    v5.setXmpPath("/anything/else.xmp", BFXmpPathInfo::XmpNone);
    EXPECT_EQ(v5.version(), BFXmpPathInfo::XmpNone);
    EXPECT_EQ(v5.metadataReadPath(), root + "IMG.CR2");

    // A JPEG never takes the base-name sidecar, only its file-name one.
    const FilePathString jpeg(root + "IMG.jpg");
    // The folder holds IMG.xmp and the sidecars of IMG.CR2 by now, and none of them may be taken
    // for the JPEG.
    EXPECT_EQ(BFXmpPathInfo(jpeg).version(), BFXmpPathInfo::XmpNone);
    EXPECT_EQ(BFXmpPathInfo(jpeg).metadataReadPath(), root + "IMG.jpg");
    touch(root + "IMG.jpg.xmp");
    EXPECT_EQ(BFXmpPathInfo(jpeg).version(), BFXmpPathInfo::XmpFileName);
}

// A base-name sidecar is a raw's or HEIF file's: a JPEG, TIFF or video of
// the same name does not read it, with or without a raw beside it.
TEST(BFXmpPathInfo, BaseNameSidecarIsNeverAJpegsOrTiffsOrVideos)
{
    // `files` are created beside IMG.xmp, and `media` is the one looked up.
    struct Case {
        QStringList files;
        QString media;
        BFXmpPathInfo::BFXmpVersion expected;
    };
    // The same folder is asked for both its raw and its JPEG, which must give different answers.
    // The last case guards against matching by prefix: IMGX.JPG has IMG.xmp beside it, but its
    // base name is IMGX.
    const Case cases[] = {
        {{"IMG.CR2", "IMG.JPG"}, "IMG.JPG", BFXmpPathInfo::XmpNone},
        {{"IMG.CR2", "IMG.JPG"}, "IMG.CR2", BFXmpPathInfo::XmpBaseName},
        {{"IMG.heic", "IMG.tif"}, "IMG.tif", BFXmpPathInfo::XmpNone},
        {{"IMG.NEF", "IMG.mp4"}, "IMG.mp4", BFXmpPathInfo::XmpNone},
        {{"IMG.jpg"}, "IMG.jpg", BFXmpPathInfo::XmpNone},
        {{"IMG.jpg", "IMG.tif"}, "IMG.tif", BFXmpPathInfo::XmpNone},
        {{"IMG.mov"}, "IMG.mov", BFXmpPathInfo::XmpNone},
        {{"IMG.heic"}, "IMG.heic", BFXmpPathInfo::XmpBaseName},
        {{"IMG.qqq"}, "IMG.qqq", BFXmpPathInfo::XmpBaseName},
        {{"IMG.CR2", "IMG.JPG", "IMG.JPG.xmp"}, "IMG.JPG", BFXmpPathInfo::XmpFileName},
        {{"IMG.CR2", "IMGX.JPG"}, "IMGX.JPG", BFXmpPathInfo::XmpNone},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so files of one case cannot answer for the next.
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        // Present in every case, so XmpNone means the sidecar was there and was refused.
        touch(root + "IMG.xmp");
        for (const QString& name : c.files)
            touch(root + name);
        const BFXmpPathInfo info{FilePathString(root + c.media)};
        EXPECT_EQ(info.version(), c.expected) << c.files.join(' ').toStdString() << " " << c.media.toStdString();
        if (c.expected == BFXmpPathInfo::XmpNone) {
            EXPECT_EQ(info.metadataReadPath(), root + c.media);
        }
    }
}

// Each company folder is looked at once for all its candidates: a sidecar
// under the older one alone is found, one under both takes the walk's order,
// and a file named like a company folder hides nothing.
TEST(BFXmpPathInfo, SidecarsUnderEitherCompanyFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    const FilePathString jpeg(root + "IMG.jpg");
    // Under the older company folder only; its candidate must be reached although the newer folder
    // does not exist.
    touch(root + "Brackenfold/lumivaneMigration/IMG.jpg.lumivaneMigration.xmp");
    EXPECT_EQ(BFXmpPathInfo(jpeg).version(), BFXmpPathInfo::XmpMigrationFormer);
    touch(root + "Brackenfold/Lumivane X3/IMG.jpg.lumivanex3");
    EXPECT_EQ(BFXmpPathInfo(jpeg).version(), BFXmpPathInfo::XmpVersion3);
    // Version 3 still wins: the order goes by version number, 3 before 0, and not by company
    // folder.
    touch(root + "Lumivane Software/lumivaneMigration/IMG.jpg.lumivaneMigration.xmp");
    EXPECT_EQ(BFXmpPathInfo(jpeg).version(), BFXmpPathInfo::XmpVersion3);
    touch(root + "Lumivane Software/Lumivane X6/IMG.jpg.lumivanex6");
    EXPECT_EQ(BFXmpPathInfo(jpeg).version(), BFXmpPathInfo::XmpVersion6);

    const QString other = root + "other/";
    // A regular file where a company folder would be. The look-up must carry on to the later
    // candidates and find IMG.jpg.xmp.
    touch(other + "Lumivane Software");
    touch(other + "IMG.jpg.xmp");
    EXPECT_EQ(BFXmpPathInfo(FilePathString(other + "IMG.jpg")).version(), BFXmpPathInfo::XmpFileName);
}

// The look-up answers from a listing of the folder once the folder has been
// quiet for a moment; its answers are those of a stat of each name that
// follows no link (a link is no sidecar, nor is a folder reached through
// one: sidecars are read from regular files only), and a change to the
// folder shows at once.
TEST(BFXmpPathInfo, AQuietFolderAnswersAsEachNamesStatWould)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    touch(root + "a.jpg.xmp");
    // The target is relative to the folder the link lies in, so this link leads to a real sidecar
    // and is still refused. The next one leads nowhere.
    ASSERT_EQ(symlink("a.jpg.xmp", QFile::encodeName(root + "b.jpg.xmp").constData()), 0);
    ASSERT_EQ(symlink("missing.xmp", QFile::encodeName(root + "c.jpg.xmp").constData()), 0);
    // A folder with the name of a sidecar.
    ASSERT_TRUE(QDir().mkpath(root + "d.jpg.xmp"));
    // Names are compared with their case: this serves E.JPG but not e.jpg.
    touch(root + "E.JPG.xmp");
    touch(root + "elsewhere/Lumivane Software/Lumivane X7/f.jpg.lumivanex7");
    // The sidecar of f.jpg can be reached only through this linked company folder, so f.jpg must
    // come out without one.
    ASSERT_EQ(symlink("elsewhere/Lumivane Software", QFile::encodeName(root + "Lumivane Software").constData()), 0);
    // Lets the folder become quiet, so that the look-ups below may be answered from a listing
    // rather than by asking for each name.
    QThread::msleep(150);

    const struct {
        const char* name;
        BFXmpPathInfo::BFXmpVersion version;
    } cases[] = {
        {"a.jpg", BFXmpPathInfo::XmpFileName}, {"b.jpg", BFXmpPathInfo::XmpNone},
        {"c.jpg", BFXmpPathInfo::XmpNone},     {"d.jpg", BFXmpPathInfo::XmpNone},
        {"e.jpg", BFXmpPathInfo::XmpNone},     {"E.JPG", BFXmpPathInfo::XmpFileName},
        {"f.jpg", BFXmpPathInfo::XmpNone},     {"g.jpg", BFXmpPathInfo::XmpNone},
    };
    // The second pass asks again, so that answers kept from the first must agree with it.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases)
            EXPECT_EQ(BFXmpPathInfo(FilePathString(root + c.name)).version(), c.version) << c.name << " pass " << pass;
    }

    // g.jpg has just been reported without a sidecar twice. A listing kept beyond this change
    // would repeat that answer.
    touch(root + "g.jpg.xmp");
    EXPECT_EQ(BFXmpPathInfo(FilePathString(root + "g.jpg")).version(), BFXmpPathInfo::XmpFileName);
    // The reverse case: a removed sidecar must not be found in an old listing. The link for b.jpg
    // now leads nowhere, which changes nothing for it.
    ASSERT_TRUE(QFile::remove(root + "a.jpg.xmp"));
    EXPECT_EQ(BFXmpPathInfo(FilePathString(root + "a.jpg")).version(), BFXmpPathInfo::XmpNone);
    EXPECT_EQ(BFXmpPathInfo(FilePathString(root + "b.jpg")).version(), BFXmpPathInfo::XmpNone);
}

TEST(BFXmpPathInfo, OnlyRegularFilesAreSidecars)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    // A folder takes the place of the file-name sidecar and a FIFO that of the base-name sidecar,
    // so a raw file meets both and must reject both. Opening a FIFO to read can block until
    // something writes to it.
    ASSERT_TRUE(QDir().mkpath(root + "IMG.CR2.xmp"));
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "IMG.xmp").constData(), 0600), 0);
    EXPECT_EQ(BFXmpPathInfo(FilePathString(root + "IMG.CR2")).version(), BFXmpPathInfo::XmpNone);
}

TEST(BFXmpPathInfo, ForeignNotationFindsNothing)
{
    // A path with a drive letter and backslashes. No sidecar is found for it and the path comes
    // back unchanged as the one to read.
    const QString foreign = QStringLiteral("C:\\Photos\\IMG.CR2");
    BFXmpPathInfo info{FilePathString(foreign)};
    EXPECT_EQ(info.version(), BFXmpPathInfo::XmpNone);
    EXPECT_EQ(info.metadataReadPath(), foreign);
}

TEST(BFXmpPathInfo, SuffixesAndVersionFolders)
{
    using V = BFXmpPathInfo;
    // The suffix alone does not always tell the version: both migration kinds share one and differ
    // only by company folder, and file-name and base-name sidecars both end in xmp.
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpVersion1), "lumivane");
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpVersion2), "lumivanex2");
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpVersion7), "lumivanex7");
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpMigrationFormer), "lumivaneMigration.xmp");
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpMigrationCurrent), "lumivaneMigration.xmp");
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpFileName), "xmp");
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpBaseName), "xmp");
    EXPECT_EQ(V::xmpExtensionForVersion(V::XmpNone), "");
    // The company folder changes between versions 4 and 5. The result is relative and ends in '/',
    // ready for a file name to be appended.
    EXPECT_EQ(V::versionFolder(5), "Lumivane Software/Lumivane X5/");
    EXPECT_EQ(V::versionFolder(4), "Brackenfold/Lumivane X4/");
    EXPECT_EQ(V::versionFolder(1), "Brackenfold/Lumivane X/");
}

TEST(BFXmpPathInfo, MediaFileOfASidecar)
{
    QTemporaryDir dir;
    const QString p = dir.path();
    // Real files are needed where the sidecar's name lacks the media extension, as the folder must
    // then be searched. The cases under /p and /x are settled by the path alone.
    touch(p + "/both/IMG.jpg");
    touch(p + "/both/IMG.CR2");
    touch(p + "/jpeg/IMG.jpg");
    touch(p + "/other/img.CR2");
    // Lies beside img.CR2 as a decoy: its base name is IMG.x, so it does not belong to IMG.xmp.
    touch(p + "/other/IMG.x.CR2");
    touch(p + "/longer/IMG.x.CR2");
    // A media file inside a folder of a company folder, for the exception tested by the last case.
    touch(p + "/Brackenfold/s/I.CR2");

    // Where no media file can be named, the sidecar's own path comes back, as with the migration
    // sidecar. A path that is no sidecar, such as /p/IMG.CR2, is returned as it is too.
    const struct {
        QString sidecar;
        QString media;
    } cases[] = {
        {"/p/IMG.CR2.xmp", "/p/IMG.CR2"},
        {"/p/Lumivane Software/Lumivane X5/IMG.CR2.lumivanex5", "/p/IMG.CR2"},
        {"/p/Brackenfold/Lumivane X/IMG.CR2.lumivane", "/p/IMG.CR2"},
        {"/p/IMG.CR2", "/p/IMG.CR2"},
        // The raw file, never the JPEG; a JPEG alone gives the sidecar itself.
        {p + "/both/IMG.xmp", p + "/both/IMG.CR2"},
        {p + "/jpeg/IMG.xmp", p + "/jpeg/IMG.xmp"},
        // The base name compares in any case, and it is the whole name up to
        // the last '.'.
        {p + "/other/IMG.xmp", p + "/other/img.CR2"},
        {p + "/longer/IMG.xmp", p + "/longer/IMG.xmp"},
        {"/p/Lumivane Software/lumivaneMigration/IMG.CR2.lumivaneMigration.xmp",
         "/p/Lumivane Software/lumivaneMigration/IMG.CR2.lumivaneMigration.xmp"},
        // Any folder in a company folder (either name, any case) is a
        // version folder, unless the media file lies in it; a folder that
        // merely contains a company name is an image folder.
        {"/x/lumivane software/Lumivane X9/I.CR2.lumivanex9", "/x/I.CR2"},
        {"/x/BRACKENFOLD/Lumivane X5/I.CR2.lumivanex5", "/x/I.CR2"},
        {"/x/My Brackenfold/s/I.CR2.xmp", "/x/My Brackenfold/s/I.CR2"},
        {p + "/Brackenfold/s/I.CR2.xmp", p + "/Brackenfold/s/I.CR2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BFXmpPathInfo::mediaPathForSidecar(c.sidecar), c.media) << c.sidecar.toStdString();

    // With a raw and a HEIF file of the name, the first the folder lists.
    touch(p + "/two/IMG.CR2");
    touch(p + "/two/IMG.heic");
    // The order in which a folder lists its files is not fixed, so either of the two is accepted.
    const QString taken = BFXmpPathInfo::mediaPathForSidecar(p + "/two/IMG.xmp");
    EXPECT_TRUE(taken == p + "/two/IMG.CR2" || taken == p + "/two/IMG.heic") << taken.toStdString();
}

TEST(BFXmpPathInfo, CurrentVersionFolderTests)
{
    // The folder itself counts, with or without the '/', and so does a sidecar in it, but not a
    // plain name like notes. Both folder names must match whole and in the same case, and the
    // suffix without the folders is not enough.
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"/p/Lumivane Software/Lumivane X7/IMG.CR2.lumivanex7", true},
        {"/p/Lumivane Software/Lumivane X7", true},
        {"/p/Lumivane Software/Lumivane X7/", true},
        {"/p/Lumivane Software/Lumivane X7/notes", false},
        {"/p/Lumivane Software/Lumivane X5/a.xmp", false},
        {"/p/lumivane software/LUMIVANE X7/a.xmp", false},
        {"/p/My Lumivane Software/Lumivane X7/a.xmp", false},
        {"/p/a.lumivanex7", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BFXmpPathInfo::isInCurrentVersionFolder(FilePathString(QString(c.path))), c.inside) << c.path;

    QTemporaryDir dir;
    const QString folder = dir.filePath("Lumivane Software/Lumivane X7");
    // The name is right but the folder does not exist yet; only after mkpath is the answer true.
    EXPECT_FALSE(BFXmpPathInfo::isCurrentVersionFolder(QFileInfo(folder)));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(BFXmpPathInfo::isCurrentVersionFolder(QFileInfo(folder)));
    // Wrong parent, wrong case and wrong version. Each folder is created first, so the refusal
    // comes from its name.
    for (const char* other : {"Other/Lumivane X7", "lumivane software/lumivane x7", "Lumivane Software/Lumivane X6"}) {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(other)));
        EXPECT_FALSE(BFXmpPathInfo::isCurrentVersionFolder(QFileInfo(dir.filePath(other)))) << other;
    }
}

} // namespace
