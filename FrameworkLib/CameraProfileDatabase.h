#pragma once

#include "CameraProfile.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

// The camera profiles the application knows, looked up by camera make and
// model (compared ignoring case). A new database holds no profile; the
// application loads the factory set into it, after which a camera the set
// does not name under the reader's make and model gets a factory profile made
// for it when the raw decoder library has colour data for it.
class CameraProfileDatabase
{
public:
    CameraProfileDatabase();
    virtual ~CameraProfileDatabase();

    CameraProfileDatabase(const CameraProfileDatabase&) = delete;
    CameraProfileDatabase& operator=(const CameraProfileDatabase&) = delete;

    // The profile of the camera, or null.
    CameraProfilePtr profileFor(const QString& make, const QString& model) const;

    // Makes profile the one of every camera identity its record lists,
    // replacing what those cameras had.
    void addProfile(CameraProfilePtr profile);

    // Adds the factory set, keeping profiles already added, and turns on
    // factory profiles for cameras the set does not list by name. Returns
    // the number of profiles the set holds.
    int loadFactoryProfiles();

    // How code below the application reaches the application's database;
    // the application installs the accessor at start and clears it at exit.
    using Accessor = std::function<CameraProfileDatabase*()>;
    static void setApplicationDatabaseAccessor(Accessor accessor);
    // The application's database; null when none is installed.
    static CameraProfileDatabase* applicationDatabase();
    // profileFor on the application's database; null without one.
    static CameraProfilePtr applicationProfileFor(const QString& make, const QString& model);

private:
    static QString keyFor(const QString& make, const QString& model);

    mutable QMutex m_mutex;
    // Also the factory profiles made on demand, and null for cameras
    // without colour data, so that each is looked for once.
    mutable QMap<QString, CameraProfilePtr> m_profiles;
    bool m_factoryOnDemand = false;
};
