// Two folders of real image files compared name by name: the report's lines
// for pairs, lone files, unreadable and mismatched pairs, and the difference
// pictures; and the folder choice that needs exactly two folders.
#include <gtest/gtest.h>

#include "FolderImageComparison.h"
#include "LvMessageBox.h"
#include "UiTestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

namespace {

// The first test builds two folders of files in a temporary directory, compares them and checks
// both the report and the pictures left on disk; the second answers the folder dialog and the
// message box by handlers installed before the call. This helper paints red rising to the right
// and green rising downwards over a constant blue. The integer division keeps both below 255: at
// width 64 the last column gets 63 * 255 / 64 = 251.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// True only if every byte was taken; a failed write gives -1 and fails the comparison too. The
// file is closed when the QFile goes out of scope, so it is complete for the reader that follows.
bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(FolderImageComparison, EachNameGetsItsLineAndPairsTheirDifferencePicture)
{
    QTemporaryDir root;
    const QString one = root.filePath("one");
    const QString two = root.filePath("two");
    // Both folders hold a subfolder from the start, and neither may appear as a line of the
    // report.
    QDir().mkpath(one + "/ImageDiff");
    QDir().mkpath(two + "/sub");
    ASSERT_TRUE(gradient(64, 48).save(one + "/same.jpg"));
    // Copied, not saved a second time, so both files have the same bytes and the similarity must
    // be exactly 100.00.
    ASSERT_TRUE(QFile::copy(one + "/same.jpg", two + "/same.jpg"));
    ASSERT_TRUE(gradient(64, 48).save(one + "/sizes.png"));
    ASSERT_TRUE(gradient(60, 48).save(two + "/sizes.png"));
    ASSERT_TRUE(writeText(one + "/notes.txt", "plain text"));
    ASSERT_TRUE(writeText(two + "/notes.txt", "plain text"));
    ASSERT_TRUE(writeText(one + "/broken.jpg", "not a jpeg at all"));
    ASSERT_TRUE(writeText(two + "/broken.jpg", "not a jpeg either"));
    ASSERT_TRUE(gradient(8, 8).save(one + "/only1.jpg"));
    ASSERT_TRUE(gradient(8, 8).save(two + "/only2.jpg"));
    ASSERT_TRUE(gradient(8, 8).save(two + "/.hidden.jpg"));

    const QString report = FolderImageComparison::report(one, two);
    QStringList lines = report.split('\n', Qt::SkipEmptyParts);
    // The header and six names: four pairs and one lone file on each side. The hidden file and the
    // subfolders add no line.
    ASSERT_EQ(lines.size(), 7) << report.toStdString();
    EXPECT_EQ(lines.takeFirst(), "FileName,inFolder1,inFolder2,Similarity ");
    // Folder two's lone files come last.
    EXPECT_EQ(lines.takeLast(), "only2.jpg , 0 , 1 , 0 ");
    // Sorted so that the check does not depend on the order in which the names of folder one come.
    lines.sort();
    EXPECT_EQ(lines, QStringList({"broken.jpg , 1 , 1 , FailRead ", "notes.txt , 1 , 1 , NoReader ",
                                  "only1.jpg , 1 , 0 , 0 ", "same.jpg , 1 , 1 , 100.00 ", "sizes.png , 1 , 1 , -1 "}));
    EXPECT_TRUE(QFile::exists(one + "/ImageDiff/Diff_same.jpg"));
    EXPECT_TRUE(QImage(one + "/ImageDiff/Diff_same.jpg").size() == QSize(64, 48));
    // Pictures of different sizes get -1 in the report and no difference picture.
    EXPECT_FALSE(QFile::exists(one + "/ImageDiff/Diff_sizes.png"));
}

TEST(FolderImageComparison, ACancelledChoiceOnlySaysTwoFoldersAreNeeded)
{
    QStringList told;
    // Both answers must be in place before the call, which would otherwise wait for a user.
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        told << box.text();
        box.done(QMessageBox::Ok);
    });
    UiTestApplication::answerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    FolderImageComparison::chooseAndCompare(nullptr);
    EXPECT_EQ(told, QStringList{"Select exactly two directories"});
    // The answerer refers to a local list, so it has to be removed before the test returns.
    LvMessageBox::setAnswerer({});
}

} // namespace
