#pragma once

#include "CameraProfileData.h"
#include "ProfileDatabase.h"

#include <QMap>
#include <QPair>
#include <QVector>

#include <memory>

class DngCameraProfile;

// The SQLite store of camera profile files: XML camera profiles with the
// camera identities (make and model) they serve, and DCP files under their
// unique camera model and profile name. Make, model and the profiles'
// unique camera model compare ignoring case; a DCP's names compare exactly.
// Stored bytes are scrambled. Every operation holds the database mutex.
class CameraProfileDatabase : public ProfileDatabase
{
    Q_OBJECT

public:
    using Identities = std::vector<CameraProfileData::CameraIdentity>;
    using CameraList = QVector<QPair<QString, QString>>;
    // make -> unique camera model -> model
    using CamerasByMake = QMap<QString, QMap<QString, QString>>;

    explicit CameraProfileDatabase(const QString& name, QObject* parent = nullptr);
    ~CameraProfileDatabase() override;

    // bytes is scrambled in place. An identity already stored for another
    // profile stays with that one.
    void addCameraProfile(QByteArray& bytes, const Identities& identities, const QString& uniqueCameraModel,
                          bool supported);
    // bytes is scrambled in place.
    void addDcp(QByteArray& bytes, const QString& uniqueCameraModel, const QString& profileName);

    // The stored record, or null when there is none or it no longer parses.
    std::unique_ptr<CameraProfileData> cameraProfileForMakeModel(const QString& make, const QString& model);
    std::unique_ptr<CameraProfileData> cameraProfileForUniqueCameraModel(const QString& uniqueCameraModel);
    // The stored DCP, or null when there is none or it does not parse.
    std::unique_ptr<DngCameraProfile> dcpProfile(const QString& uniqueCameraModel, const QString& profileName);
    // Empty when the camera is not stored.
    QString uniqueCameraModelFor(const QString& make, const QString& model);

    // Make and model of every identity of a supported profile, in the order
    // they were stored.
    void supportedCameras(CameraList& cameras);
    // Each supported profile once, under its first identity.
    void supportedCamerasByMake(CamerasByMake& cameras);

protected:
    bool createTables() override;
    void prepareQueries() override;
    bool clearTables() override;

private:
    std::unique_ptr<CameraProfileData> recordFrom(QSqlQuery& query);

    QSqlQuery insertCameraProfileQuery;
    QSqlQuery selectUniqueCameraModelQuery;
    QSqlQuery selectBytesByMakeModelQuery;
    QSqlQuery selectBytesByUniqueCameraModelQuery;
    QSqlQuery deleteCameraProfilesQuery;
    QSqlQuery insertCameraIdentityQuery;
    QSqlQuery deleteCameraIdentitiesQuery;
    QSqlQuery insertDcpQuery;
    QSqlQuery selectDcpBytesQuery;
    QSqlQuery deleteDcpsQuery;
    QSqlQuery selectSupportedQuery;
};
