#include "LensProfileDatabase.h"

#include "DataChecker.h"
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

const QStringList version1 = {
    QStringLiteral("create table LensProfile ( LensProfileId integer primary key, Model text not null collate "
                   "nocase, bytes text not null )")};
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
const QStringList version3 = {
    QStringLiteral("alter table LensProfile add column Maker text not null default '' collate nocase"),
    QStringLiteral("alter table LensProfile add column CropFactor text not null default '' collate nocase")};

const char* const statements[] = {
    "insert into LensProfile ( Maker, Model, CropFactor, bytes ) values ( :Maker, :Model, :CropFactor, :bytes )",
    "select bytes from LensProfile where Model = :Model",
    "select bytes from LensProfile",
    "select distinct Maker from LensProfile",
    "select distinct Model from LensProfile where Maker = :Maker",
    "select CropFactor from LensProfile where Maker = :Maker and Model = :Model",
    "select bytes from LensProfile where Maker = :Maker and Model = :Model and CropFactor = :CropFactor",
    "select distinct Model from LensProfile",
    "delete from LensProfile",
    "insert into Camera ( Maker, Model, Variant, bytes ) values ( :Maker, :Model, :Variant, :bytes )",
    "select bytes from Camera",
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
};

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
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement())
        return nullptr;
    DataChecker checker;
    auto entry = std::make_unique<Entry>();
    entry->readXml(reader, checker);
    if (reader.hasError() || checker.hasErrors())
        return nullptr;
    return entry;
}

void textColumn(QSqlQuery& query, QStringList& out)
{
    if (query.exec()) {
        while (query.next())
            out.append(query.value(0).toString());
    }
    query.finish();
}

} // namespace

LensProfileDatabase::LensProfileDatabase(const QString& name, QObject* parent)
    : ProfileDatabase(name, 3, parent)
{
    setObjectName(QStringLiteral("LensProfileDatabase-%1").arg(name));
}

LensProfileDatabase::~LensProfileDatabase() = default;

bool LensProfileDatabase::runAll(const QStringList& list)
{
    for (const QString& statement : list) {
        if (!run(statement))
            return false;
    }
    return true;
}

bool LensProfileDatabase::createTables()
{
    return runAll(version1) && runAll(version2) && runAll(version3);
}

bool LensProfileDatabase::upgrade(int foundVersion)
{
    if (foundVersion <= 1 && !runAll(version2))
        return false;
    if (foundVersion <= 2)
        return runAll(version3);
    return true;
}

void LensProfileDatabase::prepareQueries()
{
    for (int i = 0; i < StatementCount; ++i)
        queries[i] = prepared(QLatin1String(statements[i]));
}

bool LensProfileDatabase::clearTables()
{
    bool ok = true;
    for (Statement s : {DeleteLensProfiles, DeleteCameras, DeleteMountSupportsLens, DeleteMountCompatibleWith,
                        DeleteMounts})
        ok = queries[s].exec() && ok;
    return ok;
}

QString LensProfileDatabase::cropFactorText(const XML::Lens& lens)
{
    return lens.cropFactorString.isEmpty() ? QString::number(lens.cropFactor, 'g', 6) : lens.cropFactorString;
}

void LensProfileDatabase::addLensProfile(const XML::Lens& lens, MountLinks& links)
{
    QMutexLocker lock(&mutex);
    QSqlQuery& query = queries[InsertLensProfile];
    query.bindValue(QStringLiteral(":Maker"), lens.displayMaker());
    query.bindValue(QStringLiteral(":Model"), lens.displayModel());
    query.bindValue(QStringLiteral(":CropFactor"), cropFactorText(lens));
    query.bindValue(QStringLiteral(":bytes"), scrambledXml(lens));
    const int id = query.exec() ? query.lastInsertId().toInt() : 0;
    links.lensMounts.insert(id, lens.mounts);
}

void LensProfileDatabase::addCamera(const XML::Camera& camera)
{
    QMutexLocker lock(&mutex);
    QSqlQuery& query = queries[InsertCamera];
    query.bindValue(QStringLiteral(":Maker"), camera.maker);
    query.bindValue(QStringLiteral(":Model"), camera.model);
    query.bindValue(QStringLiteral(":Variant"), camera.variant.isNull() ? QVariant(QVariant::String)
                                                                        : QVariant(camera.variant));
    query.bindValue(QStringLiteral(":bytes"), scrambledXml(camera));
    query.exec();
}

int LensProfileDatabase::insertMount(const QString& name)
{
    QSqlQuery& query = queries[InsertMount];
    query.bindValue(QStringLiteral(":Name"), name);
    return query.exec() ? query.lastInsertId().toInt() : 0;
}

void LensProfileDatabase::addMounts(const MountLinks& links)
{
    QMutexLocker lock(&mutex);
    QHash<QString, int> ids;
    for (auto it = links.compatibility.cbegin(); it != links.compatibility.cend(); ++it)
        ids.insert(it.key(), insertMount(it.key()));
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
            compatible.bindValue(QStringLiteral(":MountId"), ids.value(it.key()));
            compatible.bindValue(QStringLiteral(":CompatibleMountId"), ids.value(name));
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

void LensProfileDatabase::findCamera(const QString& maker, const QString& model, CameraList& out,
                                     double& cropFactor) const
{
    cropFactor = std::numeric_limits<double>::quiet_NaN();
    QMutexLocker lock(&mutex);
    const LensfunFuzzyStrCmp makerCmp(maker, true);
    const LensfunFuzzyStrCmp modelCmp(model, true);
    std::unique_ptr<XML::Camera> best;
    int bestScore = -1;
    QSqlQuery& query = queries[SelectCameras];
    if (query.exec()) {
        while (query.next()) {
            auto camera = cameraFromBytes(query.value(0));
            if (!camera)
                continue;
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
            if (makerScore + modelScore > bestScore) {
                bestScore = makerScore + modelScore;
                best = std::move(camera);
            }
        }
    }
    query.finish();
    if (best && bestScore >= 1) {
        cropFactor = best->cropFactor;
        out.push_back(std::move(best));
    }
}

void LensProfileDatabase::findLensProfile(const QString& cameraMaker, const QString& cameraModel,
                                          const QString& lensMaker, const QString& lensModel, bool allWords,
                                          LensList& out, double& cropFactor) const
{
    XML::Lens pattern;
    pattern.maker = lensMaker.isEmpty() ? cameraMaker : lensMaker;
    pattern.model = lensModel;
    CameraList cameras;
    findCamera(cameraMaker, cameraModel, cameras, cropFactor);
    if (!cameras.empty()) {
        pattern.mounts.append(cameras.front()->mount);
        pattern.cropFactor = cameras.front()->cropFactor;
    }
    XML::completeRanges(pattern.model, XML::Calibration(), pattern);
    const LensMatcher matcher(this, pattern, allWords);

    std::map<int, std::unique_ptr<XML::Lens>> byScore;
    {
        QMutexLocker lock(&mutex);
        QSqlQuery& query = queries[SelectAllLensProfiles];
        if (query.exec()) {
            while (query.next()) {
                auto lens = lensProfileFromBytes(query.value(0));
                if (!lens)
                    continue;
                XML::completeRanges(lens->model, lens->calibration, *lens);
                const int score = matcher.score(*lens);
                if (score > 0)
                    byScore[score] = std::move(lens);
            }
        }
        query.finish();
    }
    if (!byScore.empty())
        out.push_back(std::move(byScore.rbegin()->second));
}

void LensProfileDatabase::fixedLensProfiles(const QString& cameraMaker, const QString& cameraModel, LensList& out,
                                            double& cropFactor) const
{
    CameraList cameras;
    findCamera(cameraMaker, cameraModel, cameras, cropFactor);
    if (cameras.empty() || cameras.front()->mount.isEmpty())
        return;
    {
        QMutexLocker lock(&mutex);
        QSqlQuery& query = queries[SelectFixedLensProfiles];
        query.bindValue(QStringLiteral(":Mount"), cameras.front()->mount);
        LensList found;
        decodeLenses(query, found);
        for (auto& lens : found) {
            if (lens->modelForLang.value(QStringLiteral("en")).contains(QLatin1String("fixed")))
                out.push_back(std::move(lens));
        }
    }
    sortByName(out);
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

void LensProfileDatabase::sortByName(LensList& list)
{
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->displayMaker() + QLatin1Char(' ') + a->model,
                                b->displayMaker() + QLatin1Char(' ') + b->model, Qt::CaseInsensitive) < 0;
    });
}
