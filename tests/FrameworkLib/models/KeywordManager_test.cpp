/*
 * Runs the keyword manager in a temporary home and folder, covering keyword sets and their JSON
 * file, undo, keywords on images, recents, completion and the log. The manager shares a
 * process-wide store of paths whose notices arrive as posted events, so tests call deliver()
 * before checking what depends on them. start() builds the manager, which reads its file, and
 * destroying it writes the file; a second run is imitated by resetting the manager and starting
 * again. Undo tests connect undoableChanged to Undoer::commit, so undoCount tells how many steps
 * an action made.
 */
#include "BrowserTestItems.h"
#include "KeywordManager.h"
#include "KeywordTestPaths.h"
#include "KeywordSetModel.h"
#include "KeywordSetProxyModel.h"
#include "MediaItemPropertyID.h"
#include "SimpleMediaItemsModel.h"
#include "SharedSettings.h"
#include "SortedListItemModel.h"
#include "TemporaryHome.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A participant of another kind (the items' ratings, say) that records steps.
struct OtherUndoable : Undoable
{
    // The fragment carries no data; it only gives the Undoer something to clone. clone() has to
    // return this same type, or a copied step would lose it.
    struct Fragment : UndoStateFragmentData
    {
        UndoStateFragmentData* clone() const override { return new Fragment(*this); }
    };
    OtherUndoable()
        : Undoable(new Fragment)
    {
    }
    // There is nothing to restore, since these steps serve only to stand before and after the
    // manager's own.
    void applyUndoState() override {}
};

class KeywordManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // m_home already exists when SetUp runs, so the settings path is updated with the
        // temporary home in place. Resetting the store keeps keywords of an earlier test out of
        // this one.
        SharedSettings::updateFilePath();
        VirtualPathsPoolPrivate::reset();
        ASSERT_TRUE(m_folder.isValid());
    }

    void TearDown() override
    {
        // The manager goes first because it still writes its sets file while it is destroyed, and
        // it must not find the store already reset.
        m_manager.reset();
        VirtualPathsPoolPrivate::reset();
    }

    KeywordManager& start(MediaItemsModel* items = nullptr)
    {
        // The assignment builds the new manager before it destroys the old one. Tests that start
        // twice therefore reset m_manager first, so that the old one has written its files before
        // the new one reads them. The returned reference is valid only until m_manager is reset.
        m_manager = std::make_unique<KeywordManager>(m_folder.path(), items);
        deliver();
        return *m_manager;
    }

    // The store's posted events reach the manager's pool.
    static void deliver()
    {
        // Several rounds are run so that events posted while handling earlier ones are handled
        // too.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QString file() const { return m_folder.filePath(QStringLiteral("KeywordManager.json")); }

    // Call this before start(), as the manager reads the file when it is built.
    void writeSetsFile(const QByteArray& content)
    {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    TemporaryHome m_home;
    QTemporaryDir m_folder;
    // Declared after m_folder, so the manager is gone before the folder it writes to is removed.
    std::unique_ptr<KeywordManager> m_manager;
};

} // namespace

TEST_F(KeywordManagerTest, KeywordSetsComeBackFromTheirFileAndAreWrittenAtShutDown)
{
    // A keyword is an array of its levels, so ["Animals","Dogs"] is Dogs below Animals. The last
    // entry repeats the name Travel without keywords, and must not wipe out the Rome of the first.
    writeSetsFile(R"({"sets":[{"keywords":[["Animals","Dogs"],["Places"]],"name":"Default"},)"
                  R"({"keywords":[["Rome"]],"name":"Travel"},{"name":"Travel"}]})");
    KeywordManager& manager = start();
    EXPECT_EQ(manager.keywordSetNames(), QSet<QString>({ "Default", "Travel" }));
    EXPECT_EQ(manager.keywordsOfSet(QStringLiteral("Travel")), VirtualPathSet({ kw({ "Rome" }) }));
    // The file never lists Animals alone; it exists as the parent of Dogs.
    EXPECT_TRUE(manager.containsKeyword(kw({ "Animals" })));
    EXPECT_EQ(manager.keywordSetProxyModel()->sortedSetNames(), QStringList({ "Default", "Travel" }));
    const QModelIndex travel = manager.keywordSetModel()->setIndex(QStringLiteral("Travel"));
    EXPECT_EQ(manager.keywordSetModel()->rowCount(travel), 1);

    // The restored sets count as a change: the file is written once more at shut-down.
    m_manager.reset();
    VirtualPathsPoolPrivate::reset();
    const QByteArray written = contentOf(file());
    // The expected text fixes the writer's compact spacing and its key order, with "keywords"
    // before "name".
    EXPECT_TRUE(written.contains(R"({"keywords":[["Rome"]],"name":"Travel"})")) << written.toStdString();
    EXPECT_TRUE(written.contains(R"(["Animals","Dogs"])")) << written.toStdString();
}

TEST_F(KeywordManagerTest, ADamagedSetsFileIsKeptAsideAndReported)
{
    // The text breaks off inside a string, so it cannot be parsed. The manager then starts without
    // sets and keeps the old bytes under a ".damaged-" name.
    writeSetsFile(R"({"sets":[{"keywords":[["Anim)");
    KeywordManager& manager = start();
    EXPECT_TRUE(manager.keywordSetNames().isEmpty());
    const QStringList aside = QDir(m_folder.path()).entryList({ "KeywordManager.json.damaged-*" });
    ASSERT_EQ(aside.size(), 1);
    // The new set gives the save at shut-down something to write. That save must go to the normal
    // file and leave the copy set aside as it was, byte for byte.
    manager.addKeywordSet(QStringLiteral("New"));
    deliver();
    m_manager.reset();
    EXPECT_EQ(contentOf(m_folder.filePath(aside.first())), QByteArray(R"({"sets":[{"keywords":[["Anim)"));
    EXPECT_EQ(contentOf(file()), QByteArray(R"({"sets":[{"keywords":[],"name":"New"}]})"));
}

// Set changes are steps: undo puts the sets back as they were before, redo
// as they were after.
TEST_F(KeywordManagerTest, KeywordSetChangesAreUndoneAndRedone)
{
    KeywordManager& manager = start();
    Undoer undoer;
    undoer.registerUndoable(&manager);
    QObject::connect(&manager, &KeywordManager::undoableChanged, &undoer, &Undoer::commit);

    manager.addKeywordSet(QStringLiteral("Travel"));
    manager.addKeywordsToSet({ kw({ "Rome" }), kw({ "Paris" }) }, QStringLiteral("Travel"));
    manager.renameKeywordSet(QStringLiteral("Travel"), QStringLiteral("Trips"));
    manager.renameKeywordSet(QStringLiteral("Trips"), QString()); // refused: no step
    manager.deleteKeywordSet(QStringLiteral("Nothing"));             // refused: no step
    deliver();
    // Five calls make three steps: adding the set, adding both keywords at once, and the rename.
    EXPECT_EQ(undoer.undoCount(), 3);
    EXPECT_EQ(manager.keywordSetNames(), QSet<QString>({ "Trips" }));

    // The first undo takes back only the rename. The message names the set as it was called
    // before, and the two keywords come back with the old name.
    ASSERT_TRUE(undoer.undo());
    deliver();
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("Rename preset Travel"));
    EXPECT_TRUE(manager.containsKeywordSet(QStringLiteral("Travel")));
    EXPECT_FALSE(manager.containsKeywordSet(QStringLiteral("Trips")));
    EXPECT_EQ(manager.keywordsOfSet(QStringLiteral("Travel")).size(), 2);

    ASSERT_TRUE(undoer.undo());
    ASSERT_TRUE(undoer.undo());
    deliver();
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("Add preset Travel"));
    EXPECT_FALSE(manager.containsKeywordSet(QStringLiteral("Travel")));
    EXPECT_TRUE(manager.keywordSetModel()->setNames().isEmpty());

    // Two redos bring back the set and its keywords but not the rename, so the set is called
    // Travel again.
    ASSERT_TRUE(undoer.redo());
    ASSERT_TRUE(undoer.redo());
    deliver();
    EXPECT_EQ(manager.keywordsOfSet(QStringLiteral("Travel")), VirtualPathSet({ kw({ "Rome" }), kw({ "Paris" }) }));
    EXPECT_EQ(manager.keywordSetModel()->rowCount(manager.keywordSetModel()->setIndex(QStringLiteral("Travel"))), 2);
}

// An imported set is a step of its own, so undoing a later step of another
// participant keeps it.
TEST_F(KeywordManagerTest, ImportedSetsSurviveUndoOfOtherSteps)
{
    KeywordManager& manager = start();
    OtherUndoable ratings;
    Undoer undoer;
    undoer.registerUndoable(&ratings);
    undoer.registerUndoable(&manager);
    QObject::connect(&manager, &KeywordManager::undoableChanged, &undoer, &Undoer::commit);

    // The steps are, in order: ratings, Imported, Outline, ratings. The first undo takes back only
    // the last of them, so both imported sets must still be there.
    undoer.commit(ratings.id());
    QString error;
    EXPECT_EQ(manager.importKeywordSetJson(R"({"name":"Imported","keywords":[["a","b"]]})", &error),
              QStringLiteral("Imported"));
    EXPECT_TRUE(manager.importKeywordSetText(QStringLiteral("Outline"), { "x", "\ty" }, &error));
    undoer.commit(ratings.id());

    ASSERT_TRUE(undoer.undo());
    deliver();
    // An import also puts the parents into the set: ["a","b"] gives "a" as well as "a, b". In the
    // text form a leading tab places "y" below the "x" before it.
    EXPECT_EQ(manager.keywordsOfSet(QStringLiteral("Imported")), VirtualPathSet({ kw({ "a" }), kw({ "a", "b" }) }));
    EXPECT_EQ(manager.keywordsOfSet(QStringLiteral("Outline")), VirtualPathSet({ kw({ "x" }), kw({ "x", "y" }) }));
    // One more undo removes the whole Outline set, which shows that creating an imported set and
    // filling it are a single step.
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("Add keywords to preset Outline"));
    EXPECT_FALSE(manager.containsKeywordSet(QStringLiteral("Outline")));
    EXPECT_TRUE(manager.containsKeywordSet(QStringLiteral("Imported")));

    // A refused import changes nothing and says why.
    const int steps = undoer.undoCount();
    // The tab inside the level "a\tb" is the control character complained about. An empty return
    // value marks the refusal, and the reason comes back through error.
    EXPECT_TRUE(manager.importKeywordSetJson(R"({"name":"Bad","keywords":[["a\tb"]]})", &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("control character"))) << error.toStdString();
    EXPECT_FALSE(manager.containsKeywordSet(QStringLiteral("Bad")));
    EXPECT_EQ(undoer.undoCount(), steps);
}

// Another language: the default set's name in German.
class GermanDefaultSet : public QTranslator
{
public:
    // No translation file is loaded, so the base class would report true. Overriding it keeps Qt
    // from treating this translator as one without content.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string tells Qt that there is no translation here, so other texts fall back to
        // the next translator or to the source text.
        return qstrcmp(context, "KeywordManager") == 0 && qstrcmp(source, "Default") == 0 ? QStringLiteral("Standard")
                                                                                            : QString();
    }
};

TEST_F(KeywordManagerTest, TheDefaultSetIsTheSameSetInEveryLanguage)
{
    KeywordManager& manager = start();
    manager.createKeywords({ kw({ "Dogs" }) });
    GermanDefaultSet german;
    QCoreApplication::installTranslator(&german);
    // "Default" translates to "Standard" at this moment, yet Cats must join Dogs in the existing
    // set. The set is therefore found by its untranslated name, and no second one appears.
    manager.createKeywords({ kw({ "Cats" }) });
    QCoreApplication::removeTranslator(&german);
    deliverQueuedEvents();
    EXPECT_EQ(manager.keywordSetNames(), QSet<QString>({ "Default" }));
    EXPECT_EQ(manager.keywordsOfSet(QStringLiteral("Default")), VirtualPathSet({ kw({ "Dogs" }), kw({ "Cats" }) }));
    // The tree shows the set under the running language's name.
    const QModelIndex set = manager.keywordSetModel()->setIndex(QStringLiteral("Default"));
    QCoreApplication::installTranslator(&german);
    // The display text is translated when it is read, while EditRole keeps the stored name that
    // lookups such as setIndex use.
    EXPECT_EQ(set.data(Qt::DisplayRole).toString(), QStringLiteral("Standard"));
    EXPECT_EQ(set.data(Qt::EditRole).toString(), QStringLiteral("Default"));
    QCoreApplication::removeTranslator(&german);
}

TEST_F(KeywordManagerTest, CreatedKeywordsGoIntoTheDefaultSetAsOneStep)
{
    KeywordManager& manager = start();
    Undoer undoer;
    undoer.registerUndoable(&manager);
    QObject::connect(&manager, &KeywordManager::undoableChanged, &undoer, &Undoer::commit);
    // No set is named, so the keyword goes into Default, which is created on the way. Creating the
    // set and adding the keyword count as one step.
    manager.createKeywords({ kw({ "Animals", "Dogs" }) });
    EXPECT_EQ(undoer.undoCount(), 1);
    EXPECT_TRUE(manager.containsKeywordSet(QStringLiteral("Default")));
    EXPECT_TRUE(manager.containsKeyword(kw({ "Animals" })));
    manager.createKeywords({ kw({ "Animals", "Dogs" }) }); // held already: no step
    EXPECT_EQ(undoer.undoCount(), 1);
    // Although nothing has been undone, the last element of the redo stack holds the state after
    // the newest step. The cast relies on the fragment stored under the manager's id being of the
    // manager's own type.
    const auto* after = static_cast<const KeywordManager::KeywordsUndoStateFragmentData*>(
        undoer.redoStack().last().fragments.value(manager.id()).constData());
    EXPECT_EQ(after->info, QStringLiteral("Add keywords"));
    EXPECT_EQ(after->added, VirtualPathSet({ kw({ "Animals", "Dogs" }) }));
    EXPECT_EQ(after->debugText(), QStringLiteral("Info:Add keywords   [ Added: ; Deleted: ; Moved: ; Presets:  ]"));

    // Completion follows the store a second after the first addition.
    deliver();
    // Calling the slot directly saves waiting for the timer. The call goes by name: if the slot
    // were renamed, invokeMethod would only return false and the completion list would stay as it
    // was.
    QMetaObject::invokeMethod(&manager, "queueAutocompleteCommit");
    EXPECT_GE(manager.autocompleteModel()->indexOfItem(QStringLiteral("Animals > Dogs")), 0);
}

TEST_F(KeywordManagerTest, KeywordsOnImagesAreStoredInOneCallAndBecomeRecent)
{
    SimpleMediaItemsModel items;
    // The model is emptied first, so that rows 0 to 2 are exactly the three images added below.
    while (items.rowCount() > 0)
        items.removeMediaItemAt(items.index(0, 0));
    MediaList images;
    for (const char* path : { "/k/0.jpg", "/k/1.jpg", "/k/2.jpg" }) {
        images << browserItem(QString::fromUtf8(path));
        items.appendMediaItem(images.last());
    }
    // Image 1 gets Rome before the step counter is connected, so this change is not counted.
    images.at(1)->setProperty(MPR_Keywords, QVariant::fromValue(KeywordPaths({ kw({ "Rome" }) })));
    const auto keywordsOf = [&](int row) { return images.at(row)->virtualPaths().keywords(); };
    int steps = 0;
    QObject::connect(&items, &MediaItemsModel::undoableChanged, [&] { ++steps; });
    // The manager's parent is the item model, so the test gives it up before the model goes.
    KeywordManager& manager = start(&items);
    QSignalSpy recents(&manager, &KeywordManager::recentsChanged);

    // Only image 0 lacks Rome, and the whole call is stored as one step.
    manager.addKeywordsToImages({ kw({ "Rome" }) }, { items.index(0, 0), items.index(1, 0) });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(keywordsOf(0), KeywordPaths({ kw({ "Rome" }) }));
    EXPECT_EQ(recents.count(), 1);
    // Every image has it already: nothing is stored, the keyword is still recent.
    manager.addKeywordsToImages({ kw({ "Rome" }) }, { items.index(0, 0), items.index(1, 0) });
    EXPECT_EQ(steps, 1);
    // The model made its first item current and selected; with nothing selected:
    items.selectionModel()->clear();
    // With nothing selected no image changes, but Paris still goes to the front of the recents.
    manager.addKeywordToSelectedImages(kw({ "Paris" }));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(manager.recents(), QList<VirtualPath>({ kw({ "Paris" }), kw({ "Rome" }) }));

    items.selectionModel()->select(items.index(2, 0), QItemSelectionModel::Select);
    manager.addKeywordToSelectedImages(kw({ "Paris" }));
    EXPECT_EQ(keywordsOf(2), KeywordPaths({ kw({ "Paris" }) }));
    // The third image does not have Rome and keeps its Paris. The removal from the other two is
    // one step, the third after the two additions that stored something.
    manager.removeKeywordFromImages(kw({ "Rome" }), { items.index(0, 0), items.index(1, 0), items.index(2, 0) });
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(keywordsOf(0).isEmpty());
    EXPECT_TRUE(keywordsOf(1).isEmpty());
    EXPECT_EQ(keywordsOf(2), KeywordPaths({ kw({ "Paris" }) }));
    // An empty list of images is accepted and stores nothing.
    manager.removeKeywordsFromImages({ kw({ "Rome" }) }, {});
    EXPECT_EQ(steps, 3);
    // TearDown would be too late: items is a local and deletes its children when the test body
    // ends, after which m_manager would delete the manager a second time.
    m_manager.reset();
}

TEST_F(KeywordManagerTest, RecentsKeepTheNewestTenAndFollowMoves)
{
    KeywordManager& manager = start();
    QSignalSpy changed(&manager, &KeywordManager::recentsChanged);
    // Keywords given together enter in sorted order and not in the order of the call.
    manager.updateRecents({ kw({ "c" }), kw({ "a" }), kw({ "b" }) });
    EXPECT_EQ(manager.recents(), QList<VirtualPath>({ kw({ "a" }), kw({ "b" }), kw({ "c" }) }));
    manager.updateRecents({ kw({ "a" }) });
    EXPECT_EQ(changed.count(), 1); // already first: nothing changed
    // "B" replaces "b", so recents are compared without regard to case. The newer spelling is kept
    // and moves to the front.
    manager.updateRecents({ kw({ "B" }) });
    EXPECT_EQ(manager.recents(), QList<VirtualPath>({ kw({ "B" }), kw({ "a" }), kw({ "c" }) }));
    // Three recents and eight new ones make eleven, so the oldest, "c", falls off and "a" becomes
    // the last. Adding "k8" then pushes out "a" as well.
    for (int i = 0; i < 8; ++i)
        manager.updateRecents({ kw({ QStringLiteral("k%1").arg(i) }) });
    EXPECT_EQ(manager.recents().size(), 10);
    EXPECT_EQ(manager.recents().last(), kw({ "a" }));
    manager.updateRecents({ kw({ "k8" }) });
    EXPECT_EQ(manager.recents().size(), 10);
    EXPECT_FALSE(manager.recents().contains(kw({ "a" })));

    manager.updateRecents({ kw({ "p", "q" }), kw({ "p", "r" }) });
    changed.clear();
    // Moving "p" to "x" rewrites the start of both recents below it, keeps their places and sends
    // one signal for the two.
    manager.moveKeyword(kw({ "p" }), kw({ "x" })); // not in the store: only the recents move
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.recents().mid(0, 2), QList<VirtualPath>({ kw({ "x", "q" }), kw({ "x", "r" }) }));
}

TEST_F(KeywordManagerTest, RecentsLastAcrossRuns)
{
    // Neither keyword is put into the store. The second has a level that contains the " > " used
    // between levels in completion entries, so the saved form must keep levels apart in another
    // way.
    start().updateRecents({ kw({ "Gone" }), kw({ "People > family", "x" }) });
    m_manager.reset();
    VirtualPathsPoolPrivate::reset();
    KeywordManager& again = start();
    // A recent no longer in the store comes back; a level holding " > " survives.
    EXPECT_EQ(again.recents(), QList<VirtualPath>({ kw({ "Gone" }), kw({ "People > family", "x" }) }));
}

TEST_F(KeywordManagerTest, TheLogIsWrittenOnlyWhileLoggingIsOn)
{
    start();
    m_manager.reset();
    const QString log = m_folder.filePath(QStringLiteral("KeywordManager.log"));
    EXPECT_FALSE(QFile::exists(log));
    {
        // The inner block ends the settings object before the next manager starts, so the value is
        // in place when the manager is built. It has to be read early, as the start-up line is
        // itself logged.
        SharedSettings settings;
        settings.setValue(QStringLiteral("KeywordManager/logging"), true);
    }
    start();
    m_manager.reset();
    const QList<QByteArray> lines = contentOf(log).split('\n');
    // At least three pieces are expected, enough for the start-up, the missing sets file and the
    // shut-down.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.first().endsWith("] KeywordManager::KeywordManager: startup")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().startsWith("[20"));
    EXPECT_TRUE(contentOf(log).contains("KeywordManager::restoreSets: file not found"));
    EXPECT_TRUE(contentOf(log).contains("KeywordManager::~KeywordManager: shutdown"));
}

TEST_F(KeywordManagerTest, ACompleterOffersEntriesContainingTheTextAndClearsTheEdit)
{
    KeywordManager& manager = start();
    manager.createKeywords({ kw({ "Animals", "Dogs" }), kw({ "Places" }) });
    deliver();
    QMetaObject::invokeMethod(&manager, "queueAutocompleteCommit");
    QLineEdit edit;
    manager.setupCompleter(&edit);
    QCompleter* completer = edit.completer();
    ASSERT_TRUE(completer);
    EXPECT_EQ(completer->popup()->objectName(), QStringLiteral("keywordAutocompletePopup"));
    // "dog" is found in the middle of an entry and in another case. Of the three entries, Animals,
    // Animals > Dogs and Places, only one contains it.
    completer->setCompletionPrefix(QStringLiteral("dog"));
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("Animals > Dogs"));
    edit.setText(QStringLiteral("dog"));
    // The signal is emitted by hand in place of a user's choice. The edit is checked only after
    // events have run, so clearing it may be queued.
    emit completer->activated(QStringLiteral("Animals > Dogs"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.text().isEmpty());
}

// A keyword deleted from the catalog (by anyone) leaves the recents and the
// completion list together with the keywords below it, and a delete this
// manager did not ask for records no step.
TEST_F(KeywordManagerTest, DeletedKeywordsLeaveRecentsAndCompletionWithTheirDescendants)
{
    KeywordManager& manager = start();
    Undoer undoer;
    undoer.registerUndoable(&manager);
    QObject::connect(&manager, &KeywordManager::undoableChanged, &undoer, &Undoer::commit);
    manager.createKeywords({ kw({ "a", "b" }), kw({ "c" }) });
    deliver();
    QMetaObject::invokeMethod(&manager, "queueAutocompleteCommit");
    manager.updateRecents({ kw({ "a", "b" }), kw({ "c" }) });
    // The three entries are "a", "a > b" and "c", as the parent of a created keyword is offered
    // too.
    ASSERT_EQ(manager.autocompleteModel()->rowCount(), 3);
    const int steps = undoer.undoCount();

    // A new id makes the delete come from a client other than the manager, which must follow the
    // change without recording a step. Only "a" is named, yet "a > b" has to go as well.
    ASSERT_TRUE(VirtualPathsPoolPrivate::deleteVirtualPath(kw({ "a" }), QUuid::createUuid()));
    deliver();
    EXPECT_EQ(manager.recents(), QList<VirtualPath>({ kw({ "c" }) }));
    EXPECT_EQ(manager.autocompleteModel()->indexOfItem(QStringLiteral("a")), -1);
    EXPECT_EQ(manager.autocompleteModel()->indexOfItem(QStringLiteral("a > b")), -1);
    EXPECT_GE(manager.autocompleteModel()->indexOfItem(QStringLiteral("c")), 0);
    EXPECT_EQ(undoer.undoCount(), steps);

    // A move by another client rebases the completion entries below the keyword.
    manager.createKeywords({ kw({ "p", "q" }) });
    deliver();
    QMetaObject::invokeMethod(&manager, "queueAutocompleteCommit");
    // The id is again a foreign one. The old entry "p > q" must disappear, and both "x" and "x >
    // q" must be offered in its place.
    ASSERT_TRUE(VirtualPathsPoolPrivate::moveVirtualPath(kw({ "p" }), kw({ "x" }), QUuid::createUuid()));
    deliver();
    QMetaObject::invokeMethod(&manager, "queueAutocompleteCommit");
    EXPECT_EQ(manager.autocompleteModel()->indexOfItem(QStringLiteral("p > q")), -1);
    EXPECT_GE(manager.autocompleteModel()->indexOfItem(QStringLiteral("x > q")), 0);
    EXPECT_GE(manager.autocompleteModel()->indexOfItem(QStringLiteral("x")), 0);
}
