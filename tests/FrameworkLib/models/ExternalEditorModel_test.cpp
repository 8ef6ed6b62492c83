// The external editors table: settings round trip and the installer's list.
#include "ExternalEditorModel.h"
#include "ImageSaveOptions.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. Missing parent folders
// are made first, since QFile creates the file but not its folder.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class EditorsTest : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return home.path() + "/" + relative; }
    void writeCsv(const QByteArray& text)
    {
        writeText(path("system/ExternalEditors.csv"), text);
        // A newer modification time than the last merge.
        QFile file(path("system/ExternalEditors.csv"));
        // setFileTime needs an open file. ReadWrite keeps the text just written, where WriteOnly
        // alone would empty it.
        file.open(QIODevice::ReadWrite);
        // The stamp grows with each call, so a second write lands at least one second after the
        // first (+1 s, then +2 s) even if both happen within the same moment.
        file.setFileTime(QDateTime::currentDateTime().addSecs(++stamp), QFileDevice::FileModificationTime);
    }
    // Makes a fresh model on each call, so a second call sees just what an earlier model saved, as
    // after a restart. The folder is set before load(), which does the merge. The models belong to
    // owner and live until the fixture ends.
    ExternalEditorModel* loaded()
    {
        auto* model = new ExternalEditorModel(&owner);
        model->setCsvFolder(path("system"));
        model->load();
        return model;
    }

    // Declared before owner and so destroyed after it: the models go while home still exists.
    TemporaryHome home;
    QObject owner;
    int stamp = 0;
};

TEST_F(EditorsTest, TheInstallersListIsMergedOnceItChanged)
{
    writeText(path("apps/paint"), "app");
    writeText(path("apps/draw"), "app");
    const QByteArray paint = path("apps/paint").toUtf8();
    // Five rows leave two editors. The row with three fields adds none, and a path listed twice
    // gives one editor: the second paint row does not rename the first.
    writeCsv(paint + ",Paint,4,2,1003,90,ZIP, \n"
             "/short,a,b\n" +
             path("apps/draw").toUtf8() + ",Draw, with a comma,4,2,1003,90,ZIP, \n" +
             paint + ",Paint again,3,1,1000,80,NONE, \n" +
             path("apps/draw").toUtf8() + ",Draw,7,1,1000,80,NONE, \n");
    ExternalEditorModel* model = loaded();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->name(0), "Paint");
    // An unknown file type keeps the default output settings.
    EXPECT_EQ(model->formatId(1), 4);
    EXPECT_EQ(model->jpegQuality(1), 100);
    model->removeEditor(1);
    EXPECT_EQ(model->jpegQuality(0), 90);
    EXPECT_EQ(model->tiffCompressionType(0), "ZIP");
    // The last field is kept untrimmed, with its space and the line's newline.
    EXPECT_EQ(model->argumentsFormat(0), " \n");
    // Neither this 0 nor the 300 below stands in the row; the model supplies both.
    EXPECT_EQ(model->openMode(0), 0);
    EXPECT_EQ(model->resolution(0), 300);
    ImageSaveOptions options;
    model->applyToSaveOptions(0, options);
    EXPECT_EQ(options.naming.numComponents(), 2);
    EXPECT_EQ(options.jpegQuality, 90);

    // Unchanged: not merged again, so a removed editor stays removed.
    model->removeEditor(0);
    // Without saving, the removal would exist in this model alone and the next loaded() would not
    // see it.
    model->save();
    EXPECT_EQ(loaded()->rowCount(), 0);
    // The installer wrote the file again.
    writeCsv(paint + ",Paint,4,2,1003,90,ZIP, \n");
    EXPECT_EQ(loaded()->rowCount(), 1);
}

TEST_F(EditorsTest, EditorsOfRemovedApplicationsGoAfterAMerge)
{
    writeText(path("apps/a"), "app");
    writeText(path("apps/c"), "app");
    {
        ExternalEditorModel model;
        model.setCsvFolder(path("system"));
        for (const char* name : {"a", "b", "c"}) {
            ExternalEditorDefinition e;
            e.name = name;
            // Just a and c have a file on disk; b has a path with nothing behind it.
            e.path = path(QStringLiteral("apps/") + name);
            model.addEditor(e);
        }
        model.setFavorite(2);
        model.save();
    }
    // The installer lists b, whose application is gone, and not d, the
    // user's own editor on a volume that is not there now.
    {
        ExternalEditorModel* first = loaded();
        ExternalEditorDefinition d;
        d.name = "d";
        d.path = path("unmounted/d");
        first->addEditor(d);
        first->setFavorite(2);
        first->save();
    }
    writeCsv(path("apps/b").toUtf8() + ",b,4,2,1003,90,ZIP, \n");
    ExternalEditorModel* model = loaded();
    // Left are a, c and d. Both b and d lack a file, but d is kept because the list does not name
    // it.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->name(1), "c");
    EXPECT_EQ(model->name(2), "d");
    // The favorite is a row number that follows its editor: c moves from row 2 to row 1 when b
    // goes. Removing c itself then leaves -1, no favorite.
    EXPECT_EQ(model->favorite(), 1);
    model->removeEditor(1);
    EXPECT_EQ(model->favorite(), -1);
}

TEST_F(EditorsTest, CellsNamesAndAnEmptyTable)
{
    ExternalEditorModel model;
    ExternalEditorDefinition e;
    e.name = "Twin";
    model.addEditor(e);
    // The name's own row counts too, so one holder is still unique and two are not.
    EXPECT_TRUE(model.isNameUnique("Twin"));
    model.addEditor(e);
    EXPECT_FALSE(model.isNameUnique("Twin"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The false here does not mean that the value was refused: the open mode reads 1 afterwards,
    // without a dataChanged signal.
    EXPECT_FALSE(model.setData(model.index(0, ExternalEditorModel::OpenMode), 1));
    EXPECT_EQ(model.openMode(0), 1);
    EXPECT_EQ(changed.count(), 0);
    model.setFileNamingSettingsJson(0, "not json");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::DisplayRole));
    model.save();
    EXPECT_TRUE(QSettings().childGroups().contains("external editors"));
    // The last row goes first, so that both row numbers are valid when used.
    model.removeEditor(1);
    model.removeEditor(0);
    model.save();
    EXPECT_FALSE(QSettings().childGroups().contains("external editors"));
}

} // namespace
