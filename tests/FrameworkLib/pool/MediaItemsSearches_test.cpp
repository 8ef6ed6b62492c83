// The loader's searches and smart-collection loads over a real catalog
// filled in the test: every query is answered three ways, by the catalog,
// by the in-memory test of the query and by a plain filter over the
// fixture's own fields, and the three must agree.
#include "WaitFor.h"
#include "DBIdProvider.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpsBuffer.h"
#include "DBThread.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MediaItemsPoolLoader.h"
#include "MediaItemsQuery.h"
#include "MediaParamsHistory.h"
#include "MediaParamsHistoryRecord.h"
#include "ProductFolders.h"
#include "SVDPaths.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Stands in the global namespace, next to QString, because googletest finds PrintTo by
// argument-dependent lookup. Moved into the unnamed namespace below it would not be found, and
// failed comparisons would fall back to generic printing.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Folders as their text, other paths as their encoded text.
QString textOf(const VirtualPath& path)
{
    // One list of strings can then hold both kinds: a folder reads /photos/a_b/ as the fixture
    // writes it, a keyword keeps its scheme as in kywd:||People|.
    return path.schemeType() == VirtualPath::FolderScheme ? path.toFolder() : path.toString();
}

QDateTime utc(int month, int day, int hour)
{
    // The year is fixed and the zone is explicit, so a fixture time is the same instant on every
    // machine and can be compared with the offsets written in the queries.
    return QDateTime(QDate(2025, month, day), QTime(hour, 0), Qt::UTC);
}

// One fixture item, in plain fields the reference filters read.
struct Row
{
    // Ends with a slash, so a comparison with a folder is exact and a prefix stops at a folder's
    // boundary.
    QString folder;
    QString name;
    int stars = 0;
    QString label;
    int iso = 100;
    float fNumber = 4.0f;
    QString title;
    QString email;
    QDateTime captured = utc(7, 1, 12);
    // Stays invalid unless a row sets it. When valid it replaces the captured time in the
    // effective capture time.
    QDateTime edited;
    QDateTime editTime = utc(8, 1, 12);
    // Encoded paths that end with a bar. The bar makes a prefix test mean "this path or one below
    // it": kywd:||People| takes in kywd:||People|family| but would not take in a sibling whose
    // name merely begins with People.
    QStringList paths;
    bool deleted = false;
    // Stays -1 for a master. Otherwise it must be lower than the row's own index, since itemOf
    // takes the master from the items already made.
    int copyOf = -1; // a virtual copy of that row
    bool cropped = false;
};

// The paths are chosen in relation to each other. Family lies below People. Used as a LIKE
// pattern, 50%_off would also take 50xyoff, with x for the percent sign and y for the underscore.
// The two dogs differ by letter case alone.
const QString kPeople = QStringLiteral("kywd:||People|");
const QString kFamily = QStringLiteral("kywd:||People|family|");
const QString kBeach = QStringLiteral("kywd:||Places|Beach|");
const QString kOff = QStringLiteral("kywd:||50%_off|");
const QString kOffLookalike = QStringLiteral("kywd:||50xyoff|");
const QString kDog = QStringLiteral("kywd:||Dog|");
const QString kDogLower = QStringLiteral("kywd:||dog|");
const QString kTrips = QStringLiteral("coll:||Trips|");

// The position of a row is its identity in the tests: row 0 is the cropped master, row 7 its
// virtual copy, row 8 the deleted item, and expected results are written as such numbers.
// Inserting or reordering rows changes those numbers, and an added row can also change expected
// counts.
QVector<Row> fixtureRows()
{
    QVector<Row> rows;
    // The returned reference points into the vector and may dangle after the next append, which
    // can move the rows. That is why r is taken anew from each call and an earlier row is reached
    // by its index.
    auto add = [&rows](const QString& folder, const QString& name) -> Row& {
        Row row;
        row.folder = folder;
        row.name = name;
        rows.append(row);
        return rows.last();
    };
    // Each folder name has a trap: an apostrophe for SQL quoting, a folder whose name begins
    // another's apart from case, an underscore beside an x, a percent sign, and /Photos/ beside
    // /photos/ to show that case counts.
    const QString summer = QStringLiteral("/photos/2024/Summer's_trip/");
    const QString summerLower = QStringLiteral("/photos/2024/summer/");
    const QString aub = QStringLiteral("/photos/a_b/");
    const QString axb = QStringLiteral("/photos/axb/");
    const QString upper = QStringLiteral("/Photos/Case/");
    const QString percent = QStringLiteral("/photos/100%/");
    Row* r = &add(summer, QStringLiteral("DSCF0001.RAF"));
    r->stars = 5; r->label = QStringLiteral("Red"); r->iso = 400; r->fNumber = 2.8f; r->title = QStringLiteral("100% pure");
    r->paths = QStringList { kFamily, kTrips }; r->captured = utc(7, 14, 18); r->cropped = true;
    r = &add(summer, QStringLiteral("DSCF0002.RAF"));
    // The title "1000 pure" has 100 but not 100%. It would be found along with row 0 if the
    // percent sign in the search text acted as a wildcard.
    r->stars = 3; r->label = QStringLiteral("Blue"); r->iso = 800; r->fNumber = 5.6f; r->title = QStringLiteral("1000 pure");
    // Captured in July but edited to January 1, so a search for the second half of 2025 finds this
    // row by its captured time and not by its effective one.
    r->paths = QStringList { kPeople }; r->captured = utc(7, 14, 19); r->edited = utc(1, 1, 0);
    r = &add(summerLower, QStringLiteral("img_0003.jpg"));
    // Differs from row 5's title only in the case of its first letter. SQLite folds case for A to
    // Z alone by default, so this pair shows whether a search covers letters beyond them.
    r->stars = 3; r->label = QStringLiteral("Red"); r->iso = 400; r->fNumber = 2.0f; r->title = QStringLiteral("Övergång");
    r->paths = QStringList { kBeach, kDog }; r->email = QStringLiteral("ann@example.com");
    r = &add(aub, QStringLiteral("a_b.jpg"));
    r->stars = 1; r->label = QStringLiteral("Green"); r->title = QStringLiteral("a_b"); r->paths = QStringList { kOff };
    r->editTime = utc(9, 1, 0);
    r = &add(axb, QStringLiteral("axb.jpg"));
    r->stars = 0; r->title = QStringLiteral("axb"); r->paths = QStringList { kOffLookalike, kDogLower };
    r = &add(upper, QStringLiteral("UPPER.JPG"));
    r->stars = 4; r->label = QStringLiteral("Purple"); r->iso = 3200; r->fNumber = 1.4f; r->title = QStringLiteral("övergång");
    // One hour before July begins, which makes this the one row that "captured before July" finds.
    r->captured = utc(6, 30, 23);
    r = &add(percent, QStringLiteral("x%y.tif"));
    r->stars = 2; r->label = QStringLiteral("Yellow"); r->iso = 100; r->title = QStringLiteral("beach walk");
    r->paths = QStringList { kTrips, kPeople }; r->email = QStringLiteral("bob@example.org");
    r = &add(summer, QStringLiteral("DSCF0001.RAF"));
    r->copyOf = 0; r->stars = 2; r->label = QStringLiteral("Red"); r->iso = 400; r->fNumber = 2.8f;
    r->captured = rows[0].captured; // the copies of a file share its capture data
    r->paths = QStringList { kFamily };
    // Five stars, red and under People, so it would turn up in many results if deleted items were
    // not left out of them.
    r = &add(QStringLiteral("/photos/2024/gone/"), QStringLiteral("gone.jpg"));
    r->deleted = true; r->stars = 5; r->label = QStringLiteral("Red"); r->paths = QStringList { kPeople };
    return rows;
}

// The item for a row, given the items of the rows before it. A virtual copy starts as a copy of
// its master's item and then gets an id of its own; everything set after the branch applies to
// masters and copies alike.
std::shared_ptr<ImageMediaItem> itemOf(const Row& row, const QVector<std::shared_ptr<ImageMediaItem>>& made)
{
    std::shared_ptr<ImageMediaItem> item;
    if (row.copyOf >= 0) {
        const auto& master = made.at(row.copyOf);
        item = std::make_shared<ImageMediaItem>(*master);
        item->setId(QUuid::createUuid());
        // Ties the copy to its master by id, while the media file, its hash included, stays the
        // one copied from the master.
        item->setMasterId(master->id());
        VirtualFileId parent = master->virtualFileId();
        item->setVirtualFileId(parent.makeChild());
    } else {
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
        // A master is marked as such by naming itself as its own master.
        item->setMasterId(item->id());
        MediaFile file(FilePathString(row.folder, row.name));
        file.setFileType(1);
        file.setLastModified(utc(3, 1, 10));
        // A random hash for each file, so no two fixture files count as the same content unless a
        // test adds a duplicate itself.
        file.setHash(QUuid::createUuid());
        file.setFileSize(1000);
        file.setValidity(0);
        item->setMediaFile(file);
        item->setFolder(row.folder);
        item->setFileName(row.name);
    }
    // An item counts as cropped when this size differs from the full 6000 by 4000. It has to be
    // set for copies too: row 7 is copied from the cropped row 0 and needs the full size back.
    item->setCroppedSize(row.cropped ? QSize(5000, 3000) : QSize(6000, 4000));
    item->setStarRating(row.stars);
    item->setColorLabel(row.label);
    item->setEditTime(row.editTime);
    item->setDeleted(row.deleted);
    // Built from scratch, so a copy does not inherit what its row leaves out. Row 7 ends up
    // without a title although its master is called "100% pure".
    ImageMediaItemMetadata m;
    m.iso = row.iso;
    m.fNumber = row.fNumber;
    m.title = row.title;
    m.contactEmail = row.email;
    m.captureTime = row.captured;
    m.editedCaptureTime = row.edited;
    m.cameraMake = QStringLiteral("Fujifilm");
    item->setMetadata(m);
    item->setVirtualPaths(VirtualPaths(row.paths));
    return item;
}

using Reference = std::function<bool(const Row&)>;

// Fills a new catalog for each test, so a test may rename tables or add rows without touching the
// next one. Requests run on the database thread through onPoolThread, and their results are turned
// back into row numbers, which is the form nearly all expectations use.
class MediaItemsSearchesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "FrameworkMediaItems_tests";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // Static, so it is created before the first catalog and outlives the last TearDown, which
        // still works in the data folder.
        static TemporaryHome home;
        // With local time equal to UTC, a time that passes through local time on its way to the
        // catalog keeps its value whatever the machine's zone is.
        qputenv("TZ", "UTC");
    }

    void SetUp() override
    {
        // Clears what a run that ended before its TearDown may have left, since old rows would be
        // counted with the new ones.
        QDir(folder()).removeRecursively();
        // Without the media items pool the tests make their own loader and have the database
        // thread to themselves.
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        m_rows = fixtureRows();
        for (const Row& row : qAsConst(m_rows))
            m_items.append(itemOf(row, m_items));
        DBIdProvider ids;
        DBOpsBuffer buffer(ids);
        int started = 0;
        int done = 0;
        QObject::connect(&buffer, &DBOpsBuffer::dbOpStarted, [&] { ++started; });
        QObject::connect(&buffer, &DBOpsBuffer::dbOpDone, [&](DBOp*) { ++done; });
        MediaList list;
        for (const auto& item : qAsConst(m_items))
            list.append(item);
        buffer.queueChange(DBOpAdd, list);
        // Equal counters alone would hold at once, with both at zero, and again between two
        // operations. Asking also for one finished operation and for no pending change keeps the
        // wait from ending early.
        ASSERT_TRUE(waitFor([&] { return done > 0 && done == started && !buffer.hasPendingChanges(); }, 20000));
        // The items' operation starts once the paths' one has ended.
        ASSERT_TRUE(waitFor([&] {
            bool ok = true;
            // The empty query reads the id of every edit, so this waits until all nine rows are
            // there, the deleted one included. The flag is read last because evaluate has to write
            // it first.
            return evaluate(MediaItemsQuery(), &ok).size() == m_rows.size() && ok;
        }, 20000));
        // Deleted items stay in the catalog, marked.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(QDir(folder()).filePath(QStringLiteral("lumivane.db")));
        ASSERT_TRUE(db.open());
        for (int i = 0; i < m_rows.size(); ++i) {
            if (!m_rows[i].deleted)
                continue;
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE Edits SET Deleted = 1 WHERE Id = ?"));
            query.addBindValue(m_items[i]->id().toString());
            ASSERT_TRUE(query.exec());
        }
        db.close();
        // Lets go of the last handle to the connection. Qt expects none to be left when
        // removeDatabase is called and otherwise warns that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    void TearDown() override
    {
        // Comes before the folder is removed so that the database is shut down first and its files
        // are not deleted under running threads.
        DBManager::shutdown();
        QDir(folder()).removeRecursively();
    }

    static QString folder() { return QDir(defaultProductDataFolder()).filePath(QStringLiteral("db")); }

    // Runs f with a loader on the pool's database thread.
    void onPoolThread(const std::function<void(MediaItemsPoolLoader&, const std::shared_ptr<DBThread>&)>& f)
    {
        const std::shared_ptr<DBThread> thread = DBManager::mediaItemsPoolThread();
        // The assertion returns from this helper alone. The caller goes on with f never having
        // run, so its results stay at their starting values and its own expectations fail as well.
        ASSERT_TRUE(thread);
        // The pool starts its thread; here the test does.
        if (!thread->isRunning())
            thread->start();
        // Serves only to name the thread: a functor passed to invokeMethod runs in the thread its
        // context object lives in. The blocking connection makes the caller wait, so f may use the
        // caller's locals by reference without a lock. Calling this from the database thread
        // itself would wait forever.
        QObject context;
        context.moveToThread(thread.get());
        QMetaObject::invokeMethod(
            &context,
            [&] {
                // Made and destroyed within the call, in the thread that uses it. Handlers that f
                // connects to it therefore cannot run after f's locals are gone.
                MediaItemsPoolLoader loader(thread, DBIdProvider(), nullptr);
                f(loader, thread);
            },
            Qt::BlockingQueuedConnection);
    }

    // What the loader reports for one request.
    struct Reports
    {
        // One entry for each virtualPathLoaded signal, in the order they came, also for a path
        // that brought no items.
        QStringList paths;
        MediaList items;
        // Counted rather than flagged, so that a test can insist on exactly one closing signal.
        int finishes = 0;
        bool success = false;
        int searches = 0;
        QSet<QUuid> found;
    };
    // Runs one request to its end and collects the loader's signals. The handlers are connected
    // before processRequest, which does the work before it returns; the loader is gone as soon as
    // the functor ends, so nothing could arrive later.
    Reports run(const MediaItemsRequest& request, const QStringList& declined = {})
    {
        Reports r;
        onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>&) {
            // The answer goes back through the reference. That works because a lambda connected
            // without a receiver object is called directly inside the emit, so the loader sees the
            // value when the signal returns.
            QObject::connect(&loader, &MediaItemsPoolLoader::aboutToLoadVirtualPath, [&](VirtualPath path, bool& proceed) {
                // Compares the encoded text, also for folders. A caller that wants to decline a
                // folder has to pass VirtualPath::parseFolder(folder).toString(), not the plain
                // folder.
                if (declined.contains(path.toString()))
                    proceed = false;
            });
            QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoaded, [&](VirtualPath path, MediaList& mis) {
                r.paths << textOf(path);
                // Adds up the items of all reported paths. An item delivered under two paths would
                // be in the list twice.
                r.items += mis;
            });
            QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoadFinished, [&](MediaItemsRequest, bool ok) {
                ++r.finishes;
                r.success = ok;
            });
            QObject::connect(&loader, &MediaItemsPoolLoader::searchMediaItemsFinished,
                             [&](MediaItemsRequest, QSet<QUuid> mis, bool ok) {
                                 ++r.searches;
                                 r.found = mis;
                                 r.success = ok;
                             });
            loader.processRequest(request);
        });
        return r;
    }
    QList<int> rowsOf(const MediaList& items) const
    {
        QList<int> rows;
        for (const MediaItemPtr& item : items) {
            for (int i = 0; i < m_items.size(); ++i) {
                if (m_items[i]->id() == item->id())
                    rows << i;
            }
        }
        // Sorting drops the order of delivery from the comparison, but an item delivered twice
        // still shows as a repeated number.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The edits of a query; every edit for a query without criteria.
    QSet<QUuid> evaluate(const MediaItemsQuery& query, bool* ok)
    {
        QSet<QUuid> ids;
        onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>& db) {
            // A query without criteria does not go to evaluateQuery. The plain select has no
            // condition on Deleted, so it returns deleted edits as well, which SetUp relies on
            // when it counts the rows.
            ids = query.isEmpty() ? loader.searchAll(db, QStringLiteral("SELECT E.Id FROM Edits E"), ok)
                                  : loader.evaluateQuery(db, query, ok);
        });
        return ids;
    }

    // Row numbers (deleted rows left out, since loads drop them).
    QList<int> live(const std::function<bool(int)>& keep) const
    {
        QList<int> rows;
        for (int i = 0; i < m_rows.size(); ++i) {
            // The reference, the in-memory test and the catalog's ids all pass through this
            // filter, so row 8 cannot make one side differ from another. The result is in
            // ascending row order and can be compared directly.
            if (!m_rows[i].deleted && keep(i))
                rows.append(i);
        }
        return rows;
    }
    QList<int> rowsOf(const QSet<QUuid>& ids) const
    {
        // Goes from rows to ids, not the other way round: an id that belongs to no fixture row, or
        // to the deleted one, leaves no trace in the result.
        return live([&](int i) { return ids.contains(m_items[i]->id()); });
    }

    // The catalog, the in-memory test and the reference agree on a query.
    void expectAgreement(const MediaItemsQuery& query, const Reference& reference, const char* what)
    {
        // Starts as true and is checked apart from the rows, because a failed query returns an
        // empty set, which would pass for a correct answer wherever nothing is expected.
        bool ok = true;
        const QList<int> catalog = rowsOf(evaluate(query, &ok));
        EXPECT_TRUE(ok) << what;
        const QList<int> memory = live([&](int i) { return query.matches(m_items[i]); });
        const QList<int> expected = live([&](int i) { return reference(m_rows[i]); });
        EXPECT_EQ(catalog, expected) << "catalog: " << what;
        EXPECT_EQ(memory, expected) << "memory: " << what;
    }

    QVector<Row> m_rows;
    // Entry i is the item made from m_rows[i]. Googletest makes a new fixture object for each
    // test, so both vectors start out empty.
    QVector<std::shared_ptr<ImageMediaItem>> m_items;
};

// Values come from their text form, so each case exercises the parser along with the search. Mode
// 1 asks for every term and is the default; mode 0 is content with any one of them.
MediaItemsQuery queryOf(const QList<std::pair<int, const char*>>& terms, int mode = 1)
{
    QList<MediaItemsQuery::Term> list;
    for (const auto& term : terms)
        list.append({ term.first, SearchValue::fromText(QString::fromUtf8(term.second)) });
    return MediaItemsQuery(list, mode, QStringLiteral("q"));
}

struct Case
{
    // Goes into each failure message, the only way to tell which case failed when one loop runs
    // them all.
    const char* what;
    MediaItemsQuery query;
    Reference reference;
};

bool under(const Row& row, const QString& path)
{
    for (const QString& p : row.paths) {
        // Case-sensitive, so a case that expects the catalog to ignore case has to name both kDog
        // and kDogLower.
        if (p.startsWith(path))
            return true;
    }
    return false;
}

bool hasScheme(const Row& row, const char* scheme)
{
    for (const QString& p : row.paths) {
        // The prefix includes the colon. Row 5, with no paths at all, is the one live row without
        // keywords; row 0 has a keyword and a collection and so answers to both schemes.
        if (p.startsWith(QLatin1String(scheme)))
            return true;
    }
    return false;
}

TEST_F(MediaItemsSearchesTest, EachCriterionKindAgreesWithTheReference)
{
    // In ranges a square bracket includes the bound, a round one leaves it out and i stands for an
    // open end. "(int:1 , int:4]" keeps two to four stars and gives rows 1, 2, 5, 6 and 7. Folder
    // criteria may leave out the closing slash: "summer" as an ending finds /photos/2024/summer/
    // and not Summer's_trip.
    const Case cases[] = {
        { "stars >= 3", queryOf({ { MPR_StarRating, "r@/[int:3 , i)" } }), [](const Row& r) { return r.stars >= 3; } },
        { "stars in (1, 4]", queryOf({ { MPR_StarRating, "r@/(int:1 , int:4]" } }),
          [](const Row& r) { return r.stars > 1 && r.stars <= 4; } },
        { "stars not 3", queryOf({ { MPR_StarRating, "s@!/int:3" } }), [](const Row& r) { return r.stars != 3; } },
        { "stars 1 or 5", queryOf({ { MPR_StarRating, "d@_/1\t5" } }), [](const Row& r) { return r.stars == 1 || r.stars == 5; } },
        { "label red", queryOf({ { MPR_ColorLabel, "c@c:q/red" } }), [](const Row& r) { return r.label == "Red"; } },
        { "label Red case-sensitive", queryOf({ { MPR_ColorLabel, "c@C:q/red" } }), [](const Row&) { return false; } },
        { "label red or blue", queryOf({ { MPR_ColorLabel, "e@c:q/blue\tred" } }),
          [](const Row& r) { return r.label == "Red" || r.label == "Blue"; } },
        { "title holds 100%", queryOf({ { MPR_Title, "c@c:c/100%" } }), [](const Row& r) { return r.title.contains("100%"); } },
        { "title holds a_b", queryOf({ { MPR_Title, "c@c:c/a_b" } }), [](const Row& r) { return r.title.contains("a_b"); } },
        { "title over non-ASCII case", queryOf({ { MPR_Title, "c@c:s/\xc3\x96ver" } }),
          [](const Row& r) { return r.title.startsWith(QString::fromUtf8("\xc3\x96ver"), Qt::CaseInsensitive); } },
        { "title quote", queryOf({ { MPR_Title, "c@c:c/'; DROP TABLE Edits; --" } }), [](const Row&) { return false; } },
        { "iso 400", queryOf({ { MPR_ISO, "s@_/int:400" } }), [](const Row& r) { return r.iso == 400; } },
        { "f/2.8", queryOf({ { MPR_FStop, "s@_/float:2.8" } }), [](const Row& r) { return r.fNumber == 2.8f; } },
        { "f in [2, 4)", queryOf({ { MPR_FStop, "r@/[float:2 , float:4)" } }),
          [](const Row& r) { return r.fNumber >= 2.0f && r.fNumber < 4.0f; } },
        { "e-mail", queryOf({ { MPR_ContactEMail, "c@c:q/ANN@example.com" } }),
          [](const Row& r) { return r.email == "ann@example.com"; } },
        // 20:00 at +02:00 is 18:00 UTC.
        { "captured from 18:00 UTC", queryOf({ { MPR_CaptureTime, "r@/[QDateTime:2025-07-14T20:00:00.000+02:00 , i)" } }),
          [](const Row& r) { return r.captured >= utc(7, 14, 18); } },
        { "captured before July", queryOf({ { MPR_CaptureTime, "r@/(i , QDateTime:2025-07-01T00:00:00.000Z)" } }),
          [](const Row& r) { return r.captured < utc(7, 1, 0); } },
        { "edited in September", queryOf({ { MPR_EditTime, "r@/[QDateTime:2025-09-01T00:00:00.000Z , i)" } }),
          [](const Row& r) { return r.editTime >= utc(9, 1, 0); } },
        { "effective capture in 2025 H2",
          queryOf({ { MPR_EditedCaptureTime, "r@/[QDateTime:2025-07-01T00:00:00.000Z , QDateTime:2026-01-01T00:00:00.000Z)" } }),
          [](const Row& r) {
              const QDateTime t = r.edited.isValid() ? r.edited : r.captured;
              // All fixture times lie in 2025, so testing the year is enough to stand for the
              // upper bound at the start of 2026.
              return t >= utc(7, 1, 0) && t.date().year() == 2025;
          } },
        { "file name dscf", queryOf({ { MPR_FileName, "c@c:s/dscf" } }), [](const Row& r) { return r.name.startsWith("DSCF"); } },
        { "file name x%y", queryOf({ { MPR_FileName, "c@c:c/%" } }), [](const Row& r) { return r.name.contains('%'); } },
        { "folder /photos/a_b/", queryOf({ { MPR_Path, "f@a:q//photos/a_b" } }),
          [](const Row& r) { return r.folder == "/photos/a_b/"; } },
        { "folders under /photos/", queryOf({ { MPR_Path, "f@a:s//photos/" } }),
          [](const Row& r) { return r.folder.startsWith("/photos/"); } },
        { "folders ending summer", queryOf({ { MPR_Path, "f@a:e/summer" } }),
          [](const Row& r) { return r.folder.endsWith("/summer/"); } },
        { "folders outside 2024", queryOf({ { MPR_Path, "f@n:c//2024/" } }), [](const Row& r) { return !r.folder.contains("/2024/"); } },
        { "under People", queryOf({ { MPR_Keywords, "v@a/kywd:||People|" } }), [](const Row& r) { return under(r, kPeople); } },
        { "under 50%_off", queryOf({ { MPR_Keywords, "v@a/kywd:||50%_off|" } }), [](const Row& r) { return under(r, kOff); } },
        { "under People or Beach", queryOf({ { MPR_Keywords, "v@y/kywd:||People|\tkywd:||Places|Beach|" } }),
          [](const Row& r) { return under(r, kPeople) || under(r, kBeach); } },
        { "not under People", queryOf({ { MPR_Keywords, "v@n/kywd:||People|" } }), [](const Row& r) { return !under(r, kPeople); } },
        { "under a missing path", queryOf({ { MPR_Keywords, "v@a/kywd:||Nope|" } }), [](const Row&) { return false; } },
        { "not under a missing path", queryOf({ { MPR_Keywords, "v@n/kywd:||Nope|" } }), [](const Row&) { return true; } },
        { "in Trips", queryOf({ { MPR_Collections, "v@a/coll:||Trips|" } }), [](const Row& r) { return under(r, kTrips); } },
        { "no keywords", queryOf({ { MPR_Keywords, "b@e/Y" } }), [](const Row& r) { return !hasScheme(r, "kywd:"); } },
        { "some keyword", queryOf({ { MPR_Keywords, "b@e/N" } }), [](const Row& r) { return hasScheme(r, "kywd:"); } },
        { "virtual copies", queryOf({ { MPR_IsVirtualCopy, "s@_/bool:true" } }), [](const Row& r) { return r.copyOf >= 0; } },
        { "cropped", queryOf({ { MPR_IsCropped, "s@_/bool:true" } }), [](const Row& r) { return r.cropped; } },
        { "uncropped", queryOf({ { MPR_IsCropped, "s@!/bool:true" } }), [](const Row& r) { return !r.cropped; } },
        { "an unknown property", queryOf({ { 0x657869AA, "s@_/int:1" } }), [](const Row&) { return false; } },
    };
    // The label cases show the case rule in the text form. With a small c after the @ "red" finds
    // rows 0, 2 and 7, which store Red; with a capital C it finds none.
    for (const Case& c : cases)
        expectAgreement(c.query, c.reference, c.what);
}

TEST_F(MediaItemsSearchesTest, CombinedCriteriaAgreeInBothModes)
{
    // The stars give rows 0, 1, 2 and 5, the label 0, 2 and 7, and the keyword 0, 1, 6 and 7. Only
    // row 0 is in all three sets, while any one of them brings in 0, 1, 2, 5, 6 and 7, so the two
    // modes cannot be confused.
    const QList<std::pair<int, const char*>> terms {
        { MPR_StarRating, "r@/[int:3 , i)" }, { MPR_ColorLabel, "c@c:q/red" }, { MPR_Keywords, "v@a/kywd:||People|" } };
    expectAgreement(queryOf(terms, 1), [](const Row& r) { return r.stars >= 3 && r.label == "Red" && under(r, kPeople); },
                    "every term");
    expectAgreement(queryOf(terms, 0), [](const Row& r) { return r.stars >= 3 || r.label == "Red" || under(r, kPeople); },
                    "any term");
    // Each criterion takes something away. The folder leaves rows 0, 1, 2 and 7, ISO 400 removes
    // row 1, the time keeps the rest since 18:00 is before 18:30, and the last criterion removes
    // the copy in row 7. Rows 0 and 2 remain.
    const QList<std::pair<int, const char*>> mixed { { MPR_Path, "f@a:s//photos/2024/" },
                                                     { MPR_ISO, "s@_/int:400" },
                                                     { MPR_CaptureTime, "r@/(i , QDateTime:2025-07-14T18:30:00.000Z)" },
                                                     { MPR_IsVirtualCopy, "s@!/bool:true" } };
    expectAgreement(queryOf(mixed, 1),
                    [](const Row& r) {
                        return r.folder.startsWith("/photos/2024/") && r.iso == 400 && r.captured < utc(7, 14, 18).addSecs(1800)
                            && r.copyOf < 0;
                    },
                    "four families, every term");
    // Neither term contributes a row here, and the union of nothing has to stay empty instead of
    // turning into a search without conditions.
    expectAgreement(queryOf({ { MPR_StarRating, "s@_/int:9" }, { 0x657869AA, "s@_/int:1" } }, 0), [](const Row&) { return false; },
                    "nothing in any term");
    expectAgreement(queryOf({ { MPR_StarRating, "s@_/int:1" }, { 0x657869AA, "s@_/int:1" } }, 0),
                    [](const Row& r) { return r.stars == 1; }, "an unknown term adds nothing");
    // Mode 2 matches nothing, in the catalog and in memory.
    expectAgreement(queryOf({ { MPR_StarRating, "r@/[int:0 , i)" } }, 2), [](const Row&) { return false; }, "mode 2");
}

// What the catalog answers where a criterion asks nothing of it, where a
// negation meets an item without a value and where letter case differs.
TEST_F(MediaItemsSearchesTest, TheCatalogDropsWhatItCannotAskAndNegatesOnlyValuesItHolds)
{
    // The references here spell out what the catalog answers, which is not always the plain
    // reading of the criterion, and the in-memory test is not compared. Row 4 has no label, so
    // "label is not red" gives rows 1, 3, 5 and 6 without it. Likewise "no e-mail but ann's" finds
    // row 6 alone, the other live rows besides ann's having no address.
    const Case cases[] = {
        // A negation is met by another value, not by an item without one.
        { "label neither red nor blue", queryOf({ { MPR_ColorLabel, "e@c:d/blue\tred" } }),
          [](const Row& r) { return !r.label.isEmpty() && r.label != "Red" && r.label != "Blue"; } },
        { "label is not red", queryOf({ { MPR_ColorLabel, "c@c:d/red" } }),
          [](const Row& r) { return !r.label.isEmpty() && r.label != "Red"; } },
        { "no e-mail but ann's", queryOf({ { MPR_ContactEMail, "c@c:x/ann" } }),
          [](const Row& r) { return !r.email.isEmpty() && !r.email.contains("ann"); } },
        // Keyword paths compare whatever the case of A to Z.
        { "under Dog", queryOf({ { MPR_Keywords, "v@y/kywd:||Dog|" } }),
          [](const Row& r) { return under(r, kDog) || under(r, kDogLower); } },
        { "under 50%_off, not 50xyoff", queryOf({ { MPR_Keywords, "v@a/kywd:||50%_OFF|" } }),
          [](const Row& r) { return under(r, kOff); } },
        // Only keywords have a presence test in the catalog.
        { "no collection", queryOf({ { MPR_Collections, "b@e/Y" } }), [](const Row&) { return false; } },
        { "no virtual path", queryOf({ { MPR_VirtualPaths, "b@e/N" } }), [](const Row&) { return false; } },
        { "no collection, or one star", queryOf({ { MPR_Collections, "b@e/Y" }, { MPR_StarRating, "s@_/int:1" } }, 0),
          [](const Row& r) { return r.stars == 1; } },
        // Terms no family takes are left out of an every-term query.
        { "one star and an unknown property", queryOf({ { MPR_StarRating, "s@_/int:1" }, { 0x657869AA, "s@_/int:1" } }),
          [](const Row& r) { return r.stars == 1; } },
        { "a text on keywords asks nothing", queryOf({ { MPR_Keywords, "c@c:c/dog" }, { MPR_StarRating, "r@/[int:3 , i)" } }),
          [](const Row& r) { return r.stars >= 3; } },
        { "a yes-or-no test on a title asks nothing", queryOf({ { MPR_Title, "b@i/Y" }, { MPR_StarRating, "r@/[int:3 , i)" } }),
          [](const Row& r) { return r.stars >= 3; } },
        { "a text on the folder asks nothing", queryOf({ { MPR_Path, "c@c:c/zzz" }, { MPR_Path, "f@a:s//photos/2024/" } }),
          [](const Row& r) { return r.folder.startsWith("/photos/2024/"); } },
        { "a number for cropped asks nothing", queryOf({ { MPR_IsCropped, "s@_/int:1" }, { MPR_IsVirtualCopy, "s@_/bool:true" } }),
          [](const Row& r) { return r.copyOf >= 0; } },
        { "a property of no statement asks nothing",
          queryOf({ { 0x65786999, "s@_/bool:true" }, { MPR_IsVirtualCopy, "s@_/bool:true" } }),
          [](const Row& r) { return r.copyOf >= 0; } },
        { "only a number for cropped", queryOf({ { MPR_IsCropped, "s@_/int:1" }, { MPR_StarRating, "s@_/int:1" } }),
          [](const Row&) { return false; } },
        // Free text without words matches nothing.
        { "free text without words", queryOf({ { MPR_FullText, "x@/#*" } }), [](const Row&) { return false; } },
        { "free text without words, or one star", queryOf({ { MPR_FullText, "x@/ # " }, { MPR_StarRating, "s@_/int:1" } }, 0),
          [](const Row& r) { return r.stars == 1; } },
    };
    // Note how the two cropped cases differ. Beside a virtual-copy criterion the number for
    // cropped is simply left out and row 7 is found. Beside a star criterion the result is empty
    // although row 3 has one star. An unknown property beside the same star criterion is left out
    // and row 3 is found.
    for (const Case& c : cases) {
        bool ok = true;
        const QList<int> catalog = rowsOf(evaluate(c.query, &ok));
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(catalog, live([&](int i) { return c.reference(m_rows[i]); })) << c.what;
    }
    // A folder criterion's modes out of range are read as every path and
    // equality.
    const MediaItemsQuery odd({ { MPR_Path, SearchValue(std::make_unique<SVDPaths>(
                                                 QStringList { QStringLiteral("/photos/a_b") }, SetMatchMode(7),
                                                 StringMatchMode(9))) } },
                              1, QStringLiteral("q"));
    bool ok = true;
    EXPECT_EQ(rowsOf(evaluate(odd, &ok)), live([&](int i) { return m_rows[i].folder == "/photos/a_b/"; }));
    EXPECT_TRUE(ok);
}

TEST_F(MediaItemsSearchesTest, SmartCollectionsLoadTheirItemsSortedAndFailLoudly)
{
    const MediaItemsQuery query = queryOf({ { MPR_ColorLabel, "c@c:q/red" } });
    MediaItemsRequest request;
    request->kind = MediaItemsRequest::LoadVirtualPath;
    // The query travels inside a virtual path, so a smart collection is loaded by the same kind of
    // request as a keyword and the loader reads the criteria back from the path.
    request->virtualPath = query.toVirtualPath();
    const Reports reports = run(request);
    const MediaList& loaded = reports.items;
    EXPECT_EQ(reports.finishes, 1);
    EXPECT_TRUE(reports.success);
    // The collection is reported under its own path, once, and not under the folders its items
    // come from.
    EXPECT_EQ(reports.paths, QStringList { request->virtualPath.toString() });
    // The folder summer comes before Summer's_trip because case is ignored and the slash sorts
    // first. By plain character codes the apostrophe (39) would come before the slash (47) and the
    // order would be reversed.
    QStringList names;
    for (const MediaItemPtr& item : loaded)
        names << item->mediaFile().path().folder() + item->mediaFile().path().fileName();
    // Folder and name order, the master before its copy; the deleted red item is left out.
    EXPECT_EQ(names, (QStringList { QStringLiteral("/photos/2024/summer/img_0003.jpg"),
                                    QStringLiteral("/photos/2024/Summer's_trip/DSCF0001.RAF"),
                                    QStringLiteral("/photos/2024/Summer's_trip/DSCF0001.RAF") }));
    ASSERT_EQ(loaded.size(), 3);
    // Master and copy have the same folder and file name, so only their ids can show which of the
    // two came first.
    EXPECT_EQ(loaded[1]->id(), m_items[0]->id());
    EXPECT_EQ(loaded[2]->id(), m_items[7]->id());

}

TEST_F(MediaItemsSearchesTest, AFailedStatementFailsTheQueryInsteadOfWideningIt)
{
    {
        // The braces end the life of the connection handle and the query before removeDatabase is
        // called below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
        db.setDatabaseName(QDir(folder()).filePath(QStringLiteral("lumivane.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Statements that read this table fail from here on, and the folder is rebuilt for the
        // next test, so the table is not renamed back.
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE AttributeValues RENAME TO Gone")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
    // Each mode has its own wrong way out. With any term, the star criterion could still answer
    // row 0 on its own. With every term, leaving out the failed criterion would widen the result
    // to all items with five stars. Both have to give a false flag and no ids.
    for (int mode : { 0, 1 }) {
        bool ok = true;
        const QSet<QUuid> ids = evaluate(queryOf({ { MPR_Keywords, "v@a/kywd:||People|" }, { MPR_StarRating, "s@_/int:5" } }, mode), &ok);
        EXPECT_FALSE(ok) << mode;
        EXPECT_TRUE(ids.isEmpty()) << mode;
    }
    MediaItemsRequest request;
    request->kind = MediaItemsRequest::LoadVirtualPath;
    request->virtualPath = queryOf({ { MPR_StarRating, "s@_/int:5" } }).toVirtualPath();
    const Reports reports = run(request);
    // The closing signal still comes once, with false, and no path is reported. A receiver can
    // therefore tell a failed load from a collection that is empty.
    EXPECT_EQ(reports.finishes, 1);
    EXPECT_FALSE(reports.success);
    EXPECT_TRUE(reports.paths.isEmpty());
}

struct SearchCase
{
    const char* what;
    QString scope;   // a folder ("/...") or an encoded virtual path
    // For a folder or keyword it decides whether what lies below counts: /photos/2024/ holds no
    // item directly, so it finds nothing alone and rows 0, 1, 2 and 7 with its subfolders.
    bool recursive;
    QString text;
    // Encoded paths that must all be met, each by the path itself or one below it. Trips with
    // People gives rows 0 and 6, row 0 meeting People through family.
    QStringList filter;
    Reference reference;
};

TEST_F(MediaItemsSearchesTest, SearchesFromTheSearchFieldKeepToTheirScope)
{
    // One star is row 3 alone, yet the cases with this scope expect row 2 for ann's address and
    // rows 0 and 6 for Trips. Their references look at the text and the filter only, not at the
    // collection's own criterion.
    const QString smart = queryOf({ { MPR_StarRating, "s@_/int:1" } }).toVirtualPath().toString();
    // A word with a slash is matched against the folder, whatever its case, and the other words
    // against the item. "2024/SUMMER iso 400" keeps rows 0, 1, 2 and 7 by folder and drops row 1
    // by its ISO 800. All path words must be in one folder: "2024/" and "case/" each occur
    // somewhere, but nowhere together, so that search finds nothing.
    const SearchCase cases[] = {
        { "a folder and those below", QStringLiteral("/photos/2024/"), true, QStringLiteral(""), {},
          [](const Row& r) { return r.folder.startsWith("/photos/2024/"); } },
        { "a folder alone", QStringLiteral("/photos/2024/"), false, QStringLiteral(""), {}, [](const Row&) { return false; } },
        { "an underscore is itself", QStringLiteral("/photos/a_b/"), true, QStringLiteral(""), {},
          [](const Row& r) { return r.folder == "/photos/a_b/"; } },
        { "a percent sign is itself", QStringLiteral("/photos/100%/"), true, QStringLiteral(""), {},
          [](const Row& r) { return r.folder == "/photos/100%/"; } },
        { "case counts in folders", QStringLiteral("/photos/"), true, QStringLiteral(""), {},
          [](const Row& r) { return r.folder.startsWith("/photos/"); } },
        { "an ISO number", QStringLiteral("/photos/"), true, QStringLiteral("iso 400"), {},
          [](const Row& r) { return r.folder.startsWith("/photos/") && r.iso == 400; } },
        { "path words narrow the folders", QStringLiteral("/photos/"), true, QStringLiteral("2024/SUMMER iso 400"), {},
          [](const Row& r) { return r.folder.contains("/2024/summer", Qt::CaseInsensitive) && r.iso == 400; } },
        { "every path word must occur", QStringLiteral("/"), true, QStringLiteral("photos/ case/"), {},
          [](const Row& r) { return r.folder == "/Photos/Case/"; } },
        { "path words no one folder holds", QStringLiteral("/"), true, QStringLiteral("2024/ case/"), {},
          [](const Row&) { return false; } },
        { "path words that match no folder", QStringLiteral("/photos/"), true, QStringLiteral("nowhere/else"), {},
          [](const Row&) { return false; } },
        { "a keyword and those below", kPeople, true, QString(""), {}, [](const Row& r) { return under(r, kPeople); } },
        { "a keyword alone", kPeople, false, QString(""), {}, [](const Row& r) { return r.paths.contains(kPeople); } },
        { "a keyword whatever its case", kDog, true, QString(""), {},
          [](const Row& r) { return under(r, kDog) || under(r, kDogLower); } },
        { "a keyword in another case", QStringLiteral("kywd:||DOG|"), true, QString(""), {},
          [](const Row& r) { return under(r, kDog) || under(r, kDogLower); } },
        { "an underscore in a keyword is itself", kOff, true, QString(""), {}, [](const Row& r) { return under(r, kOff); } },
        { "a keyword the catalog lacks", QStringLiteral("kywd:||Nope|"), true, QString(""), {}, [](const Row&) { return false; } },
        { "an address in a smart collection", smart, false, QStringLiteral("ann@example.com"), {},
          [](const Row& r) { return r.email == "ann@example.com"; } },
        { "the filter's paths", smart, false, QStringLiteral(""), { kTrips },
          [](const Row& r) { return under(r, kTrips); } },
        { "the filter's paths, all of them", smart, false, QStringLiteral(""), { kTrips, kPeople },
          [](const Row& r) { return under(r, kTrips) && under(r, kPeople); } },
        { "a word", QStringLiteral("/photos/"), true, QStringLiteral("walk"), {},
          [](const Row& r) { return r.title.contains("walk"); } },
        { "a quoted phrase", QStringLiteral("/photos/"), true, QStringLiteral("\"beach walk\""), {},
          [](const Row& r) { return r.title == "beach walk"; } },
        { "a quoted word is whole", QStringLiteral("/photos/"), true, QStringLiteral("\"wal\""), {},
          [](const Row&) { return false; } },
        { "two quotes", QStringLiteral("/photos/"), true, QStringLiteral("\"\" iso 3200"), {},
          [](const Row& r) { return r.iso == 3200 && r.folder.startsWith("/photos/"); } },
        { "hostile words", QStringLiteral("/photos/"), true, QStringLiteral("'; DROP TABLE Edits; -- % _ \\ \"x"), {},
          [](const Row&) { return false; } },
    };
    for (const SearchCase& c : cases) {
        MediaItemsRequest request;
        request->kind = MediaItemsRequest::Search;
        // The leading slash tells the two forms apart, since an encoded path begins with its
        // scheme.
        request->virtualPath = c.scope.startsWith(QLatin1Char('/')) ? VirtualPath::parseFolder(c.scope) : VirtualPath(c.scope);
        request->recursive = c.recursive;
        request->searchText = SearchTextParser(c.text);
        for (const QString& path : c.filter)
            request->searchVirtualPaths.first.insert(VirtualPath(path));
        const Reports reports = run(request);
        EXPECT_EQ(reports.searches, 1) << c.what;
        // Finding nothing is a success as well. The hostile words and the missing keyword must
        // come back with true and an empty set, not as a failed statement.
        EXPECT_TRUE(reports.success) << c.what;
        EXPECT_EQ(rowsOf(reports.found), live([&](int i) { return c.reference(m_rows[i]); })) << c.what;
    }
}

TEST_F(MediaItemsSearchesTest, NoTextOrACancelledSearchReportsNothing)
{
    MediaItemsRequest request;
    request->kind = MediaItemsRequest::Search;
    request->virtualPath = VirtualPath::parseFolder(QStringLiteral("/photos/"));
    request->recursive = true;
    int reports = 0;
    int processed = 0;
    // Hides the fixture's run because this test also has to count requestProcessed, which that
    // helper does not record. Without that count, a request that was never handled would look the
    // same as one without an answer.
    auto run = [&] {
        onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>&) {
            QObject::connect(&loader, &MediaItemsPoolLoader::searchMediaItemsFinished, [&] { ++reports; });
            QObject::connect(&loader, &MediaItemsPoolLoader::requestProcessed, [&] { ++processed; });
            loader.processRequest(request);
        });
    };
    // At this point the request has neither text nor filter paths, so there is nothing to search
    // for: it is processed and no search answer goes out.
    run();
    EXPECT_EQ(reports, 0);
    request->searchText = SearchTextParser(QStringLiteral("beach"));
    // The copy and the original refer to one request, so cancelling through the copy stops the
    // original. The text is set first, so that cancelling is the only reason left for the missing
    // answer.
    const MediaItemsRequest copy = request;
    copy.cancel();
    run();
    EXPECT_EQ(reports, 0);
    // Both the textless and the cancelled request are still reported as processed, so someone who
    // waits for the end of a request is not left waiting.
    EXPECT_EQ(processed, 2);
}

// The filter bar's keywords alone, with no search text, are a search: the
// window waits for its answer.
TEST_F(MediaItemsSearchesTest, KeywordsWithoutSearchTextAreAnswered)
{
    MediaItemsRequest request;
    request->kind = MediaItemsRequest::Search;
    request->virtualPath = VirtualPath::parseFolder(QStringLiteral("/photos/"));
    request->recursive = true;
    request->searchText = SearchTextParser(QString());
    // This path is all that separates the request from the textless one in the test before. It
    // lies on rows 0 and 6, both within the folder searched.
    request->searchVirtualPaths.first.insert(VirtualPath(kTrips));
    const Reports reports = run(request);
    EXPECT_EQ(reports.searches, 1);
    EXPECT_TRUE(reports.success);
    EXPECT_EQ(rowsOf(reports.found), live([&](int i) { return m_rows[i].folder.startsWith("/photos/") && under(m_rows[i], kTrips); }));
}

TEST_F(MediaItemsSearchesTest, KeywordLoadsTakeTheirPathsAndThoseBelowOnly)
{
    // Local to the test and hides the query cases' type of the same name; here each case is a path
    // to load with the reports it leads to.
    struct Case
    {
        QString path;
        bool recursive;
        QStringList skip;    // paths a receiver declines
        QStringList reported; // paths reported, in order
        QList<int> rows;      // all items reported
    };
    // For People, rows 1 and 6 have the keyword itself and rows 0 and 7 have family below it. The
    // recursive load reports both paths and all four rows. Without recursion, or with family
    // declined, one path and rows 1 and 6 remain.
    const Case cases[] = {
        { kPeople, true, {}, { kPeople, kFamily }, { 0, 1, 6, 7 } },
        { kPeople, false, {}, { kPeople }, { 1, 6 } },
        { kPeople, true, { kFamily }, { kPeople }, { 1, 6 } },
        { kOff, true, {}, { kOff }, { 3 } },                      // not 50xyoff
        // Keyword paths are the same whatever the case of A to Z: a path
        // the catalog holds in another case is reported as it is stored,
        // after the requested one (empty) when that is not stored itself.
        { kDog, true, {}, { kDog, kDogLower }, { 2, 4 } },
        { QStringLiteral("kywd:||DOG|"), false, {}, { QStringLiteral("kywd:||DOG|"), kDog, kDogLower }, { 2, 4 } },
        { QStringLiteral("kywd:||people|"), true, {}, { QStringLiteral("kywd:||people|"), kPeople, kFamily }, { 0, 1, 6, 7 } },
        { QStringLiteral("kywd:||Nope|"), false, {}, { QStringLiteral("kywd:||Nope|") }, {} },
    };
    for (const Case& c : cases) {
        MediaItemsRequest request;
        request->kind = MediaItemsRequest::LoadVirtualPath;
        request->virtualPath = VirtualPath(c.path);
        request->recursive = c.recursive;
        const Reports reports = run(request, c.skip);
        // Holds for the path the catalog lacks as well: it is reported once with no items, and the
        // load counts as successful.
        EXPECT_TRUE(reports.success) << c.path.toStdString();
        EXPECT_EQ(reports.paths, c.reported) << c.path.toStdString();
        EXPECT_EQ(rowsOf(reports.items), c.rows) << c.path.toStdString();
    }
}

TEST_F(MediaItemsSearchesTest, MediaFilesAndFoldersOfTheCatalog)
{
    MediaItemsRequest files;
    files->kind = MediaItemsRequest::GetMediaFiles;
    // The file of row 0, which row 7 shares, so one hash leads to two edits.
    files->hash = m_items[0]->mediaFile().hash();
    MediaFileList found;
    QSet<FolderString> folders;
    bool filesOk = false;
    bool foldersOk = false;
    auto folderRequest = [](const QString& folder) {
        MediaItemsRequest request;
        request->kind = MediaItemsRequest::GetMediaFolders;
        request->virtualPath = VirtualPath::parseFolder(folder);
        return request;
    };
    // One list for each folder request, in the order the requests are processed below, which is
    // how the checks at the end address them.
    QList<QStringList> below;
    onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>&) {
        QObject::connect(&loader, &MediaItemsPoolLoader::mediaFilesLoadFinished,
                         [&](MediaItemsRequest, MediaFileList mfs, QSet<FolderString> in, bool ok) {
                             found = mfs;
                             folders = in;
                             filesOk = ok;
                         });
        QObject::connect(&loader, &MediaItemsPoolLoader::mediaFoldersLoadFinished,
                         [&](MediaItemsRequest, FolderStringList folderList, bool ok) {
                             QStringList list;
                             for (const FolderString& folder : folderList)
                                 list << folder.toString();
                             // Makes the comparison independent of the order of delivery. This
                             // sort goes by character code, so the expected list has Summer's_trip
                             // before summer, the reverse of the loader's own folder order.
                             list.sort();
                             below << list;
                             foldersOk = ok;
                         });
        loader.processRequest(files);
        // The folder /photos/2024/ is asked for without recursion and still answers with the
        // folders below it. Only the two with live items are listed; gone is not, as the last
        // request confirms on its own.
        for (const char* folder : { "/photos/a_b/", "/photos/2024/", "/photos/100%/", "/photos/2024/gone/" })
            loader.processRequest(folderRequest(QString::fromLatin1(folder)));
    });
    // The master and its virtual copy share the file: it is listed once per
    // edit, in one folder.
    EXPECT_TRUE(filesOk);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).path().fileName(), QStringLiteral("DSCF0001.RAF"));
    EXPECT_EQ(found.at(1).path(), found.at(0).path());
    // A set, so the folder shows once although two edits lead to it.
    EXPECT_EQ(folders, QSet<FolderString> { FolderString(QStringLiteral("/photos/2024/Summer's_trip/")) });
    EXPECT_TRUE(foldersOk);
    ASSERT_EQ(below.size(), 4);
    EXPECT_EQ(below[0], QStringList { QStringLiteral("/photos/a_b/") }); // not /photos/axb/
    EXPECT_EQ(below[1], (QStringList { QStringLiteral("/photos/2024/Summer's_trip/"), QStringLiteral("/photos/2024/summer/") }));
    EXPECT_EQ(below[2], QStringList { QStringLiteral("/photos/100%/") });
    EXPECT_TRUE(below[3].isEmpty()); // its only edit is deleted
}

TEST_F(MediaItemsSearchesTest, UrgentRequestsComeFirstThenLowerPrioritiesThenTheOldest)
{
    struct Queued
    {
        int priority;
        bool urgent;
    };
    // The index is the age, lowest first. Entries 4 and 3 are urgent, and -100 goes before 50. Of
    // the rest, 1 goes first for its lower priority, then 0 before 2 because both have 50 and 0 is
    // older. That gives 4, 3, 1, 0, 2.
    const Queued queued[] = { { 50, false }, { -100, false }, { 50, false }, { 50, true }, { -100, true } };
    QList<int> served;
    QList<int> left;
    QList<bool> idleWhileServed, succeeded;
    bool idleAfterwards = false;
    onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>& db) {
        QObject::connect(&loader, &MediaItemsPoolLoader::requestProcessed, [&](MediaItemsRequest req, bool ok) {
            // The hash serves as a label here: enqueueAll puts the index into its first field, and
            // these requests have no kind that would look anything up by it.
            served << int(req->hash.data1);
            succeeded << ok;
            idleWhileServed << db->isIdle();
        });
        auto enqueueAll = [&] {
            for (int i = 0; i < 5; ++i) {
                MediaItemsRequest request;
                request->priority = queued[i].priority;
                request->urgent = queued[i].urgent;
                request->hash = QUuid(uint(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
                loader.enqueueRequest(request);
            }
        };
        enqueueAll();
        // The functor occupies the thread, so its event loop cannot run and a call the loader has
        // posted to itself would wait. Invoking extract directly drains the queue within the
        // functor.
        while (loader.queuedCount() > 0)
            QMetaObject::invokeMethod(&loader, "extract", Qt::DirectConnection);
        idleAfterwards = db->isIdle();
        // What is still queued when the loader's owner goes is handed back.
        enqueueAll();
        // Taking the requests out empties the queue without processing them, and they come in the
        // order they would have been served, which is why left has to equal served.
        for (const MediaItemsRequest& request : loader.takeQueuedRequests())
            left << int(request->hash.data1);
        EXPECT_EQ(loader.queuedCount(), 0);
    });
    EXPECT_EQ(served, (QList<int> { 4, 3, 1, 0, 2 }));
    // They ask for nothing, so each is done at once.
    EXPECT_EQ(succeeded, (QList<bool> { true, true, true, true, true }));
    // The thread is busy while a request runs and idle once none is left.
    EXPECT_EQ(idleWhileServed, (QList<bool> { false, false, false, false, false }));
    EXPECT_TRUE(idleAfterwards);
    EXPECT_EQ(left, served);
}

// A kind the loader does not know asks for nothing: it is done at once,
// and no result signal of another kind goes out.
TEST_F(MediaItemsSearchesTest, RequestsOfNoKindOrAnUnknownKindAreDoneAtOnce)
{
    // One known value for "no kind" and three numbers that name none, a negative one among them,
    // so a lookup by kind is tried on both sides of its range.
    for (const int kind : { int(MediaItemsRequest::None), 8, 99, -1 }) {
        int about = 0;
        // Shared by seven signals that must stay silent. A failure tells the kind from its message
        // but not which signal was sent.
        int others = 0;
        QList<bool> processed;
        onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>&) {
            // Takes no arguments although the signal has some; Qt accepts a functor that ignores
            // trailing ones. An unknown kind is still announced once before it is done.
            QObject::connect(&loader, &MediaItemsPoolLoader::aboutToProcessRequest, [&] { ++about; });
            QObject::connect(&loader, &MediaItemsPoolLoader::requestProcessed,
                             [&](MediaItemsRequest, bool ok) { processed << ok; });
            QObject::connect(&loader, &MediaItemsPoolLoader::requestAbandoned, [&] { ++others; });
            QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoadFinished, [&] { ++others; });
            QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathsLoadFinished, [&] { ++others; });
            QObject::connect(&loader, &MediaItemsPoolLoader::hashesLoadFinished, [&] { ++others; });
            QObject::connect(&loader, &MediaItemsPoolLoader::mediaFilesLoadFinished, [&] { ++others; });
            QObject::connect(&loader, &MediaItemsPoolLoader::mediaFoldersLoadFinished, [&] { ++others; });
            QObject::connect(&loader, &MediaItemsPoolLoader::searchMediaItemsFinished, [&] { ++others; });
            MediaItemsRequest request;
            request->kind = kind;
            loader.processRequest(request);
        });
        EXPECT_EQ(about, 1) << kind;
        // The list checks two things at once: requestProcessed came exactly once, and its flag was
        // true.
        EXPECT_EQ(processed, QList<bool> { true }) << kind;
        EXPECT_EQ(others, 0) << kind;
    }
}

TEST_F(MediaItemsSearchesTest, IdsAreReadAndAbandonedRequestsAreHandedBack)
{
    MediaItemsRequest ids;
    ids->kind = MediaItemsRequest::LoadDbIds;
    MediaItemsRequest abandoned;
    abandoned->kind = MediaItemsRequest::Get;
    abandoned->virtualPath = VirtualPath::parseFolder(QStringLiteral("/photos/a_b/"));
    VirtualPathSet paths;
    bool idsOk = false;
    QList<int> processed;
    QList<int> handedBack;
    int folderLoads = 0;
    onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>&) {
        QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathsLoadFinished,
                         [&](MediaItemsRequest, VirtualPathSet found, bool ok) {
                             paths = found;
                             idsOk = ok;
                         });
        // The request is passed by reference, so the handler can mark it before any work is done.
        // The loader then hands it back through requestAbandoned and sends no requestProcessed for
        // it. Only the Get request is marked, so the id request next to it runs normally.
        QObject::connect(&loader, &MediaItemsPoolLoader::aboutToProcessRequest, [&](MediaItemsRequest& req) {
            if (req->kind == MediaItemsRequest::Get)
                req->abandoned = 1;
        });
        QObject::connect(&loader, &MediaItemsPoolLoader::requestAbandoned,
                         [&](MediaItemsRequest req) { handedBack << req->kind; });
        QObject::connect(&loader, &MediaItemsPoolLoader::requestProcessed,
                         [&](MediaItemsRequest req, bool) { processed << req->kind; });
        QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoadFinished, [&] { ++folderLoads; });
        loader.processRequest(ids);
        loader.processRequest(abandoned);
    });
    EXPECT_TRUE(idsOk);
    VirtualPathSet expected;
    // Each path once, however many items have it, and collections along with keywords. Both
    // spellings of dog are separate entries, though a search treats them as the same keyword.
    for (const QString& text : { kPeople, kFamily, kBeach, kOff, kOffLookalike, kDog, kDogLower, kTrips })
        expected.insert(VirtualPath(text));
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(processed, QList<int> { MediaItemsRequest::LoadDbIds });
    EXPECT_EQ(handedBack, QList<int> { MediaItemsRequest::Get });
    // Shows that the marked request was dropped before its load and not merely left unreported
    // afterwards.
    EXPECT_EQ(folderLoads, 0);
}

// Two files of the same content are counted under their hash; a file whose
// short hash merely collides with another's is not counted with it.
TEST_F(MediaItemsSearchesTest, ContentHashesAreCountedPerFullHash)
{
    const QUuid twice = m_items[1]->mediaFile().hash();
    const QUuid collided = m_items[2]->mediaFile().hash();
    const QUuid other = QUuid::createUuid();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hashes"));
        db.setDatabaseName(QDir(folder()).filePath(QStringLiteral("lumivane.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO MediaFiles (FileName, FileType, LastModified, Hash, MiniHash, "
                                                 "Validity, SidecarValidity) VALUES (?, 1, '2025-03-01T10:00:00Z', ?, ?, 0, 0)")));
        // The first row repeats both hashes of row 1's file and has to raise its count to 2. The
        // second has the short hash of row 2's file with a full hash of its own, so grouping by
        // the short hash alone would wrongly join the two. The seed is written out as 0 so the
        // value is the same in each process.
        for (const auto& file : { std::make_pair(twice, qHash(twice, 0)), std::make_pair(other, qHash(collided, 0)) }) {
            // The statement is prepared once and run twice. After each run binding starts again at
            // the first placeholder, so the three values must be added in the order of the
            // question marks.
            query.addBindValue(QStringLiteral("copy.raf"));
            query.addBindValue(file.first.toString());
            // SQLite stores integers as signed 64-bit values, hence the cast from an unsigned
            // hash.
            query.addBindValue(qint64(file.second));
            ASSERT_TRUE(query.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hashes"));

    QHash<QUuid, int> counts;
    bool ok = false;
    MediaItemsRequest request;
    request->kind = MediaItemsRequest::LoadHashes;
    onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>&) {
        QObject::connect(&loader, &MediaItemsPoolLoader::hashesLoadFinished, [&](MediaItemsRequest, QHash<QUuid, int> found, bool success) {
            counts = found;
            ok = success;
        });
        loader.processRequest(request);
    });
    EXPECT_TRUE(ok);
    // Eight files of the fixture (the virtual copy shares its master's), two more.
    EXPECT_EQ(counts.size(), 9);
    // Ten files give nine hashes: the second file with this hash raises a count instead of adding
    // an entry, and only the other file brings a new one. The deleted item's file is among the
    // ten.
    EXPECT_EQ(counts.value(twice), 2);
    EXPECT_EQ(counts.value(collided), 1);
    EXPECT_EQ(counts.value(other), 1);
    EXPECT_EQ(counts.value(m_items[0]->mediaFile().hash()), 1);
}

// Every load tells the thread what it is doing while it runs and what it
// did once it is done.
TEST_F(MediaItemsSearchesTest, EachLoadReportsWhatItDoesAsTheThreadsState)
{
    // Covers what a folder request needs. Requests that go by a hash or by another kind of path
    // are completed through requests.last() right after they are added, so those lines have to
    // stay together.
    auto make = [](int kind, const QString& folder, bool recursive) {
        MediaItemsRequest request;
        request->kind = kind;
        request->virtualPath = VirtualPath::parseFolder(folder);
        request->recursive = recursive;
        return request;
    };
    QList<MediaItemsRequest> requests;
    requests << make(MediaItemsRequest::LoadHashes, QString(), false);
    requests << make(MediaItemsRequest::Get, QStringLiteral("/photos/a_b/"), true);
    requests << make(MediaItemsRequest::GetMediaFiles, QString(), false);
    requests.last()->hash = m_items[0]->mediaFile().hash();
    requests << make(MediaItemsRequest::GetMediaFolders, QStringLiteral("/photos/2024/"), false);
    requests << make(MediaItemsRequest::LoadVirtualPath, QString(), true);
    requests.last()->virtualPath = VirtualPath(kPeople);
    requests << make(MediaItemsRequest::Search, QString(), false);
    requests.last()->virtualPath = VirtualPath(kTrips);
    requests.last()->searchText = SearchTextParser(QStringLiteral("beach"));
    requests << make(MediaItemsRequest::LoadDbIds, QString(), false);

    QStringList during, after;
    onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>& db) {
        // Read inside the emit, while the load is still under way. Joining all status lines means
        // that a leftover second line would show up in the comparison.
        QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoaded,
                         [&](VirtualPath, MediaList&) { during << db->statusLines().join('|'); });
        // Also read inside the emit, because the next request replaces the text with its own.
        QObject::connect(&loader, &MediaItemsPoolLoader::requestProcessed,
                         [&](MediaItemsRequest, bool) { after << db->statusLines().join('|'); });
        for (const MediaItemsRequest& request : qAsConst(requests))
            loader.processRequest(request);
    });
    // Only loads that deliver paths appear here. The folder a_b gives one line; People gives the
    // same line twice, once for itself and once for family, because the status names the path
    // requested and not the one just read.
    EXPECT_EQ(during, (QStringList { "Loading media items for: /photos/a_b/ recursively: Yes",
                                     "Loading media items for virtual path: kywd:||People| recursively: Yes",
                                     "Loading media items for virtual path: kywd:||People| recursively: Yes" }));
    // One line per request in the order they were added. The hash count is 8, for the fixture's
    // eight files, the virtual copy adding none.
    EXPECT_EQ(after, (QStringList { "Hashes loaded. Count: 8",
                                    "Media items for: /photos/a_b/ recursively: Yes loaded.",
                                    "Media files for: " + m_items[0]->mediaFile().hash().toString() + " loaded.",
                                    "Media folders for: /photos/2024/ loaded.",
                                    "Media items for virtual path: kywd:||People| recursively: Yes loaded.",
                                    "Media items in: coll:||Trips| recursively: No searched.",
                                    "Dbids loaded." }));
}

// A smart collection whose query holds nothing loads nothing and succeeds;
// one whose criteria the catalog cannot search fails rather than show all.
TEST_F(MediaItemsSearchesTest, SmartCollectionsWithoutSearchableCriteria)
{
    struct Case { const char* what; MediaItemsQuery query; bool success; };
    // The flag separates two kinds of nothing: no criteria at all is a valid query with an empty
    // result, while a criterion that cannot be searched makes the load fail.
    const Case cases[] = {
        { "no terms", MediaItemsQuery(QList<MediaItemsQuery::Term>(), 1, QStringLiteral("q")), true },
        { "one item", MediaItemsQuery(MediaItemPtr(m_items[0])), true },   // has no text form: read back empty
        { "a property below the searchable ones", queryOf({ { 5, "s@_/int:5" } }), false },
    };
    for (const Case& c : cases) {
        MediaItemsRequest request;
        request->kind = MediaItemsRequest::LoadVirtualPath;
        request->virtualPath = c.query.toVirtualPath();
        const Reports reports = run(request);
        EXPECT_EQ(reports.finishes, 1) << c.what;
        EXPECT_EQ(reports.success, c.success) << c.what;
        // No path is reported in either outcome, so a receiver has only the flag of the closing
        // signal to tell them apart.
        EXPECT_TRUE(reports.paths.isEmpty()) << c.what;
    }
}

// Rows of one folder read their edit parameters each: an edited item among
// unedited ones keeps its own, and they keep theirs.
TEST_F(MediaItemsSearchesTest, EachLoadedItemKeepsItsOwnEditParameters)
{
    MediaParams edited;
    edited.setValue(EditKey::VignetteAmount, 30);
    // Serialized in the same way the catalog is expected to hold it, with parameters and history
    // going to two columns of one record.
    const MediaParamsHistoryRecord stored = MediaParamsHistory(edited, QStringLiteral("vignette")).serialize(true);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("params"));
        db.setDatabaseName(QDir(folder()).filePath(QStringLiteral("lumivane.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.prepare(QStringLiteral("UPDATE RenderParams SET Value = ?, History = ? WHERE EditId = ?")));
        query.addBindValue(stored.params);
        query.addBindValue(stored.history);
        query.addBindValue(m_items[1]->id().toString());
        ASSERT_TRUE(query.exec());
        // An UPDATE that matches no row still succeeds. Without this check a wrong id would leave
        // all items unedited and the failure would show up far from its cause.
        ASSERT_EQ(query.numRowsAffected(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("params"));

    MediaItemsRequest request;
    request->kind = MediaItemsRequest::Get;
    request->virtualPath = VirtualPath::parseFolder(QStringLiteral("/photos/2024/Summer's_trip/"));
    const Reports reports = run(request);
    // Rows 0, 1 and 7 share this folder, so the edited item is read in one pass with its two
    // unedited neighbours.
    ASSERT_EQ(reports.items.size(), 3);
    for (const MediaItemPtr& item : reports.items) {
        const auto* image = dynamic_cast<const ImageMediaItem*>(item.get());
        ASSERT_TRUE(image);
        const bool isEdited = item->id() == m_items[1]->id();
        // The value 30 may appear on row 1 alone. Parameters carried over from one row to the next
        // would give 30 on a neighbour, and swapped ones would give 0 here.
        EXPECT_EQ(image->params().value(EditKey::VignetteAmount).toInt(), isEdited ? 30 : 0)
            << item->mediaFile().path().fileName().toStdString();
    }
}


// A folder's items come by file name, a master before its virtual copy,
// whatever order the catalog gives its rows in; a virtual path's likewise,
// by folder first.
TEST_F(MediaItemsSearchesTest, LoadedItemsComeByFileNameMasterFirst)
{
    // Keeps the order of delivery, unlike the fixture's rowsOf, which sorts and would hide exactly
    // what is tested here.
    auto rowOrder = [this](const MediaList& items) {
        QList<int> rows;
        for (const MediaItemPtr& item : items) {
            for (int i = 0; i < m_items.size(); ++i) {
                if (m_items[i]->id() == item->id())
                    rows << i;
            }
        }
        return rows;
    };
    const MediaItemsRequest folder(QStringLiteral("/photos/2024/Summer's_trip/"), false, 50);
    // DSCF0001 comes first as master and then as copy, and DSCF0002 last, although the copy is the
    // later of the three in the fixture.
    EXPECT_EQ(rowOrder(run(folder).items), (QList<int> { 0, 7, 1 }));
    const MediaItemsRequest trips(VirtualPath(kTrips), false, QUuid(), 50);
    // The folder decides before the file name: /photos/100%/ sorts before /photos/2024/, so row 6
    // comes first although x%y.tif would follow DSCF0001.RAF by name.
    EXPECT_EQ(rowOrder(run(trips).items), (QList<int> { 6, 0 }));
    const MediaItemsRequest family(VirtualPath(kFamily), false, QUuid(), 50);
    EXPECT_EQ(rowOrder(run(family).items), (QList<int> { 0, 7 }));
}

// A folder load skips the folders the pool declines (it holds them) and
// reports a folder the catalog has no row for as loaded with nothing.
TEST_F(MediaItemsSearchesTest, FolderLoadsSkipDeclinedFoldersAndReportOnesWithoutARow)
{
    struct Case { const char* folder; bool recursive; QStringList declined; QStringList paths; int items; };
    // The tree's four items are rows 0, 1 and 7 from Summer's_trip and the deleted row 8 from
    // gone: a folder load hands over deleted items too, whereas a smart collection leaves them
    // out. Row 2 is missing because its folder is declined.
    const Case cases[] = {
        { "/photos/none/", false, {}, { "/photos/none/" }, 0 },
        { "/photos/none/", false, { "/photos/none/" }, {}, 0 },
        { "/photos/2024/summer/", false, {}, { "/photos/2024/summer/" }, 1 },
        { "/photos/2024/summer/", false, { "/photos/2024/summer/" }, {}, 0 },
        { "/photos/2024/", true, { "/photos/2024/summer/" }, { "/photos/2024/", "/photos/2024/Summer's_trip/", "/photos/2024/gone/" }, 4 },
    };
    for (const Case& c : cases) {
        MediaItemsRequest request;
        request->kind = MediaItemsRequest::Get;
        request->virtualPath = VirtualPath::parseFolder(QString::fromUtf8(c.folder));
        request->recursive = c.recursive;
        QStringList declined;
        // The table gives plain folders for readability; run compares encoded paths, so they are
        // converted first.
        for (const QString& folder : c.declined)
            declined << VirtualPath::parseFolder(folder).toString();
        const Reports reports = run(request, declined);
        QStringList paths = reports.paths;
        // The table lists paths by character code, with capitals first. The order in which the
        // loader reports them is checked separately below.
        paths.sort();
        EXPECT_EQ(paths, c.paths) << c.folder << " " << c.declined.join(',').toStdString();
        EXPECT_EQ(reports.items.size(), c.items) << c.folder;
        EXPECT_TRUE(reports.success) << c.folder;
        EXPECT_EQ(reports.finishes, 1) << c.folder;
    }
    // The folders of a tree come in folder order (case-blind, the separator
    // first), not in the catalog's.
    MediaItemsRequest tree;
    tree->kind = MediaItemsRequest::Get;
    tree->virtualPath = VirtualPath::parseFolder(QStringLiteral("/photos/"));
    tree->recursive = true;
    // The requested folder itself comes first even though it holds no item, and gone is reported
    // although its only item is deleted. The folder /Photos/Case/ is not part of the tree, since
    // case counts when folders are selected and is ignored only when they are sorted.
    EXPECT_EQ(run(tree).paths, (QStringList { "/photos/", "/photos/100%/", "/photos/2024/gone/",
                                              "/photos/2024/summer/", "/photos/2024/Summer's_trip/",
                                              "/photos/a_b/", "/photos/axb/" }));
}

// A folder of a tree that cannot be read leaves the others to load, and the
// load as a whole fails, so the tree is not taken as loaded.
TEST_F(MediaItemsSearchesTest, AFolderThatCannotBeReadLeavesTheOthersToLoadAndFailsTheTree)
{
    Reports r;
    onPoolThread([&](MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>& db) {
        // Runs the SQL through the database thread the loader is using, so a change to a table
        // takes effect between two of its reads. A failed statement is recorded with its text, but
        // the load goes on.
        auto exec = [&](const char* sql) {
            EXPECT_TRUE(DBThread::execQuery(db.get(), db->statementCache(), QString::fromUtf8(sql), nullptr,
                                            [](const QSqlRecord&) {}))
                << sql;
        };
        // Tells whether the table is renamed at the moment, so that each rename is made once and
        // undone once.
        bool aside = false;
        // The signal comes before a folder's items are read, which allows the table to be taken
        // away for a single folder of the tree.
        QObject::connect(&loader, &MediaItemsPoolLoader::aboutToLoadVirtualPath, [&](VirtualPath path, bool&) {
            // The items of "gone" cannot be read; the next folder reads again.
            const bool failing = path.toString() == VirtualPath::parseFolder(QStringLiteral("/photos/2024/gone/")).toString();
            // Acts only when the state has to change. The folders come as /photos/2024/, gone,
            // summer and Summer's_trip: the table is renamed before gone, put back before summer
            // and left alone for the other two.
            if (failing != aside)
                exec(failing ? "ALTER TABLE RenderParams RENAME TO RenderParamsAside"
                             : "ALTER TABLE RenderParamsAside RENAME TO RenderParams");
            aside = failing;
        });
        QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoaded,
                         [&](VirtualPath path, MediaList&) { r.paths << textOf(path); });
        QObject::connect(&loader, &MediaItemsPoolLoader::virtualPathLoadFinished, [&](MediaItemsRequest, bool ok) {
            ++r.finishes;
            r.success = ok;
        });
        MediaItemsRequest request;
        request->kind = MediaItemsRequest::Get;
        request->virtualPath = VirtualPath::parseFolder(QStringLiteral("/photos/2024/"));
        request->recursive = true;
        loader.processRequest(request);
        // Restoring depends on a folder that follows the failing one. If gone were the last, no
        // further signal would come and the table has to be put back here.
        if (aside)
            exec("ALTER TABLE RenderParamsAside RENAME TO RenderParams");
    });
    // The folder that failed is not reported as loaded, not even with an empty list, while both
    // folders after it are.
    EXPECT_EQ(r.paths, (QStringList { "/photos/2024/", "/photos/2024/summer/", "/photos/2024/Summer's_trip/" }));
    EXPECT_FALSE(r.success);
    // The tree ends with a single closing signal that covers all its folders; the failed one does
    // not send its own.
    EXPECT_EQ(r.finishes, 1);
}

} // namespace
