/*
 * Stores camera profiles, the identities that lead to them, and DCPs in three SQLite tables, and
 * rebuilds records and DCPs from the stored bytes. The protected overrides supply the schema, the
 * prepared statements and the emptying of the tables. The public operations bind values to those
 * shared statements, which is why they take the mutex before the first bind. Bytes pass through
 * scramble() on the way in and again on the way out, before they are parsed.
 */
#include "CameraProfileDatabase.h"

#include "DcpFile.h"
#include "DngCameraProfile.h"

#include <QMutexLocker>
#include <QSet>
#include <QVariant>

CameraProfileDatabase::CameraProfileDatabase(const QString& name, QObject* parent)
    : ProfileDatabase(name, 1, parent)
{
    // metaObject() gives this class while the constructor runs, so the name "A" makes the object
    // name "CameraProfileDatabase-A".
    setObjectName(QStringLiteral("%1-%2").arg(QString::fromLatin1(metaObject()->className()), name));
}

CameraProfileDatabase::~CameraProfileDatabase() = default;

// Stops at the first statement that fails. Several profiles may share one UniqueCameraModel, since
// that column is not unique, but a make and model pair leads to one profile at most, and a DCP
// pair is stored once.
bool CameraProfileDatabase::createTables()
{
    return run(QStringLiteral("create table CameraProfile ( CameraProfileId integer primary key, "
                              "UniqueCameraModel text not null collate nocase, Supported bool, bytes text not null )")) &&
           run(QStringLiteral("create table CameraIdentity ( CameraIdentityId integer primary key, "
                              "Make text not null collate nocase, Model text not null collate nocase, "
                              "CameraProfileId integer not null, unique ( Make collate nocase, Model collate nocase ), "
                              "foreign key( CameraProfileId ) references CameraProfile( CameraProfileId ) )")) &&
           run(QStringLiteral("create table DCP ( DCPId integer primary key, UniqueCameraModel text not null, "
                              "ProfileName text not null, bytes text not null, "
                              "unique ( UniqueCameraModel, ProfileName ) )"));
}

// SQLite checks a statement against the schema when it is prepared, so the tables have to exist by
// then. Each query is prepared once and reused with new values.
void CameraProfileDatabase::prepareQueries()
{
    insertCameraProfileQuery = prepared(QStringLiteral(
        "insert into CameraProfile ( UniqueCameraModel, Supported, bytes ) values ( :UniqueCameraModel, :Supported, :bytes )"));
    // Make and Model need no table name, as only CameraIdentity has them; their nocase columns
    // make the comparison ignore case.
    selectUniqueCameraModelQuery = prepared(QStringLiteral(
        "select CameraProfile.UniqueCameraModel from CameraProfile, CameraIdentity where "
        "CameraProfile.CameraProfileId = CameraIdentity.CameraProfileId and Make = :Make and Model = :Model"));
    selectBytesByMakeModelQuery = prepared(QStringLiteral(
        "select CameraProfile.bytes from CameraProfile, CameraIdentity where "
        "CameraProfile.CameraProfileId = CameraIdentity.CameraProfileId and Make = :Make and Model = :Model"));
    // Finds unsupported profiles too: Supported is tested only by the query for the camera lists.
    selectBytesByUniqueCameraModelQuery = prepared(
        QStringLiteral("select CameraProfile.bytes from CameraProfile where UniqueCameraModel = :UniqueCameraModel"));
    deleteCameraProfilesQuery = prepared(QStringLiteral("delete from CameraProfile"));
    insertCameraIdentityQuery = prepared(QStringLiteral(
        "insert into CameraIdentity ( Make, Model, CameraProfileId ) values ( :Make, :Model, :CameraProfileId )"));
    deleteCameraIdentitiesQuery = prepared(QStringLiteral("delete from CameraIdentity"));
    insertDcpQuery = prepared(QStringLiteral(
        "insert into DCP ( UniqueCameraModel, ProfileName, bytes ) values ( :UniqueCameraModel, :ProfileName, :bytes )"));
    selectDcpBytesQuery = prepared(QStringLiteral(
        "select bytes from DCP where UniqueCameraModel = :UniqueCameraModel and ProfileName = :ProfileName"));
    deleteDcpsQuery = prepared(QStringLiteral("delete from DCP"));
    // The identity key grows with each insert, so this is the order of storing.
    // supportedCamerasByMake() depends on it to meet a profile's first identity first.
    selectSupportedQuery = prepared(QStringLiteral(
        "select CameraIdentity.Make, CameraIdentity.Model, CameraProfile.UniqueCameraModel from CameraIdentity, "
        "CameraProfile where CameraIdentity.CameraProfileId = CameraProfile.CameraProfileId and Supported "
        "order by CameraIdentity.CameraIdentityId"));
}

// Identities go before the profiles they refer to: with foreign keys enforced, SQLite refuses to
// delete a profile that still has an identity.
bool CameraProfileDatabase::clearTables()
{
    deleteDcpsQuery.exec();
    deleteCameraIdentitiesQuery.exec();
    return deleteCameraProfilesQuery.exec();
}

// Stores the profile row first, because its new key links the identities to it; if that insert
// fails, no identity is written. A caller that needs the plain bytes, for a checksum say, must use
// them before this call.
void CameraProfileDatabase::addCameraProfile(QByteArray& bytes, const Identities& identities,
                                             const QString& uniqueCameraModel, bool supported)
{
    QMutexLocker lock(&mutex);
    scramble(bytes);
    insertCameraProfileQuery.bindValue(QStringLiteral(":UniqueCameraModel"), uniqueCameraModel);
    insertCameraProfileQuery.bindValue(QStringLiteral(":Supported"), supported);
    insertCameraProfileQuery.bindValue(QStringLiteral(":bytes"), bytes);
    if (!insertCameraProfileQuery.exec())
        return;
    const qlonglong id = insertCameraProfileQuery.lastInsertId().toLongLong();
    for (const CameraProfileData::CameraIdentity& identity : identities) {
        insertCameraIdentityQuery.bindValue(QStringLiteral(":Make"), identity.make);
        insertCameraIdentityQuery.bindValue(QStringLiteral(":Model"), identity.model);
        insertCameraIdentityQuery.bindValue(QStringLiteral(":CameraProfileId"), id);
        // A make and model already in the table break the unique rule and fail here; that identity
        // is skipped and the loop goes on with the rest.
        insertCameraIdentityQuery.exec();
    }
}

// If the pair of unique model and profile name is already stored, the insert fails and the earlier
// DCP stays.
void CameraProfileDatabase::addDcp(QByteArray& bytes, const QString& uniqueCameraModel, const QString& profileName)
{
    QMutexLocker lock(&mutex);
    scramble(bytes);
    insertDcpQuery.bindValue(QStringLiteral(":UniqueCameraModel"), uniqueCameraModel);
    insertDcpQuery.bindValue(QStringLiteral(":ProfileName"), profileName);
    insertDcpQuery.bindValue(QStringLiteral(":bytes"), bytes);
    insertDcpQuery.exec();
}

// Runs a query whose values the caller has bound, while the caller still holds the mutex. Only the
// first row counts.
std::unique_ptr<CameraProfileData> CameraProfileDatabase::recordFrom(QSqlQuery& query)
{
    std::unique_ptr<CameraProfileData> record;
    if (query.exec() && query.next()) {
        QByteArray bytes = query.value(0).toByteArray();
        // The same call that scrambled the bytes for storing restores them here.
        scramble(bytes);
        record = std::make_unique<CameraProfileData>();
        if (!record->parseXML(bytes))
            record.reset();
    }
    // Reached on both paths: an unfinished select would keep its cursor, and with it a read lock,
    // open in SQLite.
    query.finish();
    return record;
}

std::unique_ptr<CameraProfileData> CameraProfileDatabase::cameraProfileForMakeModel(const QString& make,
                                                                                     const QString& model)
{
    QMutexLocker lock(&mutex);
    selectBytesByMakeModelQuery.bindValue(QStringLiteral(":Make"), make);
    selectBytesByMakeModelQuery.bindValue(QStringLiteral(":Model"), model);
    return recordFrom(selectBytesByMakeModelQuery);
}

std::unique_ptr<CameraProfileData> CameraProfileDatabase::cameraProfileForUniqueCameraModel(
    const QString& uniqueCameraModel)
{
    QMutexLocker lock(&mutex);
    selectBytesByUniqueCameraModelQuery.bindValue(QStringLiteral(":UniqueCameraModel"), uniqueCameraModel);
    return recordFrom(selectBytesByUniqueCameraModelQuery);
}

// Both names compare exactly, so pass them as the stored record spells them.
std::unique_ptr<DngCameraProfile> CameraProfileDatabase::dcpProfile(const QString& uniqueCameraModel,
                                                                    const QString& profileName)
{
    QMutexLocker lock(&mutex);
    selectDcpBytesQuery.bindValue(QStringLiteral(":UniqueCameraModel"), uniqueCameraModel);
    selectDcpBytesQuery.bindValue(QStringLiteral(":ProfileName"), profileName);
    std::unique_ptr<DngCameraProfile> profile;
    if (selectDcpBytesQuery.exec() && selectDcpBytesQuery.next()) {
        QByteArray bytes = selectDcpBytesQuery.value(0).toByteArray();
        scramble(bytes);
        profile = std::make_unique<DngCameraProfile>();
        if (!DcpFile::parse(std::vector<uint8_t>(bytes.cbegin(), bytes.cend()), *profile))
            profile.reset();
    }
    selectDcpBytesQuery.finish();
    return profile;
}

// Reads the name column alone, without restoring or parsing the profile bytes. The spelling
// returned is the stored one.
QString CameraProfileDatabase::uniqueCameraModelFor(const QString& make, const QString& model)
{
    QMutexLocker lock(&mutex);
    selectUniqueCameraModelQuery.bindValue(QStringLiteral(":Make"), make);
    selectUniqueCameraModelQuery.bindValue(QStringLiteral(":Model"), model);
    QString uniqueCameraModel;
    if (selectUniqueCameraModelQuery.exec() && selectUniqueCameraModelQuery.next())
        uniqueCameraModel = selectUniqueCameraModelQuery.value(0).toString();
    selectUniqueCameraModelQuery.finish();
    return uniqueCameraModel;
}

// One entry for each identity: a profile with three identities gives three.
void CameraProfileDatabase::supportedCameras(CameraList& cameras)
{
    QMutexLocker lock(&mutex);
    cameras.clear();
    if (selectSupportedQuery.exec())
        while (selectSupportedQuery.next())
            cameras.append({selectSupportedQuery.value(0).toString(), selectSupportedQuery.value(1).toString()});
    selectSupportedQuery.finish();
}

// Goes by unique model over all makes: if "U" is stored with ("A", "M1") and then ("B", "M2"),
// only A, U, M1 results from it.
void CameraProfileDatabase::supportedCamerasByMake(CamerasByMake& cameras)
{
    QMutexLocker lock(&mutex);
    cameras.clear();
    QSet<QString> seen;
    if (selectSupportedQuery.exec())
        while (selectSupportedQuery.next()) {
            const QString uniqueCameraModel = selectSupportedQuery.value(2).toString();
            if (seen.contains(uniqueCameraModel))
                continue;
            seen.insert(uniqueCameraModel);
            cameras[selectSupportedQuery.value(0).toString()][uniqueCameraModel] =
                selectSupportedQuery.value(1).toString();
        }
    selectSupportedQuery.finish();
}
