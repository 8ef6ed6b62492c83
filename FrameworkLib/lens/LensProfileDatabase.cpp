/*
 * Keeps lens and camera entries in an SQL database as scrambled XML and finds the ones that fit a
 * shot. Adding turns an entry into a row of XML plus a small index record and inserts it;
 * addMounts then links the mounts, once the lens rows have ids. Searching scores the index records
 * and decodes the whole XML just for the winner and for rows whose record does not read. The
 * prepared queries are shared state: lookups and inserts lock the mutex around them, while helpers
 * such as insertMount, decodeLenses, storedLens and storedCamera rely on the caller's lock.
 */
#include "LensProfileDatabase.h"

#include "DataChecker.h"
#include "LensIndexRow.h"
#include "LensfunStrCmp.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Each list holds what one schema version added. Files made with an earlier version have already
// run its lists, so a schema change needs a new list, not an edit to an old one.
const QStringList version1 = {
    QStringLiteral("create table LensProfile ( LensProfileId integer primary key, Model text not null collate "
                   "nocase, bytes text not null )")};
// Mounts relate to each other and to lenses many to many, hence the two link tables. Their unique
// pairs make a repeated link fail on insert instead of being stored twice.
const QStringList version2 = {
    QStringLiteral("create table Camera ( CameraId integer primary key, Maker text not null collate nocase, "
                   "Model text not null collate nocase, Variant text collate nocase, bytes text not null, unique "
                   "( Maker collate nocase, Model collate nocase, Variant collate nocase ) )"),
    QStringLiteral("create table Mount ( MountId integer primary key, Name text not null )"),
    QStringLiteral("create table MountCompatibleWith ( MountId integer not null, CompatibleMountId integer not "
                   "null, unique ( MountId, CompatibleMountId ) foreign key ( MountId ) references Mount ( "
                   "MountId ) foreign key ( CompatibleMountId ) references Mount ( MountId ) )"),
    QStringLiteral("create table MountSupportsLens ( MountId integer not null, LensProfileId integer not null, "
                   "unique ( MountId, LensProfileId ) foreign key ( MountId ) references Mount ( MountId ) "
                   "foreign key ( LensProfileId ) references LensProfile ( LensProfileId ) )")};
// The default is needed because the table may already hold rows, which must get a value for a "not
// null" column.
const QStringList version3 = {
    QStringLiteral("alter table LensProfile add column Maker text not null default '' collate nocase"),
    QStringLiteral("alter table LensProfile add column CropFactor text not null default '' collate nocase")};

// "if not exists": an upgrade cut off half-way runs again.
const QStringList version4 = {
    QStringLiteral("create table if not exists LensIndex ( LensProfileId integer primary key, Summary blob not null )"),
    QStringLiteral("create table if not exists CameraIndex ( CameraId integer primary key, Summary blob not null )")};

// Indexed by the Statement enum, so both must keep the same order and length. Some entries run
// over several literals that the language joins, so a comma left out between two entries would
// merge them and shift the rest.
const char* const statements[] = {
    "insert into LensProfile ( Maker, Model, CropFactor, bytes ) values ( :Maker, :Model, :CropFactor, :bytes )",
    "select bytes from LensProfile where Model = :Model",
    "select distinct Maker from LensProfile",
    "select distinct Model from LensProfile where Maker = :Maker",
    "select CropFactor from LensProfile where Maker = :Maker and Model = :Model",
    "select bytes from LensProfile where Maker = :Maker and Model = :Model and CropFactor = :CropFactor",
    "select distinct Model from LensProfile",
    "delete from LensProfile",
    "insert into Camera ( Maker, Model, Variant, bytes ) values ( :Maker, :Model, :Variant, :bytes )",
    "delete from Camera",
    "insert into Mount ( Name ) values ( :Name )",
    "delete from Mount",
    "insert into MountCompatibleWith ( MountId, CompatibleMountId ) values ( :MountId, :CompatibleMountId )",
    "select cm.Name from Mount m, MountCompatibleWith mcw, Mount cm where m.MountId = mcw.MountId and "
    "mcw.CompatibleMountId = cm.MountId and m.Name = :Name",
    "delete from MountCompatibleWith",
    "insert into MountSupportsLens ( MountId, LensProfileId ) values ( :MountId, :LensProfileId )",
    "select LensProfile.bytes from LensProfile, MountSupportsLens, Mount where LensProfile.LensProfileId = "
    "MountSupportsLens.LensProfileId and MountSupportsLens.MountId = Mount.MountId and Mount.Name = :Mount",
    "delete from MountSupportsLens",
    "insert into LensIndex ( LensProfileId, Summary ) values ( :Id, :Summary )",
    // Rows without an index row (never expected) come back with a null
    // summary and are decoded whole.
    "select p.LensProfileId, i.Summary from LensProfile p left join LensIndex i on i.LensProfileId = "
    "p.LensProfileId order by p.LensProfileId",
    "select bytes from LensProfile where LensProfileId = :Id",
    "delete from LensIndex",
    "insert into CameraIndex ( CameraId, Summary ) values ( :Id, :Summary )",
    "select c.CameraId, i.Summary from Camera c left join CameraIndex i on i.CameraId = c.CameraId order by "
    "c.CameraId",
    "select bytes from Camera where CameraId = :Id",
    "delete from CameraIndex",
};


// Scrambles the XML in place. fromBytes calls the same scramble() to get the text back, so that
// function must undo itself.
template <typename Entry>
QByteArray scrambledXml(const Entry& entry)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    entry.writeXml(writer);
    ProfileDatabase::scramble(bytes);
    return bytes;
}

template <typename Entry>
std::unique_ptr<Entry> fromBytes(const QVariant& value)
{
    QByteArray bytes = value.toByteArray();
    ProfileDatabase::scramble(bytes);
    QXmlStreamReader reader(bytes);
    // Moves past the XML declaration to the root element, where readXml takes over. atEnd() also
    // turns true on a syntax error, so damaged or empty bytes end the loop and give null below.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement())
        return nullptr;
    DataChecker checker;
    auto entry = std::make_unique<Entry>();
    entry->readXml(reader, checker);
    // An entry counts only when the XML was well formed and the checker found no errors; a
    // half-read one is dropped.
    if (reader.hasError() || checker.hasErrors())
        return nullptr;
    return entry;
}

// Completes the ranges before the record is made, so a search can score it as it stands. This
// changes lens, so pass one that may be altered.
QByteArray lensSummary(XML::Lens& lens)
{
    XML::completeRanges(lens.model, lens.calibration, lens);
    return LensIndexRow::ofLens(lens);
}

// True when the index row was read; a row there is but that does not read
// is named in the log, and the search decodes its element whole.
template <typename Entry, typename Read>
bool readIndexRow(const QVariant& row, const char* kind, int id, Entry& entry, Read read)
{
    // A row without an index record comes from the left join as null and turns into empty bytes
    // here. It is refused like a damaged one but not logged. After a refusal entry may be partly
    // filled and must not be used.
    const QByteArray bytes = row.toByteArray();
    const QString why = read(bytes, entry);
    if (why.isEmpty())
        return true;
    if (!bytes.isEmpty())
        qWarning().noquote() << QStringLiteral("lens database: the index row of %1 %2 is not used (%3); it is "
                                               "searched through its whole entry")
                                    .arg(QLatin1String(kind))
                                    .arg(id)
                                    .arg(why);
    return false;
}

// The element of one row, decoded; null when there is none or it does not
// read.
template <typename Entry>
std::unique_ptr<Entry> storedEntry(QSqlQuery& query, int id)
{
    query.bindValue(QStringLiteral(":Id"), id);
    std::unique_ptr<Entry> entry;
    if (query.exec() && query.next())
        entry = fromBytes<Entry>(query.value(0));
    // Resets the shared query, so the statement holds no open cursor until its next use.
    query.finish();
    return entry;
}

// The index row of a stored element; false when the element does not
// decode, which then gets no index row: searches decode it, and skip it, as
// before there was an index.
template <typename Entry, typename Summary>
bool summaryOf(const QVariant& bytes, Summary summary, QByteArray& out)
{
    auto entry = fromBytes<Entry>(bytes);
    if (!entry)
        return false;
    out = summary(*entry);
    return true;
}

bool lensSummaryOf(const QVariant& bytes, QByteArray& out)
{
    return summaryOf<XML::Lens>(bytes, [](XML::Lens& lens) { return lensSummary(lens); }, out);
}

bool cameraSummaryOf(const QVariant& bytes, QByteArray& out)
{
    return summaryOf<XML::Camera>(bytes, [](const XML::Camera& camera) { return LensIndexRow::ofCamera(camera); },
                                  out);
}

bool insertIndexRow(QSqlQuery& insert, int id, bool indexed, const QByteArray& summary)
{
    // Nothing to index counts as success, so one element that does not decode cannot make a whole
    // upgrade fail.
    if (id <= 0 || !indexed)
        return true;
    insert.bindValue(QStringLiteral(":Id"), id);
    insert.bindValue(QStringLiteral(":Summary"), summary);
    return insert.exec();
}

bool insertLensSummary(QSqlQuery& insert, int id, const QVariant& bytes)
{
    QByteArray summary;
    // The id is tested first, which spares decoding the XML of a row that was not stored.
    const bool indexed = id > 0 && lensSummaryOf(bytes, summary);
    return insertIndexRow(insert, id, indexed, summary);
}

bool insertCameraSummary(QSqlQuery& insert, int id, const QVariant& bytes)
{
    QByteArray summary;
    const bool indexed = id > 0 && cameraSummaryOf(bytes, summary);
    return insertIndexRow(insert, id, indexed, summary);
}

// Appends the first column of each row; a query that fails adds nothing. Clearing the list is left
// to the caller.
void textColumn(QSqlQuery& query, QStringList& out)
{
    if (query.exec()) {
        while (query.next())
            out.append(query.value(0).toString());
    }
    query.finish();
}

} // namespace

// The 4 goes with the four version lists; a fifth list needs a higher number here and its own step
// in createTables and upgrade.
LensProfileDatabase::LensProfileDatabase(const QString& name, QObject* parent)
    : ProfileDatabase(name, 4, parent)
{
    setObjectName(QStringLiteral("LensProfileDatabase-%1").arg(name));
}

LensProfileDatabase::~LensProfileDatabase() = default;

// Stops at the first failure, since later statements build on tables made by earlier ones.
bool LensProfileDatabase::runAll(const QStringList& list)
{
    for (const QString& statement : list) {
        if (!run(statement))
            return false;
    }
    return true;
}

// A new file runs the same steps as an upgraded one, so both end with the same tables.
bool LensProfileDatabase::createTables()
{
    return runAll(version1) && runAll(version2) && runAll(version3) && runAll(version4);
}

// Runs just the steps the file lacks: from version 2 it skips version2, then runs version3 and
// version4 and fills the index. The order matters, as indexing reads the older tables and writes
// to those of version4.
bool LensProfileDatabase::upgrade(int foundVersion)
{
    if (foundVersion <= 1 && !runAll(version2))
        return false;
    if (foundVersion <= 2 && !runAll(version3))
        return false;
    return runAll(version4) && indexStoredRows();
}

// Gives index records to elements stored before there was an index. Selecting just the rows
// without one lets an interrupted run go on where it stopped. It prepares its own inserts and so
// does not depend on prepareQueries.
bool LensProfileDatabase::indexStoredRows()
{
    QSqlQuery lenses(database);
    QSqlQuery insertLens = prepared(QLatin1String(statements[InsertLensIndex]));
    if (!lenses.exec(QStringLiteral("select LensProfileId, bytes from LensProfile where LensProfileId not in ( "
                                    "select LensProfileId from LensIndex )")))
        return false;
    while (lenses.next()) {
        if (!insertLensSummary(insertLens, lenses.value(0).toInt(), lenses.value(1)))
            return false;
    }
    QSqlQuery cameras(database);
    QSqlQuery insertCamera = prepared(QLatin1String(statements[InsertCameraIndex]));
    if (!cameras.exec(QStringLiteral(
            "select CameraId, bytes from Camera where CameraId not in ( select CameraId from CameraIndex )")))
        return false;
    while (cameras.next()) {
        if (!insertCameraSummary(insertCamera, cameras.value(0).toInt(), cameras.value(1)))
            return false;
    }
    return true;
}

// The tables must exist by now, because a statement that names a missing table cannot be prepared.
void LensProfileDatabase::prepareQueries()
{
    for (int i = 0; i < StatementCount; ++i)
        queries[i] = prepared(QLatin1String(statements[i]));
}

bool LensProfileDatabase::clearTables()
{
    bool ok = true;
    // exec() stands to the left of ok, so a failed delete does not keep the later ones from
    // running; the result still reports it.
    for (Statement s : {DeleteLensIndex, DeleteLensProfiles, DeleteCameraIndex, DeleteCameras,
                        DeleteMountSupportsLens, DeleteMountCompatibleWith, DeleteMounts})
        ok = queries[s].exec() && ok;
    return ok;
}

// Prefers the text the entry came with. The database compares crop factors as text, so "1.5" does
// not find "1.50"; a caller of lensProfiles should pass back exactly what cropFactors returned. A
// plain number is written with up to six significant digits.
QString LensProfileDatabase::cropFactorText(const XML::Lens& lens)
{
    return lens.cropFactorString.isEmpty() ? QString::number(lens.cropFactor, 'g', 6) : lens.cropFactorString;
}

// Makes the complete row without touching the database, so the costly XML work happens before
// addLensRow takes the lock.
LensDatabaseRow LensProfileDatabase::lensRow(const XML::Lens& lens)
{
    LensDatabaseRow row;
    row.maker = lens.displayMaker();
    row.model = lens.displayModel();
    row.extra = cropFactorText(lens);
    row.bytes = scrambledXml(lens);
    // The record is made from the stored bytes, not from lens, so it describes what a later read
    // will give, and an entry that does not read back gets none.
    row.indexed = lensSummaryOf(row.bytes, row.summary);
    row.mounts = lens.mounts;
    return row;
}

LensDatabaseRow LensProfileDatabase::cameraRow(const XML::Camera& camera)
{
    LensDatabaseRow row;
    row.maker = camera.maker;
    row.model = camera.model;
    // A camera without a variant is stored as SQL null, not as empty text. SQLite treats nulls as
    // distinct in a unique constraint, so several such cameras may share maker and model.
    row.extra = camera.variant.isNull() ? QVariant(QVariant::String) : QVariant(camera.variant);
    row.bytes = scrambledXml(camera);
    row.indexed = cameraSummaryOf(row.bytes, row.summary);
    return row;
}

void LensProfileDatabase::addLensProfile(const XML::Lens& lens, MountLinks& links)
{
    addLensRow(lensRow(lens), links);
}

void LensProfileDatabase::addCamera(const XML::Camera& camera)
{
    addCameraRow(cameraRow(camera));
}

void LensProfileDatabase::addLensRow(const LensDatabaseRow& row, MountLinks& links)
{
    // Held to the end, so that no other thread can use the shared insert between exec() and
    // lastInsertId().
    QMutexLocker lock(&mutex);
    QSqlQuery& query = queries[InsertLensProfile];
    query.bindValue(QStringLiteral(":Maker"), row.maker);
    query.bindValue(QStringLiteral(":Model"), row.model);
    query.bindValue(QStringLiteral(":CropFactor"), row.extra);
    query.bindValue(QStringLiteral(":bytes"), row.bytes);
    // An id of 0 marks a failed insert, for which insertIndexRow writes nothing.
    const int id = query.exec() ? query.lastInsertId().toInt() : 0;
    insertIndexRow(queries[InsertLensIndex], id, row.indexed, row.summary);
    // The mounts are just collected here, under the id of the lens row; addMounts must be called
    // later with the same links to store them.
    links.lensMounts.insert(id, row.mounts);
}

void LensProfileDatabase::addCameraRow(const LensDatabaseRow& row)
{
    QMutexLocker lock(&mutex);
    QSqlQuery& query = queries[InsertCamera];
    query.bindValue(QStringLiteral(":Maker"), row.maker);
    query.bindValue(QStringLiteral(":Model"), row.model);
    query.bindValue(QStringLiteral(":Variant"), row.extra);
    query.bindValue(QStringLiteral(":bytes"), row.bytes);
    // A camera that repeats a stored maker, model and variant is refused by the unique constraint
    // and then gets no index record either.
    if (query.exec())
        insertIndexRow(queries[InsertCameraIndex], query.lastInsertId().toInt(), row.indexed, row.summary);
}

// Returns the new row's id, or 0 when the insert failed. The caller holds the mutex.
int LensProfileDatabase::insertMount(const QString& name)
{
    QSqlQuery& query = queries[InsertMount];
    query.bindValue(QStringLiteral(":Name"), name);
    return query.exec() ? query.lastInsertId().toInt() : 0;
}

// Works in two rounds: first each mount name gets a row and an id, then the links are written, as
// they consist of ids. It needs the lens ids that addLensRow gathered, so it comes after the
// lenses.
void LensProfileDatabase::addMounts(const MountLinks& links)
{
    QMutexLocker lock(&mutex);
    QHash<QString, int> ids;
    for (auto it = links.compatibility.cbegin(); it != links.compatibility.cend(); ++it)
        ids.insert(it.key(), insertMount(it.key()));
    // Gives a row to names that are mentioned but have no compatibility entry of their own, so
    // their links can still be stored. Noting the id at once keeps a second mention from adding
    // another row.
    const auto addMissing = [&](const QStringList& names, const char* message) {
        for (const QString& name : names) {
            if (!ids.contains(name)) {
                qDebug() << message << name;
                ids.insert(name, insertMount(name));
            }
        }
    };
    for (const QStringList& names : links.compatibility)
        addMissing(names, "found missing compat mount");
    for (const QStringList& names : links.lensMounts)
        addMissing(names, "found missing supporting mount");

    QSqlQuery& compatible = queries[InsertMountCompatibleWith];
    for (auto it = links.compatibility.cbegin(); it != links.compatibility.cend(); ++it) {
        for (const QString& name : it.value()) {
            // Links run one way: if A lists B, compatibleMounts(A) returns B, but
            // compatibleMounts(B) returns A only when B lists it too.
            compatible.bindValue(QStringLiteral(":MountId"), ids.value(it.key()));
            compatible.bindValue(QStringLiteral(":CompatibleMountId"), ids.value(name));
            // The result is not looked at: a pair listed twice is refused by the unique constraint
            // and the loop goes on.
            compatible.exec();
        }
    }
    QSqlQuery& supports = queries[InsertMountSupportsLens];
    for (auto it = links.lensMounts.cbegin(); it != links.lensMounts.cend(); ++it) {
        for (const QString& name : it.value()) {
            supports.bindValue(QStringLiteral(":MountId"), ids.value(name));
            supports.bindValue(QStringLiteral(":LensProfileId"), it.key());
            supports.exec();
        }
    }
}

void LensProfileDatabase::makers(QStringList& out) const
{
    // The text lists are emptied first, whereas the lookups that return lenses or cameras append
    // to what the caller passes.
    out.clear();
    QMutexLocker lock(&mutex);
    textColumn(queries[SelectMakers], out);
}

void LensProfileDatabase::models(QStringList& out) const
{
    out.clear();
    QMutexLocker lock(&mutex);
    textColumn(queries[SelectModels], out);
}

void LensProfileDatabase::modelsForMaker(const QString& maker, QStringList& out) const
{
    out.clear();
    QMutexLocker lock(&mutex);
    queries[SelectModelsForMaker].bindValue(QStringLiteral(":Maker"), maker);
    textColumn(queries[SelectModelsForMaker], out);
}

void LensProfileDatabase::cropFactors(const QString& maker, const QString& model, QStringList& out) const
{
    out.clear();
    QMutexLocker lock(&mutex);
    // This statement has no "distinct", so two entries of one maker and model with equal crop
    // factors give the same text twice.
    QSqlQuery& query = queries[SelectCropFactors];
    query.bindValue(QStringLiteral(":Maker"), maker);
    query.bindValue(QStringLiteral(":Model"), model);
    textColumn(query, out);
}

QStringList LensProfileDatabase::compatibleMounts(const QString& mount) const
{
    QStringList out;
    QMutexLocker lock(&mutex);
    queries[SelectCompatibleMounts].bindValue(QStringLiteral(":Name"), mount);
    textColumn(queries[SelectCompatibleMounts], out);
    return out;
}

// Appends each entry that decodes and leaves out the others without a message. The caller holds
// the mutex.
void LensProfileDatabase::decodeLenses(QSqlQuery& query, LensList& out) const
{
    if (query.exec()) {
        while (query.next()) {
            if (auto lens = lensProfileFromBytes(query.value(0)))
                out.push_back(std::move(lens));
        }
    }
    query.finish();
}

// Matches the model under any maker, without regard to ASCII case because of the column's
// collation.
void LensProfileDatabase::lensProfilesForModel(const QString& model, LensList& out) const
{
    QMutexLocker lock(&mutex);
    queries[SelectLensProfilesForModel].bindValue(QStringLiteral(":Model"), model);
    decodeLenses(queries[SelectLensProfilesForModel], out);
}

void LensProfileDatabase::lensProfiles(const QString& maker, const QString& model, const QString& cropFactor,
                                       LensList& out) const
{
    QMutexLocker lock(&mutex);
    QSqlQuery& query = queries[SelectLensProfiles];
    query.bindValue(QStringLiteral(":Maker"), maker);
    query.bindValue(QStringLiteral(":Model"), model);
    query.bindValue(QStringLiteral(":CropFactor"), cropFactor);
    decodeLenses(query, out);
}

// Finds the single best camera by adding the maker and model scores. Each name that is given must
// score above 0, or the row is dropped, however well the other one fits.
void LensProfileDatabase::findCamera(const QString& maker, const QString& model, CameraList& out,
                                     double& cropFactor) const
{
    // Stays NaN when no camera is found, so callers can tell an unknown crop factor from a real
    // one.
    cropFactor = std::numeric_limits<double>::quiet_NaN();
    QMutexLocker lock(&mutex);
    const LensfunFuzzyStrCmp makerCmp(maker, true);
    const LensfunFuzzyStrCmp modelCmp(model, true);
    int bestId = 0;
    int bestScore = -1;
    QSqlQuery& query = queries[SelectCameraIndex];
    if (query.exec()) {
        while (query.next()) {
            const int id = query.value(0).toInt();
            XML::Camera summary;
            std::unique_ptr<XML::Camera> whole;
            const XML::Camera* camera = &summary;
            if (!readIndexRow(query.value(1), "camera", id, summary, LensIndexRow::readCamera)) {
                // Runs inside the loop over the index, which is possible because it uses a
                // different prepared query from the one being stepped through.
                whole = storedCamera(id);
                if (!whole)
                    continue;
                camera = whole.get();
            }
            // An empty name adds nothing and drops nothing.
            int makerScore = 0;
            if (!maker.isEmpty()) {
                makerScore = makerCmp.compareWithNames(camera->maker, camera->makerForLang);
                if (makerScore <= 0)
                    continue;
            }
            int modelScore = 0;
            if (!model.isEmpty()) {
                modelScore = modelCmp.compareWithNames(camera->model, camera->modelForLang);
                if (modelScore <= 0)
                    continue;
            }
            // The strict comparison keeps the earliest row among equal scores, in order of
            // CameraId.
            if (makerScore + modelScore > bestScore) {
                bestScore = makerScore + modelScore;
                bestId = id;
            }
        }
    }
    query.finish();
    // With both names empty each row scores 0, so the search ends here with no camera instead of
    // returning the first row.
    if (bestScore < 1)
        return;
    // The index record of a camera holds just its names; crop factor and mount have to come from
    // the whole element.
    if (auto best = storedCamera(bestId)) {
        cropFactor = best->cropFactor;
        out.push_back(std::move(best));
    }
}

void LensProfileDatabase::findLensProfile(const QString& cameraMaker, const QString& cameraModel,
                                          const QString& lensMaker, const QString& lensModel, bool allWords,
                                          LensList& out, double& cropFactor) const
{
    XML::Lens pattern;
    // Without a lens maker the camera's maker stands in, so the search favours lenses of the same
    // make.
    pattern.maker = lensMaker.isEmpty() ? cameraMaker : lensMaker;
    pattern.model = lensModel;
    CameraList cameras;
    // findCamera locks the mutex itself, so it has to run before this method takes the lock.
    findCamera(cameraMaker, cameraModel, cameras, cropFactor);
    if (!cameras.empty()) {
        pattern.mounts.append(cameras.front()->mount);
        pattern.cropFactor = cameras.front()->cropFactor;
    }
    // The calibration passed is empty, so the model name is what can supply missing ranges, such
    // as 18 to 55 from "18-55mm".
    XML::completeRanges(pattern.model, XML::Calibration(), pattern);
    // Made before the lock is taken, because it is handed this database, whose lookups such as
    // compatibleMounts lock the mutex themselves.
    const LensMatcher matcher(this, pattern, allWords);

    // The row of each score that comes last in row order, as the rows are
    // stored.
    std::map<int, int> byScore;
    QMutexLocker lock(&mutex);
    QSqlQuery& query = queries[SelectLensIndex];
    if (query.exec()) {
        while (query.next()) {
            const int id = query.value(0).toInt();
            XML::Lens summary;
            std::unique_ptr<XML::Lens> whole;
            const XML::Lens* lens = &summary;
            if (!readIndexRow(query.value(1), "lens", id, summary, LensIndexRow::readLens)) {
                whole = storedLens(id);
                if (!whole)
                    continue;
                // Index records were completed when they were written; a whole entry has to be
                // completed here to be scored on equal terms.
                XML::completeRanges(whole->model, whole->calibration, *whole);
                lens = whole.get();
            }
            const int score = matcher.score(*lens);
            // Scores of 0 or less rule a lens out. If rows 3 and 9 both score 50, row 9 replaces
            // row 3, unlike in findCamera, where the first one stays.
            if (score > 0)
                byScore[score] = id;
        }
    }
    query.finish();
    if (byScore.empty())
        return;
    // The map is sorted by score, so its last element is the best. At most one lens is added to
    // out.
    if (auto best = storedLens(byScore.rbegin()->second)) {
        XML::completeRanges(best->model, best->calibration, *best);
        out.push_back(std::move(best));
    }
}

void LensProfileDatabase::fixedLensProfiles(const QString& cameraMaker, const QString& cameraModel, LensList& out,
                                            double& cropFactor) const
{
    CameraList cameras;
    findCamera(cameraMaker, cameraModel, cameras, cropFactor);
    // Without a camera or a mount name there is nothing to select lenses by; out then stays as it
    // was, unsorted.
    if (cameras.empty() || cameras.front()->mount.isEmpty())
        return;
    {
        QMutexLocker lock(&mutex);
        QSqlQuery& query = queries[SelectFixedLensProfiles];
        query.bindValue(QStringLiteral(":Mount"), cameras.front()->mount);
        LensList found;
        decodeLenses(query, found);
        for (auto& lens : found) {
            // Reads just the English name and minds the case, so a lens without an "en" name, or
            // with "Fixed" in it, is left out.
            if (lens->modelForLang.value(QStringLiteral("en")).contains(QLatin1String("fixed")))
                out.push_back(std::move(lens));
        }
    }
    // Sorts the whole list, including entries the caller had in it before. The block above has
    // already released the lock.
    sortByName(out);
}

// Null when the id is not stored or its element does not decode. The caller holds the mutex, as
// for storedCamera.
std::unique_ptr<XML::Lens> LensProfileDatabase::storedLens(int id) const
{
    return storedEntry<XML::Lens>(queries[SelectLensProfileById], id);
}

std::unique_ptr<XML::Camera> LensProfileDatabase::storedCamera(int id) const
{
    return storedEntry<XML::Camera>(queries[SelectCameraById], id);
}

std::unique_ptr<XML::Lens> LensProfileDatabase::lensProfileFromBytes(const QVariant& bytes)
{
    return fromBytes<XML::Lens>(bytes);
}

std::unique_ptr<XML::Camera> LensProfileDatabase::cameraFromBytes(const QVariant& bytes)
{
    auto camera = fromBytes<XML::Camera>(bytes);
    return camera;
}

// Orders by display maker and model, ignoring case. std::sort is not stable, so entries with equal
// names may come in any order. The list must hold no null pointers.
void LensProfileDatabase::sortByName(LensList& list)
{
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->displayMaker() + QLatin1Char(' ') + a->model,
                                b->displayMaker() + QLatin1Char(' ') + b->model, Qt::CaseInsensitive) < 0;
    });
}
