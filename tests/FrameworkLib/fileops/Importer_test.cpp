// The importer of runs without a catalog, on files made by ImageMagick and
// exiftool: what becomes an item, with which metadata, and what is passed over.

#include "ExternalTools.h"
#include "ImageMediaItem.h"
#include "Importer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
            GTEST_SKIP() << "convert and exiftool are needed";
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    void put(const QString& name, const QByteArray& bytes = QByteArray())
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

TEST_F(ImporterTest, AnItemKnowsItsFileOrientationAndMetadata)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "60x40", "gradient:red-blue", path("portrait.JPG")}));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(path("portrait.JPG"), {"-Orientation#=6", "-Make=Canon", "-Rating=4"}));

    const auto item = Importer::itemForFile(QFileInfo(path("portrait.JPG")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->filePath(), QFileInfo(path("portrait.JPG")).absoluteFilePath());
    EXPECT_EQ(item->mediaFile().path().toString(), item->filePath());
    EXPECT_EQ(item->orientation(), 6);
    // As it is shown: turned a quarter.
    EXPECT_EQ(item->imageSize(), QSize(40, 60));
    EXPECT_EQ(item->metadata().cameraMake, QStringLiteral("Canon"));
    EXPECT_EQ(item->starRating(), 4);
    EXPECT_EQ(item->mediaFileValidity(), 0);
    // Read whole: a model lets it be selected (an unfilled item cannot be).
    EXPECT_TRUE(item->isFilled());
}

TEST_F(ImporterTest, AFolderWalkPassesOverWhatIsNoImageButNotSidecarsOrHiddenFiles)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "8x8", "xc:gray", path("a.jpg")}));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "8x8", "xc:gray", path("sub/c.tif")}));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "8x8", "xc:gray", path("d.webp")}));
    put("b.txt", "notes");
    put("a.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    put(".hidden.png");

    Importer importer;
    ImportReport report;
    importer.addPath(dir.path(), &report);
    EXPECT_FALSE(report.problems);
    QStringList passed = report.passedOver;
    passed.sort();
    EXPECT_EQ(passed, (QStringList{path("b.txt"), path("d.webp")}));
    QStringList items;
    for (const MediaItemPtr& item : importer.items())
        items.append(item->filePath().toString());
    items.sort();
    EXPECT_EQ(items, (QStringList{path("a.jpg"), path("sub/c.tif")}));
}

} // namespace
