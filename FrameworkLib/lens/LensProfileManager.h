#pragma once

#include "LensProfile.h"

#include <QFuture>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

class LensProfileDatabase;
class QWidget;
class ProfileChangeDetector;

using LensProfileList = QList<std::shared_ptr<const LensProfile>>;

// The program's lens profile library: the shipped database ("LensProfiles.db",
// built from a folder of lens-database XML files by importLensProfiles) and a
// database in memory filled at every start from the user's own profile
// files. Lookups combine both, user profiles first, and cache their answers.
// Cached profiles are shared: a render that holds one keeps it alive across an
// import.
class LensProfileManager : public QObject
{
    Q_OBJECT

public:
    explicit LensProfileManager(const QString& name, QObject* parent = nullptr);
    ~LensProfileManager() override;

    // Opens both databases and loads the user folder in the background.
    void initialize(const QString& folder);
    void waitForInitialized();

    // Rebuilds the shipped database from folder; the number of files rejected.
    int importLensProfiles(const QString& folder);
    // The same rebuild, counted the other way: the number of files whose
    // profiles the shipped database now holds (rejected ones are named in
    // its log).
    int importProfiles(const QString& folder);
    // Fills database from the folder's "*.xml" files in one transaction, so
    // that an interrupted load leaves the previous content; the number of
    // files rejected. A folder of the user's own (`own`) has its files read
    // only as the user's own regular files.
    static int loadLensProfiles(LensProfileDatabase& database, const QString& folder, const QString& logPath,
                                const QStringList& disabledFilenames, QStringList& loadedFilenames, bool own = false);
    static QString userLensProfilesFolder();
    // Where the user profile folder is; empty: userLensProfilesFolder().
    void setUserFolder(const QString& folder);
    // A folder of lens-database files the shipped database is built from
    // when it is empty or was built from other files (the machine-wide
    // lens data, which may change with the system's packages).
    void setSourceFolder(const QString& folder);
    // A shipped database made when the program was built, from the
    // machine-wide lens data of that machine: a cache folder without a
    // database of its own starts from a copy of it, which is rebuilt only
    // when the data has changed since.
    void setFactoryDatabase(const QString& path);
    // The machine-wide lens data of the system, when it has one.
    static QString systemLensDataFolder();
    // The checksum a load of folder would store when every file loads.
    static QByteArray folderChecksum(const QString& folder);

    bool lensProfilesChanged();
    // Whether the user's lens profiles ("*.xml" in userFolderPath()) changed
    // since the previous run; decided once, without waiting for the
    // profiles to load.
    bool checkProfileFolder();

    void makers(QStringList& out);
    void models(QStringList& out);
    void modelsForMaker(const QString& maker, QStringList& out);
    void cropFactors(const QString& maker, const QString& model, QStringList& out);

    void lensProfilesForModel(const QString& model, LensProfileList& out);
    void lensProfilesForSearchKey(const QString& key, LensProfileList& out);
    void fixedLensProfiles(const QString& cameraMaker, const QString& cameraModel, LensProfileList& out);
    void findLensProfiles(const QString& cameraMaker, const QString& cameraModel, const QString& lensMaker,
                          const QString& lensModel, LensProfileList& out);
    void cameraCropFactor(const QString& cameraMaker, const QString& cameraModel, double& cropFactor);

    static QString searchKey(const QString& maker, const QString& model, const QString& cropFactor);
    static QString searchKey(const LensProfile& profile);
    static bool parseSearchKey(const QString& key, QString& maker, QString& model, QString& cropFactor);

    // A lens profile file as a command file beside it: the name with
    // ".lumivaneCommand" for its ".xml" (any case), never the file itself.
    // False, with errorTitle and errorText, when the file does not read or
    // is no lens database; nothing is written then.
    static bool packageLensProfileFile(const QString& xmlPath, QString& commandPath, QString& errorTitle,
                                       QString& errorText);
    // Asks for a profile, packages it and shows the command file.
    void packageLensProfile(QWidget* parent);
    // Asked before an existing file is replaced; true to go on.
    using ConfirmOverwrite = std::function<bool()>;
    // Writes the profile of an "importLensProfile" command into folder (the
    // user lens profile folder when empty) as the command file's base name
    // with ".xml". False, writing nothing, when the profile is missing, not
    // base64 or not a clean lens database, the overwrite is declined or the
    // file cannot be written.
    static bool installLensProfile(const QString& commandFile, const QJsonObject& command,
                                   const ConfirmOverwrite& confirmOverwrite, const QString& folder = QString(),
                                   QString* error = nullptr);
    static bool installLensProfile(const QString& commandFile, const QJsonObject& command, QWidget* parent);

    // The user's own profile files of the last load and those left out of
    // it. Both are empty while the load runs: callers on the interface
    // thread never wait for it.
    bool isInitialized() const { return initialization.isFinished(); }
    QStringList userProfileFilenames() const;
    QStringList disabledProfileFilenames() const;
    // Left out from the next start on; stored at once.
    void setDisabledProfileFilenames(const QStringList& names);
    // The folder of the user's own profiles.
    QString userProfileFolder() const { return userFolderPath(); }

    LensProfileDatabase* shipped() const { return shippedDatabase; }
    LensProfileDatabase* user() const { return userDatabase; }

private:
    void initializeNow(const QString& folder);
    int rebuildShippedDatabase(const QString& folder, QStringList& imported);
    void clearCaches();
    QString userFolderPath() const;
    template <typename Ask>
    void mergedNames(QStringList& out, Ask ask);
    template <typename Query>
    void cachedLookup(QHash<QStringList, LensProfileList>& cache, const QStringList& key, LensProfileList& out,
                      Query query);

    QString name;
    LensProfileDatabase* shippedDatabase;
    LensProfileDatabase* userDatabase;
    QStringList disabledFilenames;
    QStringList userFilenames;
    QString userFolder;
    QString sourceFolder;
    QString factoryDatabase;
    QFuture<void> initialization;
    ProfileChangeDetector* changeDetector;

    // A standard mutex: ThreadSanitizer follows its hand-overs, which it
    // cannot do for a contended QMutex (that waits inside the Qt library).
    std::mutex cacheMutex;
    QHash<QStringList, LensProfileList> modelCache;
    QHash<QStringList, LensProfileList> searchKeyCache;
    QHash<QStringList, LensProfileList> fixedLensCache;
    QHash<QStringList, LensProfileList> findCache;
    QHash<QStringList, double> cropFactorCache;
};
