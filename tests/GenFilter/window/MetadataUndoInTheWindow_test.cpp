// Undo and redo of the metadata a photographer sets in the catalog program's
// real window: rating, colour label, pick flag and keywords, on one
// photograph in the editing view and on a whole folder of 47 selected in
// the grid. Each change is one step; undo puts back what the catalog (read
// from its SQLite file), the sidecar (read by exiftool) and the item held,
// redo sets it again, and neither moves the view or the selection.
#include "TestGraphicsApplication.h"

#include "CatalogWindowSession.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "MetadataPanel.h"
#include "ProductFolders.h"
#include "Scanner.h"
#include "SharedSettings.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "Undoer.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Import counts as finished when this many items are filled, and a whole-folder selection must
// reach the same size. The cases click cells 0 to 11, so the number must not fall below 12.
constexpr int kPhotographs = 47;

// What one photograph holds of the metadata under test, in each of the
// three places; unset values are empty (no stars and no flag read as 0).
struct Held
{
    QString item;
    // Empty both when the catalog has no row for the photograph and when the stored value reads 0,
    // so the two compare as the same state.
    QString catalog;
    // Also empty while no sidecar file exists or the tag is missing from it.
    QString sidecar;
    bool operator==(const Held& other) const
    {
        // One place lagging behind makes the whole record unequal; the polling below relies on
        // that to keep waiting for late writes.
        return item == other.item && catalog == other.catalog && sidecar == other.sidecar;
    }
};

std::ostream& operator<<(std::ostream& out, const Held& held)
{
    return out << "item '" << held.item.toStdString() << "', catalog '" << held.catalog.toStdString()
               << "', sidecar '" << held.sidecar.toStdString() << "'";
}

// Folds the exact text "0" into the empty string and leaves other text alone: "0" gives "", "3"
// stays "3". Without it, a rating stored as 0 in one place and absent in another would look like a
// difference.
QString unsetAsEmpty(const QString& value)
{
    return value == QLatin1String("0") ? QString() : value;
}

// The std::function members below take the fixture by reference, and for that an incomplete type
// is enough.
class MetadataUndoInTheWindow;

// One metadata change as the user makes it.
struct MetadataChange
{
    // Goes into the gtest case name through caseName, so it may hold letters, digits and
    // underscores, and no two changes in the suite may share it.
    const char* name;
    // The item's value and the catalog attribute (0: the keywords).
    int role;
    // Compared with AttribId in the catalog query. The 0 is never looked up as an id; it sends
    // itemValue and catalogValues down their keyword branches.
    int attribute;
    // The sidecar's tag, as exiftool names it.
    const char* tag;
    // The value the change gives, as all three places show it.
    const char* value;
    // The step's description.
    const char* description;
    // Makes the change on the selected photographs.
    std::function<void(MetadataUndoInTheWindow&)> make;
    // Made first, as a step of its own: what the change starts from.
    std::function<void(MetadataUndoInTheWindow&)> prepare;
};

struct UndoCase
{
    // Held by value, so a case carries its own copies of the two functions.
    MetadataChange change;
    // All 47 selected in the grid, or one open in the editing view.
    bool wholeFolder;
};

// gtest finds this by argument-dependent lookup when it reports a case's parameter; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const UndoCase& c, std::ostream* out)
{
    *out << c.change.name << (c.wholeFolder ? " on the whole folder" : " on one photograph");
}

// gtest accepts no spaces in a case name, so PrintTo's text cannot serve here. kRating with
// wholeFolder true becomes "RatingOnTheWholeFolder".
std::string caseName(const ::testing::TestParamInfo<UndoCase>& info)
{
    return std::string(info.param.change.name) + (info.param.wholeFolder ? "OnTheWholeFolder" : "OnOnePhotograph");
}

// The cases share one window, one catalog and one folder, held in the static members, so what a
// case leaves behind is where the next one starts. Each case therefore ends by undoing its change
// and waiting for that to reach the disk. A step made by prepare is not taken back.
class MetadataUndoInTheWindow : public ::testing::TestWithParam<UndoCase>
{
public:
    // Each early return leaves ready_ false, and SetUp then fails the cases one by one with a
    // message instead of letting them run on a half-built catalog.
    static void SetUpTestSuite()
    {
        // Made before the session and deleted after it, so the container is there for the
        // session's whole life.
        xmp_ = new XMPLibInitContainer;
        folder_ = TestGraphicsApplication::testHome() + QStringLiteral("/Pictures/Undo");
        // Sidecars live in a subfolder of this one, so clearing it also drops metadata left by an
        // earlier run, which would otherwise come in with the photographs.
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        for (int n = 0; n < kPhotographs; ++n) {
            // Pads the number to two digits, giving undo-00.jpg to undo-46.jpg, so that sorting by
            // name and sorting by number agree.
            const QString photo = folder_ + QStringLiteral("/undo-%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
            if (QProcess::execute("convert", { "-size", "160x120", "plasma:", photo }) != 0)
                return;
        }
        // Stored before the session starts, so that code reading the setting during start-up
        // already finds it.
        SharedSettings().setValue(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"), true);
        session_ = new CatalogWindowSession;
        window_ = session_->start("7.0.test");
        if (!window_)
            return;
        window_->resize(1400, 900);
        window_->show();
        // The import is not asked for when the window never got exposed, because the second half
        // of the condition is then skipped.
        if (!QTest::qWaitForWindowExposed(window_) || !window_->importFiles({ folder_ }))
            return;
        // The item count comes first, for up to 90 seconds, then the scanner has up to 60 more to
        // go idle. Waiting for idle keeps the cases from starting while the scanner is still at
        // work on the same photographs.
        ready_ = waitFor([] { return session_->filledItems() == kPhotographs; }, 90000)
                 && waitFor([] { return Scanner::stateText() == QLatin1String("Idle"); }, 60000);
    }

    static void TearDownTestSuite()
    {
        // Null when set-up stopped at making the photographs. A failed end() is reported without
        // returning, so the deletions below still happen.
        if (session_) {
            EXPECT_TRUE(session_->end()) << session_->endFailure().toStdString();
        }
        delete session_;
        session_ = nullptr;
        delete xmp_;
        xmp_ = nullptr;
    }

    // A fatal failure here makes gtest skip the test body, so the cases can use window_ without
    // checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(ready_) << "the folder of photographs did not come into the catalog";
        ASSERT_TRUE(window_);
    }

    static MediaItemsModel* model() { return window_->mediaItemsModel(); }
    static QItemSelectionModel* selection() { return model()->selectionModel(); }
    static LumivaneWindow* window() { return window_; }

    // Keyboard focus and shortcuts depend on the window being active, so the helpers that send
    // keys or clicks call this first.
    static void activate()
    {
        QApplication::setActiveWindow(window_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
    }

    // Opens the panel and gives it up to 5 seconds to attach. Null stands for both a missing panel
    // and one that did not attach, so callers need a single check.
    static MetadataPanel* metadataPanel()
    {
        MetadataPanel* panel = window_->metadataPanel();
        if (!panel)
            return nullptr;
        panel->setExpanded(true, false);
        return waitFor([&] { return panel->isAttached(); }, 5000) ? panel : nullptr;
    }

    // A keyword typed into the Metadata panel's keyword line.
    static void typeKeyword(const QString& keyword)
    {
        MetadataPanel* panel = metadataPanel();
        ASSERT_NE(panel, nullptr);
        // The cast gives null for a missing editor and for one that is not a line edit; the next
        // assertion covers both.
        auto* line = qobject_cast<QLineEdit*>(panel->editorFor(MediaItemsModel::KeywordsRole));
        ASSERT_NE(line, nullptr);
        // A disabled line edit would not take the typed keys, and the keyword would be lost.
        ASSERT_TRUE(waitFor([&] { return line->isEnabled(); }, 5000));
        activate();
        // The window was activated just before, because a widget in an inactive window does not
        // get the keyboard focus until its window becomes active.
        line->setFocus();
        QTest::keyClicks(line, keyword);
        // Return commits the typed text. The assertions above leave only this helper when they
        // fail, which is why the test asks HasFatalFailure after calling it.
        QTest::keyClick(line, Qt::Key_Return);
    }

    // The current photograph's keywords taken off the selected ones, from
    // the keyword line's menu.
    static void removeAllKeywords()
    {
        MetadataPanel* panel = metadataPanel();
        ASSERT_NE(panel, nullptr);
        QMenu* menu = panel->keywordMenu();
        ASSERT_NE(menu, nullptr);
        // Emitted by hand so that whatever the menu prepares on opening is done before its actions
        // are searched, without a popup that would wait for a user.
        emit menu->aboutToShow();
        QAction* remove = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("Remove All Keywords"))
                remove = action;
        ASSERT_NE(remove, nullptr);
        remove->trigger();
    }

    // The key is addressed to the window and not to the focused widget. After typeKeyword the
    // keyword line may still have the focus, and a line edit has a text undo of its own that could
    // claim Ctrl+Z.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activate();
        QTest::keyClick(window_, Qt::Key(key), modifiers);
    }

protected:
    // The view as the case wants it: one photograph open in the editing
    // view, or every photograph selected in the grid.
    void placeTheView(bool wholeFolder, int photograph)
    {
        // A one-photograph case ends in the editing view, so the case after it has to come back to
        // the grid first.
        if (window_->centralPage() != FilterWindow::GridPage)
            window_->gridAction()->trigger();
        ASSERT_TRUE(waitFor([] { return window_->centralPage() == FilterWindow::GridPage; }, 5000));
        ThumbnailGroupView* grid = window_->gridView();
        ASSERT_NE(grid, nullptr);
        // The click needs the cell's rectangle, so the cell has to exist before anything is sent
        // to it.
        ASSERT_TRUE(waitFor([&] { return grid->cellAt(photograph) != nullptr; }, 30000));
        ThumbnailGraphicsWidget* cell = grid->cellAt(photograph);
        activate();
        // Mouse events of a graphics view go to its viewport, and mapFromScene turns the cell's
        // centre from scene into viewport coordinates, taking the scroll position into account.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->mapFromScene(cell->sceneBoundingRect().center()));
        // A case before may have left the whole folder selected: a click on
        // one of several selected only makes it current.
        ASSERT_TRUE(waitFor([&] { return cell->model() && cell->model()->isCurrent(); }, 5000));
        if (selection()->selectedIndexes().size() > 1)
            press(Qt::Key_D, Qt::ControlModifier);
        // Both branches start from exactly one selected photograph: Ctrl+A then has to take the
        // count from 1 to 47, and Return has a single photograph to open.
        ASSERT_TRUE(waitFor([] { return selection()->selectedIndexes().size() == 1; }, 5000))
            << selection()->selectedIndexes().size() << " selected";
        if (wholeFolder) {
            press(Qt::Key_A, Qt::ControlModifier);
            ASSERT_TRUE(waitFor([] { return selection()->selectedIndexes().size() == kPhotographs; }, 5000))
                << selection()->selectedIndexes().size() << " selected";
        } else {
            press(Qt::Key_Return);
            ASSERT_TRUE(waitFor([] { return window_->centralPage() == FilterWindow::PreviewPage; }, 5000));
        }
    }

    // Holds ids instead of rows or indexes, so a model that reorders its rows does not count as a
    // moved selection.
    struct View
    {
        int page = -1;
        QUuid current;
        QSet<QUuid> selected;
        bool operator==(const View& other) const
        {
            return page == other.page && current == other.current && selected == other.selected;
        }
        // Prints how many are selected, not which. Two views that print alike but compare unequal
        // hold the same number of different photographs.
        friend std::ostream& operator<<(std::ostream& out, const View& shown)
        {
            return out << "page " << shown.page << ", current " << shown.current.toString().toStdString() << ", "
                       << shown.selected.size() << " selected";
        }
    };

    // With no current photograph the id is a null QUuid, so two such views still compare equal.
    // Selected indexes without an item behind them are left out.
    static View view()
    {
        View shown;
        shown.page = window_->centralPage();
        const MediaItemPtr current = model()->mediaItem(selection()->currentIndex());
        shown.current = current ? current->id() : QUuid();
        for (const QModelIndex& index : selection()->selectedIndexes())
            if (const MediaItemPtr item = model()->mediaItem(index))
                shown.selected.insert(item->id());
        return shown;
    }

    // The test takes this list once, before the change, so later readings concern the same
    // photographs even if the selection has moved meanwhile.
    static MediaList selectedItems()
    {
        MediaList items;
        for (const QModelIndex& index : selection()->selectedIndexes())
            if (const MediaItemPtr item = model()->mediaItem(index))
                items << item;
        return items;
    }

    // The index is looked up anew at each call, so a reading does not depend on rows staying put.
    // Keywords arrive as an unordered set; sorting the names makes the text repeatable, so Pier
    // and Harbour read "Harbour,Pier" in whichever order the set gives them.
    static QString itemValue(const MediaItemPtr& item, const MetadataChange& change)
    {
        const QModelIndex index = model()->indexForMediaItem(item);
        const QVariant value = model()->data(index, change.role);
        if (change.attribute == 0) {
            QStringList names;
            for (const VirtualPath& keyword : value.value<QSet<VirtualPath>>())
                names << keyword.fragments().join(QLatin1Char('|'));
            names.sort();
            return names.join(QLatin1Char(','));
        }
        return unsetAsEmpty(value.toString());
    }

    // Per edit id: the attribute's value, or the names of the keywords.
    static QHash<QUuid, QString> catalogValues(const MetadataChange& change)
    {
        QHash<QUuid, QString> values;
        // Qt registers connections by name for the whole process. A fresh name per reading keeps
        // this one clear of connections the program itself has open.
        const QString connection = QUuid::createUuid().toString();
        {
            // The block around db and query destroys both before removeDatabase is called, as Qt
            // requires; a connection still in use there draws a warning and its queries stop
            // working.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            const QString folder = QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"));
            db.setDatabaseName(folder + QStringLiteral("/lumivane.db"));
            // A catalog that cannot be opened gives an empty hash, which held() turns into unset
            // values for that reading.
            if (db.open()) {
                QSqlQuery query(db);
                if (change.attribute == 0) {
                    // The keyword paths are in a second database file. Attached under the name
                    // extra, it can be joined with the catalog's own table in one query.
                    query.exec(QStringLiteral("ATTACH DATABASE '%1' AS extra").arg(folder + QStringLiteral("/extra.db")));
                    // Limited to paths that begin with kywd:, so links to other kinds of path are
                    // not read as keywords.
                    query.exec(QStringLiteral("SELECT L.EditId, P.Path FROM VirtualPathEdits L "
                                              "JOIN extra.VirtualPaths P ON P.Id = L.VirtualPathId "
                                              "WHERE P.Path LIKE 'kywd:%'"));
                    // A photograph has one row per keyword, so the rows are gathered by edit id
                    // first, then sorted and joined the way itemValue does it.
                    QHash<QUuid, QStringList> names;
                    while (query.next()) {
                        const VirtualPath path(query.value(1).toString());
                        names[QUuid(query.value(0).toString())] << path.fragments().join(QLatin1Char('|'));
                    }
                    for (auto it = names.begin(); it != names.end(); ++it) {
                        it.value().sort();
                        values.insert(it.key(), it.value().join(QLatin1Char(',')));
                    }
                } else {
                    // coalesce takes the text when there is one and the integer otherwise: a NULL
                    // text beside the integer 3 gives "3".
                    query.prepare(QStringLiteral("SELECT EA.EditId, coalesce(AV.StrValue, AV.IntValue) FROM EditAttribs EA "
                                                 "JOIN AttributeValues AV ON AV.Id = EA.ValueId WHERE AV.AttribId = ?"));
                    query.addBindValue(change.attribute);
                    query.exec();
                    while (query.next())
                        values.insert(QUuid(query.value(0).toString()), unsetAsEmpty(query.value(1).toString()));
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return values;
    }

    // The photograph's own extension stays in the name, so undo-05.jpg has its sidecar in
    // undo-05.jpg.lumivanex7.
    static QString sidecarOf(const MediaItemPtr& item)
    {
        return folder_ + QStringLiteral("/Lumivane Software/Lumivane X7/") + item->filePath().fileName()
               + QStringLiteral(".lumivanex7");
    }

    // Per sidecar path: the tag's value (lists joined with ','); a photograph
    // without a sidecar holds nothing.
    static QHash<QString, QString> sidecarValues(const MediaList& items, const MetadataChange& change)
    {
        QStringList files;
        // Photographs left out here get no entry in the result, and held() reads them as empty.
        for (const MediaItemPtr& item : items)
            if (QFileInfo::exists(sidecarOf(item)))
                files << sidecarOf(item);
        QHash<QString, QString> values;
        if (files.isEmpty())
            return values;
        QProcess exiftool;
        // One process reads the whole list, so a poll over 47 sidecars starts exiftool once. -j
        // asks for JSON and -s for tag names instead of descriptions.
        exiftool.start("exiftool", QStringList{ "-j", "-s", "-" + QLatin1String(change.tag) } + files);
        exiftool.waitForFinished(60000);
        // Output that is missing or cut short parses to an empty array, so the sidecars read as
        // unset in that round.
        const QJsonArray read = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array();
        // The JSON keys carry no group name, so "XMP-xmp:Rating" is looked up as "Rating".
        const QString key = QString::fromLatin1(change.tag).section(QLatin1Char(':'), -1);
        for (const QJsonValue& entry : read) {
            const QJsonObject object = entry.toObject();
            const QJsonValue value = object.value(key);
            QStringList parts;
            // exiftool writes a list tag with several entries as an array but one with a single
            // entry as a plain value, so "Harbour" alone takes the other branch.
            if (value.isArray()) {
                for (const QJsonValue& part : value.toArray())
                    parts << part.toVariant().toString();
            } else if (!value.isUndefined()) {
                // Going through QVariant turns a JSON number into text as well, so the number 3
                // becomes "3"; toString on the JSON value itself would give an empty string.
                parts << value.toVariant().toString();
            }
            parts.sort();
            // SourceFile repeats the path as it was passed in, which lets held() find the entry
            // again through sidecarOf.
            values.insert(object.value(QStringLiteral("SourceFile")).toString(), unsetAsEmpty(parts.join(QLatin1Char(','))));
        }
        return values;
    }

    // Reads the catalog and the sidecars once for the whole list and then joins them per item. The
    // catalog's edit ids are matched with item->id(), and a photograph missing from either hash
    // gets an empty value there.
    static QHash<QUuid, Held> held(const MediaList& items, const MetadataChange& change)
    {
        const QHash<QUuid, QString> catalog = catalogValues(change);
        const QHash<QString, QString> sidecars = sidecarValues(items, change);
        QHash<QUuid, Held> out;
        for (const MediaItemPtr& item : items)
            out.insert(item->id(), { itemValue(item, change), catalog.value(item->id()), sidecars.value(sidecarOf(item)) });
        return out;
    }

    // An empty value describes photographs with nothing set in any of the three places, which is
    // what the keyword removal expects.
    static QHash<QUuid, Held> everywhere(const MediaList& items, const QString& value)
    {
        QHash<QUuid, Held> out;
        for (const MediaItemPtr& item : items)
            out.insert(item->id(), { value, value, value });
        return out;
    }

    // Waits until every item holds what is expected in all three places (the
    // catalog and the sidecars are written a few seconds later, a whole
    // folder's one by one at the machine's pace): as long as more of them do.
    static ::testing::AssertionResult holdsEverywhere(const MediaList& items, const MetadataChange& change,
                                                      const QHash<QUuid, Held>& expected)
    {
        // Kept outside the lambda, so the failure text can show the last reading.
        QHash<QUuid, Held> now;
        int matching = 0;
        waitWhileProgressing(
            [&] {
                now = held(items, change);
                matching = 0;
                // Progress is the number of photographs that fully match. With 12 of 47 written,
                // the second lambda reports 12, and a later 13 shows that the writing goes on.
                for (auto it = now.cbegin(); it != now.cend(); ++it)
                    matching += it.value() == expected.value(it.key()) ? 1 : 0;
                if (now == expected)
                    return true;
                // qWait runs the event loop, so the window can go on with its delayed writes; a
                // plain sleep would hold up the work being waited for.
                QTest::qWait(300);
                return false;
            },
            [&] { return qint64(matching); }, 30000);
        if (now == expected)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        int shown = 0;
        for (const MediaItemPtr& item : items) {
            // The counter moves only for photographs that differ, since a match ends the condition
            // before it. Three of them are printed and the rest skipped, which keeps a
            // whole-folder failure readable.
            if (now.value(item->id()) == expected.value(item->id()) || ++shown > 3)
                continue;
            failure << item->filePath().fileName().toStdString() << ": " << now.value(item->id()) << ", expected "
                    << expected.value(item->id()) << "\n";
        }
        return failure;
    }

    static inline XMPLibInitContainer* xmp_ = nullptr;
    static inline QString folder_;
    static inline CatalogWindowSession* session_ = nullptr;
    // Not deleted by the fixture. QPointer turns null by itself if the window is destroyed, which
    // SetUp checks before each case.
    static inline QPointer<LumivaneWindow> window_;
    static inline bool ready_ = false;
};

// Counts cases across the suite to vary the photograph. The ten cases get 0, 5, 10, 3, 8, 1, 6,
// 11, 4 and 9, so none repeats.
int caseCount = 0;

TEST_P(MetadataUndoInTheWindow, IsOneStepThatUndoRestoresEverywhereAndRedoSetsAgainWithTheViewKept)
{
    const UndoCase& c = GetParam();
    const MetadataChange& change = c.change;
    placeTheView(c.wholeFolder, (caseCount++ * 5) % 12);
    if (HasFatalFailure())
        return;
    Undoer* undo = window()->undoer();
    ASSERT_NE(undo, nullptr);
    if (change.prepare) {
        // Runs before the undo count and the starting values are taken, so its own step is not
        // counted as the change's and undo is expected to stop at the prepared state.
        change.prepare(*this);
        if (HasFatalFailure())
            return;
    }
    const MediaList items = selectedItems();
    ASSERT_EQ(items.size(), c.wholeFolder ? kPhotographs : 1);
    // What the photographs hold before, once earlier writes have landed:
    // the three places agree, and stay so. A whole folder's writes land one
    // by one at the machine's pace: waited for as long as more agree.
    QHash<QUuid, Held> before;
    int agreeing = 0;
    ASSERT_TRUE(waitWhileProgressing(
        [&] {
            before = held(items, change);
            agreeing = 0;
            // Settled means that the catalog and the sidecar have caught up with the item,
            // whatever its value is.
            for (const Held& one : qAsConst(before))
                agreeing += one.catalog == one.item && one.sidecar == one.item ? 1 : 0;
            if (agreeing != before.size()) {
                QTest::qWait(300);
                return false;
            }
            // Agreement alone could be the moment before another write lands, so a second reading
            // after 1.5 seconds has to be identical; otherwise the polling goes on.
            QTest::qWait(1500);
            return held(items, change) == before;
        },
        [&] { return qint64(agreeing); }, 30000));
    // Photographs that already held the target value would let the checks after the change pass
    // even if it did nothing.
    ASSERT_NE(before, everywhere(items, QLatin1String(change.value))) << "the change would change nothing";
    const View shown = view();
    const int steps = undo->undoCount();

    change.make(*this);
    if (HasFatalFailure())
        return;
    // One more step even for 47 photographs, so a single Ctrl+Z takes the whole folder back.
    EXPECT_EQ(undo->undoCount(), steps + 1) << "the change is not one step";
    EXPECT_TRUE(holdsEverywhere(items, change, everywhere(items, QLatin1String(change.value))));
    EXPECT_EQ(view(), shown) << "the change moved the view or the selection";

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->lastMessage(), QLatin1String(change.description));
    // Compared per photograph with its own earlier values, not with one common value.
    EXPECT_TRUE(holdsEverywhere(items, change, before)) << "after undo";
    EXPECT_EQ(view(), shown) << "undo moved the view or the selection";

    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(undo->lastMessage(), QLatin1String(change.description));
    EXPECT_TRUE(holdsEverywhere(items, change, everywhere(items, QLatin1String(change.value)))) << "after redo";
    EXPECT_EQ(view(), shown) << "redo moved the view or the selection";

    // Back to where the next case starts from.
    press(Qt::Key_Z, Qt::ControlModifier);
    // Waiting here also lets the undo reach the catalog and the sidecars, so no write of this case
    // lands in the middle of the next.
    EXPECT_TRUE(holdsEverywhere(items, change, before)) << "after the second undo";
}

// The 3 key both makes the change and is the value looked for, which all three readers return as
// the text "3".
const MetadataChange kRating { "Rating", MediaItemsModel::StarRatingRole, 5, "XMP-xmp:Rating", "3", "rating change",
                               [](MetadataUndoInTheWindow&) { MetadataUndoInTheWindow::press(Qt::Key_3); }, {} };
const MetadataChange kLabel { "Label", MediaItemsModel::ColorLabelRole, 6, "XMP-xmp:Label", "Red", "label change",
                              [](MetadataUndoInTheWindow&) { MetadataUndoInTheWindow::press(Qt::Key_6); }, {} };
const MetadataChange kFlag { "Flag", MediaItemsModel::PickFlagRole, 7, "XMP-brackenfoldlumivane:Pickflag", "1",
                             "pick change",
                             [](MetadataUndoInTheWindow&) { MetadataUndoInTheWindow::press(Qt::Key_Equal); }, {} };
// Expects exactly "Harbour" in each place, so the photographs must hold no other keyword when this
// runs.
const MetadataChange kKeywordAdded { "KeywordAdded", MediaItemsModel::KeywordsRole, 0, "XMP-dc:Subject", "Harbour",
                                     "image keywords change",
                                     [](MetadataUndoInTheWindow&) { MetadataUndoInTheWindow::typeKeyword("Harbour"); },
                                     {} };
// A keyword given first, then taken off: the step undone gives it back.
const MetadataChange kKeywordRemoved { "KeywordRemoved", MediaItemsModel::KeywordsRole, 0, "XMP-dc:Subject", "",
                                       "image keywords change",
                                       [](MetadataUndoInTheWindow&) { MetadataUndoInTheWindow::removeAllKeywords(); },
                                       [](MetadataUndoInTheWindow&) { MetadataUndoInTheWindow::typeKeyword("Pier"); } };

// The order matters for the keywords: the removal cases leave "Pier" on their photographs, because
// only the removal is undone. Run before the adding cases, they would make those read
// "Harbour,Pier" instead of "Harbour".
INSTANTIATE_TEST_SUITE_P(Changes, MetadataUndoInTheWindow,
                         ::testing::Values(UndoCase { kRating, false }, UndoCase { kRating, true },
                                           UndoCase { kLabel, false }, UndoCase { kLabel, true },
                                           UndoCase { kFlag, false }, UndoCase { kFlag, true },
                                           UndoCase { kKeywordAdded, false }, UndoCase { kKeywordAdded, true },
                                           UndoCase { kKeywordRemoved, false }, UndoCase { kKeywordRemoved, true }),
                         caseName);

} // namespace
