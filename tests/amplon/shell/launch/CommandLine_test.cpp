#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "CommandLine.h"

using amplon::CommandLine;

namespace {

void Touch(QString const& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

TEST(CommandLine, ModesRejectionsAndFiles)
{
    QTemporaryDir dir;
    QString const a = dir.filePath("a.jpg"), tif = dir.filePath("photo.TIF"), png = dir.filePath("photo.png");
    for (QString const& p : {a, tif, png})
        Touch(p);
    struct Case
    {
        QStringList arguments;
        bool accepted;
        bool server;
        bool ui;
        QStringList files;
        QString wrong;
    } const cases[] = {
        {{}, true, false, true, {}, {}},
        {{"-no-ui"}, true, false, false, {}, {}},
        {{a, "-server:"}, false, false, false, {a}, {}},
        {{a, "-clientpid:12a"}, false, false, true, {a}, {}},
        {{a, dir.filePath("missing.jpg")}, false, false, true, {a}, {}},
        {{"-server:abc", "-clientpid:42", "-f:" + a}, true, true, false, {a}, {}},
        // An image named with -f: is taken untested (its load names it).
        {{"-f:" + dir.filePath("missing.jpg")}, true, false, true, {dir.filePath("missing.jpg")}, {}},
        {{"-f:" + png, "-f:"}, true, false, true, {png, ""}, {}},
        {{tif}, true, false, true, {tif}, {}},
        {{png, a}, true, false, true, {a}, "photo.png\n"},
        {{png}, false, false, true, {}, "photo.png\n"},
        {{"-s:1", "-s:2", a, tif}, true, false, true, {a, tif}, {}},
        {{"-s:1", "-s:2", a}, false, false, true, {a}, {}},
        {{"-s:1", a, tif, a}, true, false, true, {a, tif, a}, {}},
        // Any other text is a path, also one that starts with "-" (below);
        // it must exist. A channel and a process only together, the process one
        // of its own (0 and below name process groups).
        {{a, "--version"}, false, false, true, {a}, {}},
        {{"-server:abc"}, false, true, false, {}, {}},
        {{"-clientpid:42"}, false, true, false, {}, {}},
        {{"-server:abc", "-clientpid:0"}, false, true, false, {}, {}},
        {{"-server:abc", "-clientpid:-7"}, false, true, false, {}, {}},
    };
    for (auto const& c : cases)
    {
        CommandLine const line = CommandLine::Parse(c.arguments);
        std::string const what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.accepted, c.accepted) << what;
        EXPECT_EQ(line.serverMode, c.server) << what;
        if (c.accepted)
        {
            EXPECT_EQ(line.uiEnabled, c.ui) << what;
            EXPECT_EQ(line.files, c.files) << what;
        }
        EXPECT_EQ(line.wrongFormat, c.wrong) << what;
    }
    for (char const* help : {"--help", "-h"})
    {
        CommandLine const line = CommandLine::Parse({help});
        EXPECT_TRUE(line.accepted && line.helpRequested) << help;
        EXPECT_FALSE(line.needsWindow()) << help;
    }
    QString const before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Touch(dir.filePath("-dash.jpg"));
    for (char const* dash : {"-dash.jpg", "./-dash.jpg"})
        EXPECT_EQ(CommandLine::Parse({dash}).files, QStringList{dash});
    QDir::setCurrent(before);
    CommandLine const server = CommandLine::Parse({"-server:abc", "-clientpid:42"});
    EXPECT_EQ(server.channelName, QStringLiteral("abc"));
    EXPECT_EQ(server.clientPid, 42);
}

// A folder gives its own JPEG files (any case) before those of its
// sub-folders, never its TIFF files; a link back into it is not followed.
TEST(CommandLine, FolderCollection)
{
    QTemporaryDir dir;
    Touch(dir.filePath("A.JPG"));
    Touch(dir.filePath("b.tif"));
    Touch(dir.filePath("sub/c.jpeg"));
    QFile::link(dir.path(), dir.filePath("sub/loop"));
    CommandLine const line = CommandLine::Parse({dir.path()});
    ASSERT_TRUE(line.accepted);
    EXPECT_EQ(line.files, (QStringList{QDir(dir.path()).absoluteFilePath("A.JPG"),
                                       QDir(dir.path()).absoluteFilePath("sub/c.jpeg")}));
}
