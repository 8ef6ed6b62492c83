/*
 * Checks the platform helpers: listing and searching folders, trashing files, building commands
 * for other programs, describing the hardware and judging removable volumes. The folder tests
 * share a small tree with hidden, linked and special entries, and the trash tests run with HOME
 * and the data folders pointed at a temporary folder. Commands are compared as a program with its
 * argument list and are not run. Block devices are judged against a made-up sysfs tree, so the
 * result does not hang on the machine's own disks. Process-wide state that a test changes, such as
 * the working folder, is saved first and put back afterwards.
 */
#include "FileExtensionFilter.h"
#include "PlatformHelpers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Opening with WriteOnly cuts an existing file to nothing, so a second call replaces the content.
// EntryFields relies on this to give a.jpg exactly 5 bytes.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QSet<QString> extensions(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* e : list)
        set.insert(QString::fromLatin1(e));
    return set;
}

// The names get sorted but the entries stay in the order they were reported, so index i in files
// need not match index i in fileEntries.
struct Listing {
    QStringList files;
    QStringList folders;
    QList<Util::FileEntry> fileEntries;
    QList<Util::FileEntry> folderEntries;
};

// Runs one listing and collects what both callbacks report. Switching off withFiles or withFolders
// leaves that callback empty, which is how the tests ask for one kind only. The lambdas write into
// a local by reference, so the listing has to be finished when the call returns.
Listing list(const QString& folder, const FileExtensionFilter& filter, bool withFiles = true,
             bool withFolders = true, bool* ok = nullptr)
{
    Listing result;
    FileEntryCallback onFile;
    FileEntryCallback onFolder;
    if (withFiles)
        onFile = [&](const Util::FileEntry& e) {
            result.files.append(e.path.fileName());
            result.fileEntries.append(e);
        };
    if (withFolders)
        onFolder = [&](const Util::FileEntry& e) {
            result.folders.append(e.path.fileName());
            result.folderEntries.append(e);
        };
    const bool listed = listFolderEntriesNative(folder, filter, onFile, onFolder);
    if (ok)
        *ok = listed;
    // A folder has no promised order, so names are sorted before comparing. The sort is by
    // character code: "README" comes before "a.jpg".
    result.files.sort();
    result.folders.sort();
    return result;
}

struct ExtensionCase {
    bool acceptAll;
    const char* extension;
    bool accepted;
};

class ExtensionFilter : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionFilter, Accepts)
{
    // The set is in lower case, so accepting "JPG" and "Cr2" shows that the case of the asked
    // extension does not matter.
    const FileExtensionFilter filter(GetParam().acceptAll, extensions({"jpg", "readme", "cr2"}));
    EXPECT_EQ(filter.accepts(QString::fromLatin1(GetParam().extension)), GetParam().accepted)
        << GetParam().extension;
}

// An empty extension, as a file without one has, passes only when the filter accepts everything.
INSTANTIATE_TEST_SUITE_P(Cases, ExtensionFilter, ::testing::Values(
    ExtensionCase{false, "jpg", true}, ExtensionCase{false, "JPG", true}, ExtensionCase{false, "Cr2", true},
    ExtensionCase{false, "png", false}, ExtensionCase{false, "", false}, ExtensionCase{true, "", true},
    ExtensionCase{true, "anything", true}));

// Builds a tree with one entry for each rule of the listing: plain files, a file without an
// extension, hidden entries, links to a file and to a folder, and a pipe. What the links point to
// lies outside root but in the same temporary folder, so it goes away with it.
class FolderListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/listed");
        writeFile(root + "/a.jpg");
        writeFile(root + "/b.JPG");
        writeFile(root + "/c.png");
        writeFile(root + "/README");
        writeFile(root + "/.hidden.jpg");
        writeFile(root + "/sub/deep.jpg");
        writeFile(root + "/.hiddenFolder/x.jpg");
        writeFile(dir.path() + "/elsewhere/target.jpg");
        ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", root + "/linkedFolder"));
        ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere/target.jpg", root + "/linkedFile.jpg"));
        // A pipe with a photo's name: matching the extension is not enough, the entry must be a
        // regular file too.
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.jpg").constData(), 0600), 0);
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FolderListing, FilesByExtensionFoldersWithoutLinksOrHidden)
{
    // A bare name is no file type: /proc/1/net/raw is no raw photograph.
    writeFile(root + "/raw");
    // Like README and "raw", this name equals an extension in the filter but has no dot, so it
    // must not be listed. The hidden file, the linked file and the pipe all end in .jpg and are
    // left out for what they are.
    writeFile(root + "/cr2");
    bool ok = false;
    const Listing l = list(root, FileExtensionFilter(false, extensions({"jpg", "readme", "raw", "cr2"})), true, true,
                           &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(l.files, (QStringList{"a.jpg", "b.JPG"}));
    EXPECT_EQ(l.folders, QStringList{"sub"});
}

// The folder watcher asks of one entry what the listing says of all.
TEST_F(FolderListing, OneEntryIsListedAsAFileExactlyWhenTheListingListsIt)
{
    const Listing l = list(root, FileExtensionFilter(true), true, false);
    // Hidden and System bring the dot files and the pipe into the loop. Without them the loop
    // would skip entries that the single check has to refuse.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& name : QDir(root).entryList(everything))
        EXPECT_EQ(isListedFileEntry(root + "/" + name), l.files.contains(name)) << name.toStdString();
    // Fixed answers beside the comparison, which alone would also hold if both sides refused every
    // file.
    EXPECT_TRUE(isListedFileEntry(root + "/a.jpg"));
    EXPECT_FALSE(isListedFileEntry(root + "/linkedFile.jpg"));
    EXPECT_FALSE(isListedFileEntry(root + "/missing.jpg"));
}

TEST_F(FolderListing, EntryFields)
{
    const QString file = root + "/a.jpg";
    writeFile(file, "12345");
    const QDateTime modified = QDateTime::fromString(QStringLiteral("2021-06-01T12:00:00"), Qt::ISODate);
    struct timespec times[2];
    times[0].tv_sec = modified.toSecsSinceEpoch() - 3600;
    times[0].tv_nsec = 900000000;
    times[1].tv_sec = modified.toSecsSinceEpoch();
    // Set late in the second on purpose: the entry must give 12:00:00, so the fraction is cut off;
    // rounding would give 12:00:01.
    times[1].tv_nsec = 900000000; // 12:00:00.900
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);

    // Listed without the trailing '/': the entries still carry the folder form.
    const Listing l = list(root, FileExtensionFilter(false, extensions({"jpg"})));
    ASSERT_EQ(l.fileEntries.size(), 2);
    // Both a.jpg and b.JPG match, in no fixed order, so a.jpg is looked for by name.
    const Util::FileEntry& e = l.fileEntries.at(l.fileEntries.at(0).path.fileName() == "a.jpg" ? 0 : 1);
    EXPECT_EQ(e.path.folder(), root + "/");
    EXPECT_EQ(e.path.fileName(), QStringLiteral("a.jpg"));
    EXPECT_EQ(e.modified, modified);
    EXPECT_EQ(e.modified.time().msec(), 0);
    EXPECT_EQ(e.accessed, modified.addSecs(-3600));
    EXPECT_EQ(e.size, 5);
    EXPECT_TRUE(e.isFile);
    EXPECT_TRUE(e.flag0);
    EXPECT_TRUE(e.flag1);

    // The filter asks for jpg, yet "sub" is reported: extensions are applied to files, not to
    // folders.
    ASSERT_EQ(l.folderEntries.size(), 1);
    const Util::FileEntry& f = l.folderEntries.first();
    EXPECT_EQ(f.path.toString(), root + "/sub");
    // A folder entry has no dates, and its size is -1, which sets it apart from an empty file of
    // size 0.
    EXPECT_FALSE(f.modified.isValid());
    EXPECT_FALSE(f.accessed.isValid());
    EXPECT_EQ(f.size, -1);
    EXPECT_FALSE(f.isFile);
    EXPECT_TRUE(f.flag0 && f.flag1);
}

// An empty callback means that kind is not wanted; the other kind must still be complete. The
// folder is given once without and once with a trailing slash, and both must work.
TEST_F(FolderListing, EmptyCallbacksSkipQuietly)
{
    const Listing foldersOnly = list(root, FileExtensionFilter(true, {}), false, true);
    EXPECT_TRUE(foldersOnly.files.isEmpty());
    EXPECT_EQ(foldersOnly.folders, QStringList{"sub"});
    const Listing filesOnly = list(root + "/", FileExtensionFilter(true, {}), true, false);
    EXPECT_EQ(filesOnly.files, (QStringList{"README", "a.jpg", "b.JPG", "c.png"}));
    EXPECT_TRUE(filesOnly.folders.isEmpty());
}

TEST_F(FolderListing, MissingFolderFails)
{
    // Starts as true, so the false below must have come from the listing.
    bool ok = true;
    list(root + "/missing", FileExtensionFilter(true, {}), true, true, &ok);
    EXPECT_FALSE(ok);
    // The search has no separate error result: a folder that cannot be read counts as one without
    // a match.
    EXPECT_FALSE(folderHasMatchingFileNative(root + "/missing", FileExtensionFilter(true, {}), true));
}

TEST_F(FolderListing, MatchingFileSearch)
{
    const FileExtensionFilter jpg(false, extensions({"jpg"}));
    const FileExtensionFilter png(false, extensions({"png"}));
    const FileExtensionFilter raw(false, extensions({"cr2"}));
    // c.png lies directly in root, so the search needs no subfolders to find it.
    EXPECT_TRUE(folderHasMatchingFileNative(root, png, false));
    // A file named after an extension has none.
    writeFile(root + "/cr2");
    EXPECT_FALSE(folderHasMatchingFileNative(root, raw, true));
    // Only sub/deep.jpg matches below "sub"; only the recursive search finds it.
    EXPECT_FALSE(folderHasMatchingFileNative(root + "/sub/..", raw, false));
    // Two levels below root, so the recursive search has to go deeper than the direct subfolders.
    writeFile(root + "/sub/inner/photo.cr2");
    EXPECT_FALSE(folderHasMatchingFileNative(root, raw, false));
    EXPECT_TRUE(folderHasMatchingFileNative(root, raw, true));
    // Hidden folders and linked folders are not searched.
    writeFile(root + "/.hiddenFolder/x.nef");
    writeFile(dir.path() + "/elsewhere/y.nef");
    // Two .nef files now exist, but one is in a hidden folder and the other behind a link, so even
    // the recursive search finds nothing.
    EXPECT_FALSE(folderHasMatchingFileNative(root, FileExtensionFilter(false, extensions({"nef"})), true));
    EXPECT_TRUE(folderHasMatchingFileNative(root + "/sub", jpg, false));
}

// Points HOME and the data folders at a temporary folder for the test.
class SandboxedHome : public ::testing::Test {
protected:
    // The old values must be read before the new ones are set. In test mode Qt places its data
    // folder under HOME and not at XDG_DATA_HOME; setting both keeps code that reads either one
    // inside the sandbox. For the same reason the tests ask QStandardPaths for the data folder and
    // do not spell it out.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        oldDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        hadTestMode = QStandardPaths::isTestModeEnabled();
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/.local/share"));
        QStandardPaths::setTestModeEnabled(true);
    }

    void TearDown() override
    {
        QStandardPaths::setTestModeEnabled(hadTestMode);
        qputenv("HOME", oldHome);
        // A variable that was not set before is removed again; putting back an empty value would
        // leave it set.
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QTemporaryDir home;
    QByteArray oldHome;
    QByteArray oldDataHome;
    bool hadDataHome = false;
    bool hadTestMode = false;
};

TEST_F(SandboxedHome, MoveToTrash)
{
    // A missing file is a failure, not something already done.
    EXPECT_FALSE(moveToTrash(QFileInfo(home.path() + "/missing.jpg")));

    const QString file = home.path() + "/photos/gone.jpg";
    writeFile(file);
    EXPECT_TRUE(moveToTrash(QFileInfo(file)));
    EXPECT_FALSE(QFileInfo::exists(file));

    const QString folder = home.path() + "/photos/album";
    writeFile(folder + "/inside.jpg");
    EXPECT_TRUE(moveToTrash(QFileInfo(folder)));
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Both landed in a trash inside the sandbox.
    QStringList trashed;
    // Hidden is needed because the data folders lie below a dot folder, which the iterator would
    // otherwise not enter.
    QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A trash keeps the items in "files" and their records in "info"; only the items are
        // collected. The album's inside.jpg is collected as well, so the checks ask for names and
        // not for a count.
        if (path.contains(QLatin1String("Trash/files/")))
            trashed.append(QFileInfo(path).fileName());
    }
    EXPECT_TRUE(trashed.contains("gone.jpg"));
    EXPECT_TRUE(trashed.contains("album"));
}

TEST_F(SandboxedHome, UnusableTrashFailsAndKeepsTheFile)
{
    // A file where the data folder should be: no trash can be set up.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    writeFile(dataFolder);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString previous = QDir::currentPath();
    // If the path of the trash came out empty, "files" and "info" would be taken relative to the
    // working folder. Moving there first makes such stray files show up in the checks at the end.
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    const QString file = home.path() + "/photos/kept.jpg";
    writeFile(file, "keep");
    const bool moved = moveToTrash(QFileInfo(file));
    // Put back before the checks and before "work" is deleted, so the process is not left in a
    // folder that is gone.
    QDir::setCurrent(previous);

    EXPECT_FALSE(moved);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(work.path() + "/files/kept.jpg"));
    EXPECT_FALSE(QFileInfo::exists(work.path() + "/info/kept.jpg.trashinfo"));
}

// Where the trash refuses, a file is removed; a folder is never removed
// outside the trash.
TEST_F(SandboxedHome, WithoutATrashAFileIsRemovedAndAFolderKept)
{
    // Blocks the trash as in the test above, with a plain file where the data folder belongs.
    writeFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const QString file = home.path() + "/photos/gone.jpg";
    const QString folder = home.path() + "/photos/album";
    writeFile(file);
    writeFile(folder + "/inside.jpg");
    QString fileReason;
    QString folderReason;
    QString missingReason;
    // The three calls cover the three outcomes: a file is removed and leaves the reason empty, a
    // folder is refused, and a missing file fails with a reason of its own.
    const bool fileGone = moveToTrashOrRemove(QFileInfo(file), &fileReason);
    const bool folderGone = moveToTrashOrRemove(QFileInfo(folder), &folderReason);
    const bool missingGone = moveToTrashOrRemove(QFileInfo(home.path() + "/photos/missing.jpg"), &missingReason);
    QDir::setCurrent(previous);

    EXPECT_TRUE(fileGone);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(fileReason.isEmpty());
    EXPECT_FALSE(folderGone);
    // Looks at the file inside, since a refused folder must keep its content and not just its
    // name.
    EXPECT_TRUE(QFileInfo::exists(folder + "/inside.jpg"));
    // What stayed says why, in the system's words.
    EXPECT_EQ(folderReason, qt_error_string(EISDIR));
    EXPECT_FALSE(missingGone);
    EXPECT_EQ(missingReason, qt_error_string(ENOENT));
    // Nothing may have been written to the working folder on the way to the refusals.
    EXPECT_TRUE(QDir(work.path()).isEmpty());
}

TEST_F(SandboxedHome, ApplicationSupportFolderIsCreatedDataFolder)
{
    // Nothing has made this folder in the sandbox yet, so the call itself has to create it.
    const QString folder = applicationSupportFolder();
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(home.path())) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The result is the shared data folder itself, with no subfolder for the application.
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

TEST(RevealCommand, PathsTravelAsArgumentsOnly)
{
    // Names with a blank, a quote, shell characters, a comma and a leading dash. Each must come
    // back unchanged when its URI is decoded, so characters with a meaning in URIs have to be
    // escaped.
    const QStringList paths{"/photos/a b.jpg", "/photos/it's;$(rm -rf x),1.jpg", "/photos/-n.jpg"};
    const QStringList items = PlatformDetail::revealUris(paths);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(QUrl(items.at(0)).toLocalFile(), paths.at(0));
    EXPECT_EQ(QUrl(items.at(1)).toLocalFile(), paths.at(1));
    EXPECT_EQ(QUrl(items.at(2)).toLocalFile(), paths.at(2));

    const PlatformDetail::Command open = PlatformDetail::revealCommand(paths);
    EXPECT_EQ(open.program, QStringLiteral("xdg-open"));
    // The command opens the containing folder, once for the three files, and names none of them.
    EXPECT_EQ(open.arguments, QStringList{"/photos"});
    // An empty program is how the command builders say that there is nothing to start; the tests
    // below rely on the same sign.
    EXPECT_TRUE(PlatformDetail::revealCommand({}).program.isEmpty());
}

TEST(OpenWithCommand, ExecutablesAndDesktopFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tool = dir.path() + "/viewer";
    writeFile(tool, "#!/bin/sh\n");
    // The execute permission is what makes this file count as a program; notes.txt lacks it and is
    // refused below.
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString plain = dir.path() + "/notes.txt";
    writeFile(plain);
    const QString desktop = dir.path() + "/viewer.desktop";
    writeFile(desktop, "[Desktop Entry]\n");

    const QStringList files{"/p/a b.jpg", "/p/x;y`z`.jpg"};
    const PlatformDetail::Command run = PlatformDetail::openWithCommand(tool, files);
    EXPECT_EQ(run.program, tool);
    // The files arrive as they are, one argument each. No shell reads them, so ";" and backquotes
    // need no escaping.
    EXPECT_EQ(run.arguments, files);

    // A desktop entry without an Exec line starts nothing; with one, its
    // own program gets the files.
    EXPECT_TRUE(PlatformDetail::openWithCommand(desktop, files).program.isEmpty());
    writeFile(desktop, "[Desktop Entry]\nName=Viewer\nExec=" + tool.toUtf8() + " --open %F\n");
    const PlatformDetail::Command launch = PlatformDetail::openWithCommand(desktop, files);
    EXPECT_EQ(launch.program, tool);
    // %F is replaced by the whole list of files, each an argument of its own, after the entry's
    // own option.
    EXPECT_EQ(launch.arguments, (QStringList{"--open"} + files));

    // A relative name that looks like an option is made absolute.
    const PlatformDetail::Command relative = PlatformDetail::openWithCommand(tool, {"-rf"});
    ASSERT_EQ(relative.arguments.size(), 1);
    // With a leading slash the program cannot take the name for one of its options.
    EXPECT_TRUE(relative.arguments.first().startsWith('/'));

    EXPECT_TRUE(PlatformDetail::openWithCommand(plain, files).program.isEmpty());
    EXPECT_TRUE(PlatformDetail::openWithCommand(dir.path() + "/missing", files).program.isEmpty());
    // A folder usually has execute permission too, where it means the right to enter, so the
    // permission alone must not be enough.
    EXPECT_TRUE(PlatformDetail::openWithCommand(dir.path(), files).program.isEmpty());
    EXPECT_FALSE(openFilesWithApplication(dir.path() + "/missing", files));
}

TEST(HardwareDescription, Format)
{
    // 2^34 bytes divided by 2^30 gives 16.
    EXPECT_EQ(PlatformDetail::formatHardwareDescription("Box 1", "Fast CPU", quint64(1) << 34),
              QStringLiteral("Box 1 - Fast CPU - 16 GB RAM"));
    // One byte short of 8 GB gives 7, as the size is cut and not rounded. Empty names keep their
    // separators, so the text still has three parts.
    EXPECT_EQ(PlatformDetail::formatHardwareDescription("", "", (quint64(1) << 33) - 1),
              QStringLiteral(" -  - 7 GB RAM"));
    // Two processors, so that "model name" occurs twice; the first value is the one wanted. The
    // key must match in full: "model" gives 158 and not the line of "model name", and the tabs
    // before the colon are not part of it.
    const QString cpuinfo = QStringLiteral("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                           "model\t\t: 158\nmodel name\t: Intel(R) Core(TM) i7 CPU @ 3.60GHz\n"
                                           "flags\t\t: fpu vme\n\nprocessor\t: 1\nmodel name\t: other\n");
    EXPECT_EQ(PlatformDetail::cpuinfoValue(cpuinfo, "model name"),
              QStringLiteral("Intel(R) Core(TM) i7 CPU @ 3.60GHz"));
    EXPECT_EQ(PlatformDetail::cpuinfoValue(cpuinfo, "model"), QStringLiteral("158"));
    EXPECT_EQ(PlatformDetail::cpuinfoValue(cpuinfo, "Hardware"), QString());

    // The text depends on the machine, so only its form is checked: two separators and the memory
    // at the end.
    const QString live = hardwareDescription();
    EXPECT_TRUE(live.endsWith(" GB RAM")) << live.toStdString();
    EXPECT_EQ(live.count(" - "), 2);
}

TEST(RemovableVolume, SysfsDecision)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QString root = sys.path();
    QDir().mkpath(root + "/class/block");
    // Copies the layout of sysfs: a partition's folder lies inside its disk's folder, the disk
    // holds the "removable" file, and class/block has a link named after the partition. For sdb1
    // the flag is therefore in block/sdb/removable, and the code has to follow the link and look
    // one folder up.
    const auto device = [&](const QString& devicePath, const QString& name, const char* removable) {
        QDir().mkpath(root + devicePath);
        if (removable)
            writeFile(root + QFileInfo(devicePath).absolutePath() + "/removable", removable);
        ASSERT_TRUE(QFile::link(root + devicePath, root + "/class/block/" + name));
    };
    // A USB disk whose own flag says 0, as external hard disks do; it must count as removable
    // because its device path runs through a USB bus.
    device("/devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdb/sdb1", "sdb1", "0");
    device("/devices/pci0000:00/ata1/host0/block/sda/sda1", "sda1", "0");
    // The opposite case: no USB in the path, but the flag is 1, which is enough by itself.
    device("/devices/platform/mmc0/block/mmcblk0/mmcblk0p1", "mmcblk0p1", "1");

    EXPECT_TRUE(PlatformDetail::isRemovableBlockDevice("/dev/sdb1", root));
    EXPECT_FALSE(PlatformDetail::isRemovableBlockDevice("/dev/sda1", root));
    EXPECT_TRUE(PlatformDetail::isRemovableBlockDevice("/dev/mmcblk0p1", root));
    // This name has no entry under class/block; an unknown device counts as fixed.
    EXPECT_FALSE(PlatformDetail::isRemovableBlockDevice("/dev/nvme0n1p1", root));
    // File systems in memory and network shares have no block device, so their source names give
    // false.
    EXPECT_FALSE(PlatformDetail::isRemovableBlockDevice("tmpfs", root));
    EXPECT_FALSE(PlatformDetail::isRemovableBlockDevice("server:/export", root));
}

TEST(RemovableVolume, SystemAndMissingPaths)
{
    EXPECT_FALSE(isRemovableVolumePath("/"));
    // A missing or empty path is not removable, while isNonLocalVolume says true for a missing
    // one.
    EXPECT_FALSE(isRemovableVolumePath("/no/such/path/anywhere"));
    EXPECT_FALSE(isRemovableVolumePath(QString()));
}

TEST(PlatformNoOps, PresentationOptionsAndScrolling)
{
    EXPECT_FALSE(isNaturalScrollDirection());
    const PresentationOptions before = currentPresentationOptions();
    // The options are only kept and read back here. They outlive the test, so the earlier value is
    // set again afterwards.
    setPresentationOptions(0x5);
    EXPECT_EQ(currentPresentationOptions(), 0x5u);
    setPresentationOptions(before);
    // There is no result to check; the call just has to return.
    disableSystemTextMenuItems();
}

} // namespace

TEST(DesktopEntryCommands, ExecLinesBecomeArgumentListsWithTheirFieldCodesExpanded)
{
    const QStringList two{"/p/a b.jpg", "/p/x;y`z`$(rm).jpg"};
    // The expected program is a full path, so "sh" is looked up on this machine as its place may
    // differ.
    const QString sh = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(sh.isEmpty());
    struct Case {
        QString exec;
        // One inner list for each program start; an empty outer list means that nothing is
        // started.
        QList<QStringList> commands;  // program first
    };
    const QString entry = "/apps/view.desktop";
    // With two files, %F gives one command holding both, and %f gives two commands that repeat the
    // "-x". %U gives URIs, so the blank becomes %20 and the backquote %60. %i becomes two
    // arguments, "--icon" and the icon's name, while %c inside "--name=%c" is filled in within its
    // argument. %d, %D, %n, %N, %v and %m vanish without leaving empty arguments.
    const Case cases[] = {
        {"sh %F", {{sh, "/p/a b.jpg", "/p/x;y`z`$(rm).jpg"}}},
        // %f runs once per file.
        {"sh -x %f", {{sh, "-x", "/p/a b.jpg"}, {sh, "-x", "/p/x;y`z`$(rm).jpg"}}},
        {"sh %U", {{sh, "file:///p/a%20b.jpg", "file:///p/x;y%60z%60$(rm).jpg"}}},
        // No file code: the files go last.
        {"sh --new-window", {{sh, "--new-window", "/p/a b.jpg", "/p/x;y`z`$(rm).jpg"}}},
        // Quotes keep blanks and shell characters as text; codes inside
        // quotes are not expanded; %i, %c, %k and %% are.
        {"\"sh\" \"a b;c\" \"%F\" %i --name=%c --entry=%k 100%% %F",
         {{sh, "a b;c", "%F", "--icon", "viewer-icon", "--name=Viewer", "--entry=" + entry, "100%", "/p/a b.jpg",
           "/p/x;y`z`$(rm).jpg"}}},
        {"sh \"say \\\"hi\\\"\" %d %D %n %N %v %m %F", {{sh, "say \"hi\"", "/p/a b.jpg", "/p/x;y`z`$(rm).jpg"}}},
        // Escapes of the value itself.
        {"sh\\sone %F", {{sh, "one", "/p/a b.jpg", "/p/x;y`z`$(rm).jpg"}}},
        // Unusable lines start nothing.
        {"sh \"unterminated %F", {}},
        {"", {}},
        {"no-such-program-lumivane %F", {}},
    };
    for (const Case& c : cases) {
        // The Exec line in the later group must not replace the one in [Desktop Entry].
        const QString text = "[Desktop Entry]\nName=Viewer\nIcon=viewer-icon\nExec=" + c.exec + "\n[Other]\nExec=sh x\n";
        const QList<PlatformDetail::Command> commands = PlatformDetail::desktopEntryCommands(text, entry, two);
        QList<QStringList> got;
        for (const PlatformDetail::Command& command : commands)
            got.append(QStringList{command.program} + command.arguments);
        EXPECT_EQ(got, c.commands) << c.exec.toStdString();
    }
    // Hidden=true marks an entry as deleted, so even a good Exec line starts nothing.
    EXPECT_TRUE(PlatformDetail::desktopEntryCommands("[Desktop Entry]\nHidden=true\nExec=sh %F\n", entry, two).isEmpty());
    // An Exec line counts only inside the [Desktop Entry] group.
    EXPECT_TRUE(PlatformDetail::desktopEntryCommands("[Other]\nExec=sh %F\n", entry, two).isEmpty());
}
