// A keyword deleted over a real catalog in a temporary home and the delete
// undone: the keyword comes back, the images that held it do not, and the
// user is told so. Its own program, since the media items pool of a process
// is made once.
#include "DBManager.h"
#include "KeywordManager.h"
#include "TemporaryHome.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

VirtualPath keyword(const char* name)
{
    return VirtualPath(VirtualPath::KeywordScheme, QStringList { QString::fromUtf8(name) });
}

bool held(const VirtualPath& path)
{
    return VirtualPathsPoolPrivate::contains(path, VirtualPathsPoolPrivate::allPathsPresetId());
}

} // namespace

TEST(KeywordDeleteOverTheCatalog, UndoingItSaysTheImagesDoNotGetTheKeywordBack)
{
    TemporaryHome home;
    QTemporaryDir folder;
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    {
        KeywordManager manager(folder.path(), nullptr);
        Undoer undoer;
        undoer.registerUndoable(&manager);
        QObject::connect(&manager, &KeywordManager::undoableChanged, &undoer, &Undoer::commit);
        QStringList failures;
        QObject::connect(&manager, &KeywordManager::keywordOperationFailed,
                         [&](const QString& message) { failures << message; });
        manager.createKeywords({ keyword("trees") });
        ASSERT_TRUE(waitFor([] { return held(keyword("trees")); }));
        const int steps = undoer.undoCount();

        manager.deleteKeyword(keyword("trees"));
        ASSERT_TRUE(waitFor([&] { return undoer.undoCount() == steps + 1; }));
        EXPECT_FALSE(held(keyword("trees")));
        EXPECT_TRUE(failures.isEmpty());

        ASSERT_TRUE(undoer.undo());
        EXPECT_TRUE(waitFor([] { return held(keyword("trees")); }));
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures.first().contains(QStringLiteral("trees"))) << failures.first().toStdString();
        EXPECT_TRUE(failures.first().contains(QStringLiteral("not on the images"))) << failures.first().toStdString();

        // Redoing deletes it again and reports nothing.
        ASSERT_TRUE(undoer.redo());
        EXPECT_TRUE(waitFor([] { return !held(keyword("trees")); }));
        EXPECT_EQ(failures.size(), 1);
    }
    DBManager::shutdown();
}
