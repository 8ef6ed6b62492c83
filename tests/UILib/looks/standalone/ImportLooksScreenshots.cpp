// Pictures of the look import dialogs, for a person to look at: written to
// $CARD_COPY_SHOTS (default: the temporary folder).
#include "ImportLUTs.h"
#include "LookImportForm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes two small LUT files and one empty one into a temporary folder, hands their paths to the
// import dialog and saves a picture of it once loading has ended. The checks cover only the
// window, the end of loading and the saving; the look itself is left to the viewer.
TEST(ImportLooksScreenshots, LutTable)
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"Kodachrome 64.cube", "Teal and Orange.cube", "broken.cube"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // broken.cube is created but gets no bytes, so the dialog also has a file without a table
        // to show.
        if (QByteArray(name) != "broken.cube") {
            file.write("TITLE \"Look\"\n# COLOR_SPACE AdobeRGB\nLUT_3D_SIZE 2\n");
            // Eight lines fill the 2 x 2 x 2 table with red changing fastest: i = 3 gives 1 1 0
            // and i = 4 gives 0 0 1, which leaves colours as they are.
            for (int i = 0; i < 8; ++i)
                file.write(QByteArray::number(i & 1) + " " + QByteArray::number((i >> 1) & 1) + " "
                           + QByteArray::number(i >> 2) + "\n");
        }
        files << path;
    }
    ImportLUTs dialog({QStringLiteral("Film"), QStringLiteral("Cinema")}, files);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isLoading(); }, 10000));
    QTest::qWait(50);
    QString folder = qEnvironmentVariable("CARD_COPY_SHOTS");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/import-luts.png")));
}

} // namespace
