// Writing a file back in place, as the external-editor and plug-in launches
// do: the new file replaces the old one whole, and camera originals are
// never written over.
#include "FileManager.h"
#include "ImageIOWriteThreadWorker.h"
#include "ImageMediaItem.h"
#include "RecordingRenderServer.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

bool writeBack(const QString& path, int fileType)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileType, 1, QSize(16, 12));
    item->setFolder(QFileInfo(path).absolutePath());
    item->setFileName(QFileInfo(path).fileName());
    ImageSaveOptions options;
    options.colorSpace = 9999;
    ImageIOWriteThreadWorker* writer = FileManager::createImageWriter(
        path, path, options, RecordingRenderServer::greyImage(16, 12), item);
    bool done = false;
    bool written = false;
    QObject::connect(writer, &ImageIOWriteThreadWorker::result, writer,
                     [&](QString, QString, MediaItemPtr, std::shared_ptr<BFImageBuffer>, bool success) {
                         written = success;
                         done = true;
                     },
                     Qt::DirectConnection);
    FileManager::startDetached(writer);
    EXPECT_TRUE(waitFor([&done] { return done; }));
    return written;
}

} // namespace

TEST(ImageIOWriteBack, TheNewFileReplacesTheOldWholeAndCameraOriginalsAreNotWrittenOver)
{
    // As the program sets the metadata library up: the written files take
    // the item's values under the program's own namespace.
    static XMPLibInitContainer xmp;
    QTemporaryDir dir;
    struct Case
    {
        QString name;
        int fileType;
        bool written;
    };
    const Case cases[] = {
        {"shot.jpg", 3, true}, {"shot.tif", 4, true}, {"shot.psd", 9, true},
        {"IMG_1.CR2", 1, false}, {"IMG_2.NEF", 1, false}, {"IMG_3.dng", 7, false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        const QString format = c.name.endsWith(".psd") ? "psd:" : c.name.endsWith(".jpg") ? "jpg:" : "tiff:";
        QProcess convert;
        convert.start("convert", {"-size", "16x12", "xc:#c03020", format + path});
        ASSERT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0) << c.name.toStdString();
        const QByteArray before = readFile(path);
        // A second name of the same file keeps what the file held if the
        // write replaced it by a new file rather than writing into it.
        const QString link = path + ".before";
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

        EXPECT_EQ(writeBack(path, c.fileType), c.written) << c.name.toStdString();
        EXPECT_EQ(readFile(link), before) << c.name.toStdString();
        if (c.written) {
            EXPECT_NE(readFile(path), before) << c.name.toStdString();
            QProcess identify;
            identify.start("identify", {"-format", "%w %h", path + "[0]"});
            ASSERT_TRUE(identify.waitForFinished(60000)) << c.name.toStdString();
            EXPECT_EQ(identify.readAllStandardOutput().trimmed(), QByteArray("16 12")) << c.name.toStdString();
        } else {
            EXPECT_EQ(readFile(path), before) << c.name.toStdString();
        }
        QFile::remove(link);
    }
    // Nothing half-written is left beside the files.
    QStringList names = QDir(dir.path()).entryList(QDir::Files);
    names.sort();
    EXPECT_EQ(names, (QStringList{"IMG_1.CR2", "IMG_2.NEF", "IMG_3.dng", "shot.jpg", "shot.psd", "shot.tif"}));
}
