#pragma once

#include "CameraProfile.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

// The camera profiles the application knows, looked up by camera make and
// model (compared ignoring case). Nothing is loaded from disk yet, so a new
// database holds no profile and every camera is unknown to it.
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
    QMap<QString, CameraProfilePtr> m_profiles;
};
