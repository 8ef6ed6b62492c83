/*
 * Builds factory data folders in a temporary directory and checks the exact line that lineFor
 * returns for each state: complete, presets missing, presets and textures missing, and folder
 * absent.
 */
#include "FactoryDataReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One line for the whole of the factory data, whatever is missing.
TEST(FactoryDataReport, SaysWhereTheDataIsOrWhatOfItIsMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString whole = root.filePath("whole");
    const QString noPresets = root.filePath("no-presets");
    const QString empty = root.filePath("empty");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. Zero bytes are enough for a part to count as present.
    for (const QString& file : {whole + "/Lumivane/Basic__Brighten.r1o", whole + "/Textures/dust6.r1o",
                                noPresets + "/Textures/dust6.r1o"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    }
    // An empty presets folder is no presets.
    ASSERT_TRUE(QDir().mkpath(noPresets + "/Lumivane"));
    // This folder exists but holds nothing, which must read differently from `gone`, a path that
    // is never created.
    ASSERT_TRUE(QDir().mkpath(empty));
    const struct
    {
        QString folder;
        QString line;
    } cases[] = {
        {whole, "Factory data: " + whole},
        {noPresets, "Factory data: " + noPresets + " lacks the factory presets (Lumivane/); the panels offer none of them"},
        {empty, "Factory data: " + empty
                    + " lacks the factory presets (Lumivane/) and the factory textures (Textures/); the panels offer "
                      "none of them"},
        {root.filePath("gone"),
         "Factory data: " + root.filePath("gone") + " does not exist; the panels offer no factory presets or textures"},
    };
    for (const auto& c : cases) {
        // Names the folder in a failure message, since the cases share one loop.
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(FactoryDataReport::lineFor(c.folder), c.line);
    }
}

} // namespace
