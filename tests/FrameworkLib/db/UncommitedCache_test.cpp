#include "CatalogTestSupport.h"
#include "DBOpsUncommitedCache.h"
#include "DBOpsUncommitedCacheDynamicPathFilter.h"
#include "DBOpsUncommitedCacheFilter.h"
#include "DBOpsUncommitedCacheSearchFilter.h"
#include "DBUtil.h"
#include "DatabasePrivate.h"
#include "FTSDatabasePrivate.h"
#include "ImageMediaItem.h"
#include "MediaItemsQuery.h"
#include "SVDFullText.h"
#include "SearchIndexTerms.h"
#include "SearchTextParser.h"
#include "StringUtils.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

MediaItemPtr makeItem(const QString& folder, const QString& name, const QUuid& id = QUuid::createUuid())
{
    auto item = std::make_shared<ImageMediaItem>(id, 1, 1, QSize(100, 100));
    item->setMasterId(id);
    item->setMediaFile(MediaFile(FilePathString(folder, name)));
    return item;
}

MediaItemPtr movedTo(const MediaItemPtr& item, const QString& folder)
{
    auto copy = std::make_shared<ImageMediaItem>(*std::static_pointer_cast<ImageMediaItem>(item));
    copy->setMediaFile(MediaFile(FilePathString(folder, item->mediaFile().path().fileName())));
    return copy;
}

QSet<QUuid> idsOf(const MediaList& items)
{
    QSet<QUuid> ids;
    for (const MediaItemPtr& item : items)
        ids.insert(item->id());
    return ids;
}

QSet<QUuid> spiedIds(const QSignalSpy& spy)
{
    QSet<QUuid> ids;
    for (const QList<QVariant>& call : spy)
        ids += idsOf(call.at(1).value<MediaList>());
    return ids;
}

class UncommitedCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(cache.setEnabled(true)); }

    DBOpsUncommitedCache cache { DBOpsUncommitedCache::MemoryStore };
};

TEST(UncommitedCache, StartsDisabledAndNeedsAKnownStore)
{
    DBOpsUncommitedCache cache(DBOpsUncommitedCache::MemoryStore);
    EXPECT_FALSE(cache.isEnabled());
    EXPECT_FALSE(cache.cacheMediaItemsChange(DBOpAdd, { makeItem("/a/", "1.jpg") }));
    EXPECT_TRUE(cache.setEnabled(true));
    EXPECT_TRUE(cache.isEnabled());
    EXPECT_TRUE(cache.setEnabled(true));
    EXPECT_TRUE(cache.setEnabled(false));
    EXPECT_FALSE(cache.isEnabled());
    DBOpsUncommitedCache none(7);
    EXPECT_FALSE(none.setEnabled(true));
}

TEST_F(UncommitedCacheTest, CountsEveryOperationThatCarriesAnItem)
{
    MediaList many;
    for (int i = 0; i < 160000; ++i)
        many << std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::ImageItem);
    ASSERT_TRUE(cache.cacheMediaItemsChange(DBOpAdd, many));
    EXPECT_EQ(cache.referenceCounts().size(), 160000);
    const QList<QUuid> counted = cache.referenceCounts().keys();
    EXPECT_EQ(QSet<QUuid>(counted.begin(), counted.end()), idsOf(many));
    ASSERT_TRUE(cache.discardMediaItemsChange(DBOpAdd, many));
    EXPECT_TRUE(cache.referenceCounts().isEmpty());
    EXPECT_TRUE(cache.cachedItemIds().isEmpty());

    const MediaItemPtr item = makeItem("/a/", "1.jpg");
    EXPECT_EQ(cache.referenceCountsText(), QStringLiteral("[]"));
    cache.cacheMediaItemsChange(DBOpAdd, { item });
    cache.cacheMediaItemsChange(DBOpUpdateEdit, { item });
    EXPECT_EQ(cache.referenceCountsText(), QStringLiteral("[(%1,2)]").arg(item->id().toString()));
    cache.discardMediaItemsChange(DBOpAdd, { item });
    EXPECT_EQ(cache.cachedItemIds(), QList<QUuid> { item->id() });
    cache.discardMediaItemsChange(DBOpUpdateEdit, { item });
    EXPECT_TRUE(cache.cachedItemIds().isEmpty());

    EXPECT_TRUE(cache.discardMediaItemsChange(DBOpAdd, { makeItem("/a/", "never.jpg") }));
    for (DBOperationType kind : { DBOpUpdateSidecar, DBOpUpdateFile, DBOpDeletePaths }) {
        EXPECT_TRUE(cache.cacheMediaItemsChange(kind, { item }));
        EXPECT_TRUE(cache.referenceCounts().isEmpty());
    }
    EXPECT_FALSE(cache.cacheMediaItemsChange(DBOperationType(12), { item }));
    EXPECT_FALSE(cache.discardMediaItemsChange(DBOperationType(12), { item }));
}

// A search scoped to a folder and everything below it: items moving out and
// back in are reported once per batch; installation answers only through
// the lists. Folders compare as the file system names them.
TEST_F(UncommitedCacheTest, FolderSearchFollowsItemsOutAndBackIn)
{
    const MediaList items { makeItem("/photos/trip/day1/", "1.jpg"), makeItem("/photos/trip/", "2.jpg"),
                            makeItem("/photos/Trip/", "3.jpg") };
    cache.cacheMediaItemsChange(DBOpAdd, items);
    QSignalSpy ins(&cache, &DBOpsUncommitedCache::filteredIns);
    QSignalSpy outs(&cache, &DBOpsUncommitedCache::filteredOuts);
    MediaList firstIns, firstOuts;
    const QUuid searchId = QUuid::createUuid();
    cache.addSearchFilter(UniPath::fromFolder("/photos/trip/", 1), {}, {}, {}, &firstIns, &firstOuts, searchId);
    EXPECT_EQ(idsOf(firstIns), (QSet<QUuid> { items[0]->id(), items[1]->id() }));
    EXPECT_EQ(idsOf(firstOuts), QSet<QUuid> { items[2]->id() });
    EXPECT_EQ(ins.count() + outs.count(), 0);

    MediaList away;
    for (const MediaItemPtr& item : items)
        away << movedTo(item, "/elsewhere/");
    cache.cacheMediaItemsChange(DBOpAdd, away);
    EXPECT_EQ(ins.count(), 0);
    ASSERT_EQ(outs.count(), 1);
    EXPECT_EQ(spiedIds(outs), idsOf(items));
    EXPECT_EQ(outs.at(0).at(2).toUuid(), searchId);

    outs.clear();
    cache.cacheMediaItemsChange(DBOpAdd, { items[0], items[1] });
    EXPECT_EQ(outs.count(), 0);
    ASSERT_EQ(ins.count(), 1);
    EXPECT_EQ(spiedIds(ins), (QSet<QUuid> { items[0]->id(), items[1]->id() }));
}

// Of two versions of one item in one batch, the later verdict is the one
// reported.
TEST_F(UncommitedCacheTest, TheLatestVerdictOfABatchWins)
{
    const MediaItemPtr item = makeItem("/in/", "1.jpg");
    cache.addSearchFilter(UniPath::fromFolder("/in/", 0), {}, {}, {}, nullptr, nullptr, QUuid::createUuid());
    QSignalSpy ins(&cache, &DBOpsUncommitedCache::filteredIns);
    QSignalSpy outs(&cache, &DBOpsUncommitedCache::filteredOuts);
    cache.cacheMediaItemsChange(DBOpAdd, { movedTo(item, "/out/"), item });
    EXPECT_EQ(outs.count(), 0);
    EXPECT_EQ(spiedIds(ins), QSet<QUuid> { item->id() });
    ins.clear();
    cache.cacheMediaItemsChange(DBOpAdd, { item, movedTo(item, "/out/") });
    EXPECT_EQ(ins.count(), 0);
    EXPECT_EQ(spiedIds(outs), QSet<QUuid> { item->id() });
}

TEST_F(UncommitedCacheTest, SearchWordsAndVirtualPaths)
{
    auto lenses = makeItem("/gear/", "lenses blue sky.jpg");
    auto apart = makeItem("/gear/", "blue cloudy sky.jpg");
    const VirtualPath family(QStringLiteral("kywd:||People|family|"));
    apart->setVirtualPaths(VirtualPaths(VirtualPathList { family }));
    cache.cacheMediaItemsChange(DBOpAdd, { lenses, apart });
    struct Case
    {
        QStringList tokens;
        QStringList exact;
        VirtualPathSet paths;
        QSet<QUuid> in;
    };
    const Case cases[] = {
        { { "lens" }, {}, {}, { lenses->id() } },
        // Each word of a phrase whole, anywhere, as the catalog's query asks.
        { {}, { "Blue SKY" }, {}, { lenses->id(), apart->id() } },
        { {}, { "blue clou" }, {}, {} },
        { { "sky" }, {}, {}, { lenses->id(), apart->id() } },
        { {}, {}, { VirtualPath(QStringLiteral("kywd:||People|")) }, { apart->id() } },
        { { "family" }, {}, {}, { apart->id() } },
        { {}, {}, {}, { lenses->id(), apart->id() } },
    };
    for (const Case& c : cases) {
        cache.removeSearchFilter();
        MediaList ins;
        cache.addSearchFilter(UniPath(), c.tokens, c.exact, c.paths, &ins, nullptr, QUuid::createUuid());
        EXPECT_EQ(idsOf(ins), c.in) << c.tokens.join(',').toStdString() << c.exact.join(',').toStdString();
    }
    auto item = makeItem("/x/", "A#b*c d.jpg");
    EXPECT_EQ(DBOpsUncommitedCacheFilter::searchWords(*item).mid(0, 2), (QStringList { "x", "a" }));
}

// A word of `count` characters drawn from the alphabet by a fixed sequence,
// so that a stretch of twenty of them turns up once.
QString scrambled(const QVector<uint>& alphabet, int count)
{
    QVector<uint> characters;
    characters.reserve(count);
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        characters.append(alphabet.at(int((state >> 16) % quint32(alphabet.size()))));
    }
    return QString::fromUcs4(characters.constData(), characters.size());
}

// The characters of a word from character `from` on, `count` of them.
QString characters(const QString& word, int from, int count)
{
    return QString::fromUcs4(word.toUcs4().mid(from, count).constData(), count);
}

// The catalog's search table as its schema defines it.
QString searchTableDefinition()
{
    QFile schema(QStringLiteral(":/sql/main_init.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return QString();
    const QString script = QString::fromUtf8(schema.readAll());
    const int from = script.indexOf(QLatin1String("CREATE VIRTUAL TABLE EditsSearch"));
    if (from < 0)
        return QString();
    return script.mid(from, script.indexOf(QLatin1String(";;;"), from) - from);
}

// The catalog's search index keeps a word longer than 255 characters only
// by its first 255 characters whole and the texts starting within its first
// and last 255: a search over changes not yet in the catalog finds such a
// word exactly when a search of the index does. Both on the same items: the
// index as the catalog defines it on a file of its own, filled with the
// texts the catalog's writer makes of each item.
TEST(UncommitedCacheLongWords, ASearchFindsALongWordExactlyWhenTheIndexDoes)
{
    QVector<uint> ascii;
    for (uint c = 'a'; c <= 'z'; ++c)
        ascii << c;
    for (uint c = '0'; c <= '9'; ++c)
        ascii << c;
    QVector<uint> kanji;
    for (QChar c : QStringLiteral("日月火水木金土山川田雨雪花鳥風森"))
        kanji << c.unicode();
    // Letters outside the basic plane, two UTF-16 units each.
    QVector<uint> wide;
    for (uint c = 0x20000; c < 0x20010; ++c)
        wide << c;
    const QString asciiWord = scrambled(ascii, 2000);
    const QString kanjiWord = scrambled(kanji, 700);
    const QString wideWord = scrambled(wide, 600);

    QTemporaryDir dir;
    CatalogInspector index(QDir(dir.path()).filePath(QStringLiteral("search.db")));
    ASSERT_TRUE(index.exec(searchTableDefinition()));

    QList<MediaItemPtr> items;
    for (const QString& word : { asciiWord, kanjiWord, wideWord, QStringLiteral("short words only") }) {
        const MediaItemPtr item = makeItem(QStringLiteral("/p/"), word + QStringLiteral(".jpg"));
        const FilePathString& path = item->mediaFile().path();
        ASSERT_TRUE(index.exec(QStringLiteral("INSERT INTO EditsSearch(EditId, Path, FileName) VALUES (?, ?, ?)"),
                               { item->id().toString(), DBUtil::searchPathString(path.folder()),
                                 DBUtil::searchFileNameString(path.fileName()) }));
        items << item;
    }
    const QString other(300, QLatin1Char('z'));
    const struct
    {
        const char* name;
        QString text;
        bool whole;
        int found; // the item the index finds, -1 none
    } cases[] = {
        { "from the start", asciiWord.mid(10, 20), false, 0 },
        { "from the 255th character, longer than 255", asciiWord.mid(254, 600), false, 0 },
        { "255 characters of the start and then others", asciiWord.left(255) + other, false, 0 },
        { "from the middle", asciiWord.mid(1000, 20), false, -1 },
        { "from 256 before the end", asciiWord.right(256).left(20), false, -1 },
        { "from 255 before the end", asciiWord.right(255), false, 0 },
        { "the end", asciiWord.right(30), false, 0 },
        { "the whole word", asciiWord, true, 0 },
        { "its first 255 characters, then others, whole", asciiWord.left(255) + other, true, 0 },
        { "its first 254 characters whole", asciiWord.left(254), true, -1 },
        { "three-byte, from the middle", kanjiWord.mid(300, 20), false, -1 },
        { "three-byte, the end", kanjiWord.right(12), false, 1 },
        { "four-byte, from the 200th character", characters(wideWord, 200, 10), false, 2 },
        { "four-byte, from the 300th character", characters(wideWord, 300, 10), false, -1 },
        { "four-byte, 255 characters then others", characters(wideWord, 0, 255) + other, false, 2 },
        { "four-byte, the end", characters(wideWord, 590, 10), false, 2 },
        { "a short word", QStringLiteral("words"), false, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList terms { c.text };
        QStringList indexed;
        for (const QVariant& id : index.column(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH ?"),
                                               { DBUtil::ftsSearchString(terms, c.whole ? 1 : 0) }))
            indexed << id.toString();
        ASSERT_EQ(indexed, c.found < 0 ? QStringList() : QStringList { items.at(c.found)->id().toString() });
        const DBOpsUncommitedCacheSearchFilter filter(UniPath(), c.whole ? QStringList() : terms,
                                                      c.whole ? terms : QStringList(), {}, QUuid());
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(filter.isIn(*items.at(i)), i == c.found) << "item " << i;
    }
}

// A search over changes not yet in the catalog finds what the search index
// finds for the same item and search text: the index folds case and accents
// (SQLite's unicode61: "Zürich" is found by "zurich"; and as Unicode folds
// case, one character into several: "Straße" is found by "strasse"), splits
// words at every character that is neither a letter, a digit nor one of the
// table's token characters, and the catalog's query asks for each word of a
// quoted phrase whole, anywhere in the row.
TEST(UncommitedCacheSearchText, AFilterFindsWhatTheIndexFindsForPhrasesAndAccents)
{
    QTemporaryDir dir;
    CatalogInspector index(QDir(dir.path()).filePath(QStringLiteral("search.db")));
    const QString definition = searchTableDefinition();
    ASSERT_TRUE(index.exec(definition));
    // The filter's tokenizer takes the token characters the table declares.
    QString declared = QString::fromUtf8(SearchIndexTerms::kTokenCharacters);
    declared.replace(QLatin1Char('\''), QStringLiteral("''"));
    EXPECT_TRUE(definition.contains(QStringLiteral("tokenchars '") + declared + QLatin1Char('\'')));

    QList<MediaItemPtr> items {
        makeItem(QStringLiteral("/trips/Zürich/"), QStringLiteral("Altstadt.jpg")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("new york harbour.jpg")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("york new.jpg")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("Société Générale.jpg")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("Straße.jpg")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("ÅNGSTRÖM.JPG")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("o\u2019neil rock&roll.jpg")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("plain.jpg")),
        makeItem(QStringLiteral("/p/harbour/"), QStringLiteral("lights.jpg")),
        makeItem(QStringLiteral("/p/"), QStringLiteral("\uFB01re GROSSE.jpg")),
    };
    items.at(7)->setVirtualPaths(VirtualPaths(VirtualPathList { VirtualPath(QStringLiteral("kywd:||Places|Café|")) }));
    for (const MediaItemPtr& item : items) {
        const FilePathString& path = item->mediaFile().path();
        ASSERT_TRUE(index.exec(QStringLiteral("INSERT INTO EditsSearch(EditId, Path, FileName, Attributes, "
                                              "VirtualPaths) VALUES (?, ?, ?, ?, ?)"),
                               { item->id().toString(), DBUtil::searchPathString(path.folder()),
                                 DBUtil::searchFileNameString(path.fileName()),
                                 DBUtil::searchAttributesString(*std::static_pointer_cast<ImageMediaItem>(item)),
                                 DBUtil::searchVirtualPathsString(*item) }));
    }
    const struct
    {
        const char* text;
        QList<int> found; // the items the index finds
    } cases[] = {
        { "zurich", { 0 } },
        { "ZÜRICH", { 0 } },
        { "\"zurich\"", { 0 } },
        { "\"zürich\" altstadt", { 0 } },
        { "\"new york\"", { 1, 2 } },
        { "\"york new\"", { 1, 2 } },
        { "\"new harbour\"", { 1 } },
        { "\"new yor\"", {} },
        { "ew yo", { 1, 2 } },
        { "\"societe generale\"", { 3 } },
        { "génér", { 3 } },
        { "strasse", { 4 } },
        { "STRASSE", { 4 } },
        { "straße", { 4 } },
        { "\"strasse\"", { 4 } },
        { "rass", { 4 } },
        { "\u1E9E", { 4, 9 } },
        { "große", { 9 } },
        { "fire", { 9 } },
        { "\uFB01", { 9 } },
        { "\"angstrom\"", { 5 } },
        { "ångström", { 5 } },
        // A right single quote separates words; "&" is a token character.
        { "\"neil\"", { 6 } },
        { "\"rock\"", {} },
        { "\"rock&roll\"", { 6 } },
        { "cafe", { 7 } },
        { "\"café\" plain", { 7 } },
        // A phrase lies within one column: not from the folder's last word
        // into the file name.
        { "harbour\u2019lights", {} },
        { "harbour", { 1, 8 } },
        { "lights", { 8 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The query the catalog's search makes of the text.
        const SearchTextParser search(QString::fromUtf8(c.text));
        QStringList match;
        if (!search.tokens().isEmpty())
            match << DBUtil::ftsSearchString(search.tokens(), 0);
        QStringList exactWords;
        for (const QString& phrase : search.exactTokens())
            exactWords += splitSearchWords(phrase);
        if (!exactWords.isEmpty())
            match << DBUtil::ftsSearchString(exactWords, 1);
        QStringList indexed;
        for (const QVariant& id : index.column(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH ?"),
                                               { match.join(QLatin1Char(' ')) }))
            indexed << id.toString();
        QStringList expected;
        for (int i : c.found)
            expected << items.at(i)->id().toString();
        std::sort(indexed.begin(), indexed.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(indexed, expected);
        const DBOpsUncommitedCacheSearchFilter filter(UniPath(), search, {}, QUuid());
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(filter.isIn(*items.at(i)), c.found.contains(i)) << "item " << i;

        // A smart collection's free-text rule: its words within words (quotes
        // stay in them), asked of the index alone, and of its own filter.
        const QString text = QString::fromUtf8(c.text);
        const QStringList ruleWords = SVDFullText(text).tokens;
        ASSERT_FALSE(ruleWords.isEmpty());
        QStringList ruleIndexed;
        for (const QVariant& id : index.column(QStringLiteral("SELECT EditId FROM EditsSearch WHERE EditsSearch MATCH ?"),
                                               { DBUtil::ftsSearchString(ruleWords, 0) }))
            ruleIndexed << id.toString();
        const MediaItemsQuery rule({ { MPR_FullText, SearchValue(std::make_unique<SVDFullText>(text)) } }, 1,
                                   QStringLiteral("q"));
        const DBOpsUncommitedCacheDynamicPathFilter collection(UniPath(rule.toVirtualPath(), 0));
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(collection.isIn(*items.at(i)), ruleIndexed.contains(items.at(i)->id().toString()))
                << "smart collection, item " << i;
    }
}

// Removed items are reported out by every filter; a receiver may call back
// into the cache from its slot.
TEST_F(UncommitedCacheTest, RemovalsReachEveryFilterAndReceiversMayCallBack)
{
    const VirtualPath family(QStringLiteral("kywd:||People|family|"));
    cache.watchDynamicVirtualPath(family);
    cache.watchDynamicVirtualPath(family);
    cache.addSearchFilter(UniPath::fromFolder("/a/", 1), {}, {}, {}, nullptr, nullptr, QUuid::createUuid());
    QSignalSpy outs(&cache, &DBOpsUncommitedCache::filteredOuts);
    QObject::connect(&cache, &DBOpsUncommitedCache::filteredOuts, [this] { cache.removeSearchFilter(); });
    cache.cacheMediaItemsChange(DBOpMarkDeleted, { makeItem("/b/", "1.jpg") });
    // The watched path once, the search once before it removed itself.
    EXPECT_EQ(outs.count(), 2);

    QSignalSpy ins(&cache, &DBOpsUncommitedCache::filteredIns);
    auto tagged = makeItem("/c/", "1.jpg");
    tagged->setVirtualPaths(VirtualPaths(VirtualPathList { family }));
    cache.cacheMediaItemsChange(DBOpUpdateEdit, { tagged, makeItem("/c/", "2.jpg") });
    ASSERT_EQ(ins.count(), 1);
    EXPECT_EQ(spiedIds(ins), QSet<QUuid> { tagged->id() });
    EXPECT_TRUE(ins.at(0).at(2).isNull());
}

// The rows of a store's in-memory database, each as its columns' texts.
QList<QStringList> rows(const QString& connection, const QString& sql)
{
    QList<QStringList> result;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.exec(sql))
        return result;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        result << row;
    }
    return result;
}

MediaItemPtr withExposure(const MediaItemPtr& item, int iso, const QString& lens)
{
    auto copy = std::make_shared<ImageMediaItem>(*std::static_pointer_cast<ImageMediaItem>(item));
    ImageMediaItemMetadata m = copy->metadata();
    m.iso = iso;
    m.fNumber = 2.8f;
    m.exposureTime = QStringLiteral("1/250 s");
    m.contactEmail = QStringLiteral("Studio@Example.org");
    m.lensName = lens;
    copy->setMetadata(m);
    return copy;
}

// The full-text store holds one row per item, the latest text, until the item
// is discarded; the text is searchable.
TEST(UncommitedCacheSqlStores, FullTextStoreKeepsOneRowPerItem)
{
    FTSDatabasePrivate store;
    const QString connection = store.connectionName();
    EXPECT_FALSE(store.isEnabled());
    ASSERT_TRUE(store.enable());
    ASSERT_TRUE(store.enable());
    const MediaItemPtr first = withExposure(makeItem("/photos/harbour/", "DSCF0001.RAF"), 200, "Summilux");
    store.addItems({ first });
    store.addItems({ withExposure(first, 200, "Noctilux") });
    const QString id = first->id().toString();
    EXPECT_EQ(rows(connection, "SELECT EditId FROM Search"), (QList<QStringList> { { id } }));
    EXPECT_EQ(rows(connection, "SELECT EditId FROM Search WHERE Search MATCH 'noctilux'").size(), 1);
    EXPECT_EQ(rows(connection, "SELECT EditId FROM Search WHERE Search MATCH 'summilux'").size(), 0);
    EXPECT_EQ(rows(connection, "SELECT EditId FROM Search WHERE Search MATCH 'harbour'").size(), 1);
    EXPECT_EQ(store.itemIds(), QList<QUuid> { first->id() });

    const QUuid stranger = QUuid::createUuid();
    EXPECT_EQ(store.discardItems({ stranger, first->id() }), QList<QUuid> { first->id() });
    EXPECT_TRUE(rows(connection, "SELECT EditId FROM Search").isEmpty());
    EXPECT_TRUE(store.discardItems({ first->id() }).isEmpty());
    store.addItems({ first });
    EXPECT_EQ(rows(connection, "SELECT COUNT(*) FROM Search"), (QList<QStringList> { { "1" } }));

    ASSERT_TRUE(store.disable());
    EXPECT_FALSE(store.isEnabled());
    EXPECT_FALSE(QSqlDatabase::contains(connection));
    ASSERT_TRUE(store.enable());
    EXPECT_TRUE(store.itemIds().isEmpty());
}

// The column store's table holds the folder and four properties of each
// item in columns named by the property ids; an item added again has its rows
// rewritten and keeps one search row. Its connection name is the process's
// one: a second store cannot take it over.
TEST(UncommitedCacheSqlStores, ColumnStoreHoldsOneRowOfPropertiesPerItem)
{
    DatabasePrivate store;
    const QString connection = store.connectionName();
    ASSERT_TRUE(store.enable());
    EXPECT_EQ(rows(connection, "SELECT name, lower(type) FROM pragma_table_info('Edits')"),
              (QList<QStringList> { { "EditId", "text" }, { "SearchId", "integer" }, { "Path", "text" },
                                    { "C1702390160", "real" }, { "C1702390159", "integer" },
                                    { "C1702390158", "text" }, { "C1702390152", "text" } }));
    const QString table = rows(connection, "SELECT sql FROM sqlite_master WHERE name = 'Edits'").value(0).value(0);
    EXPECT_TRUE(table.contains("C1702390158 text collate nocase,C1702390152 text collate nocase")) << table.toStdString();
    EXPECT_EQ(rows(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'IdxEdits_%'"),
              (QList<QStringList> { { "5" } }));

    const MediaItemPtr item = withExposure(makeItem("/photos/Trip/", "IMG_0001.CR2"), 400, "Summilux");
    store.addItems({ item });
    store.addItems({ withExposure(item, 800, "Summilux") });
    EXPECT_EQ(rows(connection, "SELECT EditId, Path, ROUND(C1702390160, 4), C1702390159, C1702390158, C1702390152 FROM Edits"),
              (QList<QStringList> { { item->id().toString(), "/photos/Trip/", "2.8", "800", "1/250 s",
                                      "Studio@Example.org" } }));
    EXPECT_EQ(rows(connection, "SELECT COUNT(*) FROM Search"), (QList<QStringList> { { "1" } }));
    EXPECT_EQ(rows(connection, "SELECT E.EditId FROM Edits E, Search S WHERE S.rowid = E.SearchId AND "
                               "Search MATCH 'summilux' AND E.Path = '/PHOTOS/trip/'")
                  .size(),
              1);

    DatabasePrivate second;
    EXPECT_FALSE(second.enable());
    EXPECT_TRUE(store.isEnabled());

    EXPECT_EQ(store.discardItems({ item->id(), QUuid::createUuid() }), QList<QUuid> { item->id() });
    EXPECT_TRUE(rows(connection, "SELECT * FROM Search").isEmpty());
    EXPECT_TRUE(store.itemIds().isEmpty());
}

// Over a SQL store the cache counts and keeps items but runs no filters.
TEST(UncommitedCacheSqlStores, TheCacheOverASqlStoreReportsNoVerdicts)
{
    for (int kind : { DBOpsUncommitedCache::DatabaseStore, DBOpsUncommitedCache::FTSDatabaseStore }) {
        SCOPED_TRACE(kind);
        DBOpsUncommitedCache cache(kind);
        ASSERT_TRUE(cache.setEnabled(true));
        MediaList ins;
        cache.addSearchFilter(UniPath::fromFolder("/a/", 1), {}, {}, {}, &ins, nullptr, QUuid::createUuid());
        QSignalSpy spiedIns(&cache, &DBOpsUncommitedCache::filteredIns);
        QSignalSpy spiedOuts(&cache, &DBOpsUncommitedCache::filteredOuts);
        const MediaItemPtr item = makeItem("/a/", "1.jpg");
        EXPECT_TRUE(cache.cacheMediaItemsChange(DBOpAdd, { item }));
        EXPECT_EQ(cache.cachedItemIds(), QList<QUuid> { item->id() });
        EXPECT_FALSE(cache.filterMediaItemsChange(DBOpUpdateEdit, { item }));
        EXPECT_TRUE(cache.discardMediaItemsChange(DBOpAdd, { item }));
        EXPECT_TRUE(cache.cachedItemIds().isEmpty());
        EXPECT_EQ(spiedIns.count() + spiedOuts.count(), 0);
        EXPECT_TRUE(ins.isEmpty());
        EXPECT_TRUE(cache.setEnabled(false));
    }
}

} // namespace
