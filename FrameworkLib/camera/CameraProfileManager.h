#pragma once

#include "CameraProfile.h"
#include "CameraProfileDatabase.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class ProfileChangeDetector;
template <typename T> class QFutureWatcher;
class QWidget;

// The one place the program asks for the camera profile of a camera. It keeps
// the factory database (the file "CameraProfiles.db" of the folder given to
// initialize) and the user database (in memory, filled at every start from
// the user's camera profile folder), both loaded by one background task;
// every lookup waits for that task. Below both stand the profiles made in
// memory from the raw decoder library's colour data (loadFactoryProfiles),
// so that every camera the library knows develops, and profiles added in
// code. Profiles are shared: a rebuild never frees one a caller still holds.
// The interface thread never waits for the load: it asks whenLoaded, and
// answersAtOnce tells whether a lookup would wait or read a file.
class CameraProfileManager : public QObject
{
    Q_OBJECT

public:
    explicit CameraProfileManager(const QString& name = QStringLiteral("main"), QObject* parent = nullptr);
    ~CameraProfileManager() override;

    // Starts the background load of the databases and returns at once. The
    // factory database is only read: a missing one is not made. When folder
    // holds none, the one an earlier version kept in earlierFolder is read
    // instead; a rebuild still writes only into folder.
    void initialize(const QString& folder, const QString& earlierFolder = QString());
    // Refills the factory database from the two folders (making its file
    // when there is none); the number of rejected camera profiles, or -1
    // when the database cannot be written (its file is then left as it was).
    int rebuildFactoryDatabase(const QString& cameraProfileFolder, const QString& dcpFolder);
    // The same rebuild, counted the other way: the number of camera profiles
    // the factory database now holds from the folders (rejected ones are
    // named in its log), or -1 when it cannot be written.
    int importProfiles(const QString& cameraProfileFolder, const QString& dcpFolder);
    // The folders in which profileForDcp looks for a preset's DCP file:
    // the factory one first. Until they are set profileForDcp finds nothing.
    void setDcpPresetFolders(const QString& factoryDcpFolder, const QString& userDcpFolder);
    // Whether the profiles changed since the previous run; decided once.
    bool checkForProfileChanges();
    // Whether the user's profile files ("*.cameraProfile" and "*.dcp" in
    // userCameraProfileFolder()) changed since the previous run; decided
    // once, without waiting for the profiles to load.
    bool checkProfileFolder();

    // The profile of the camera, or null.
    CameraProfilePtr profileFor(const QString& make, const QString& model);
    // The profile whose unique camera model is name, ignoring case (the
    // databases' first, then those added in code), or null.
    CameraProfilePtr profileByName(const QString& name);
    // The profile of a DCP file of a preset folder (a bare file name), or null.
    CameraProfilePtr profileForDcp(const QString& fileName);
    void supportedCamerasByMake(CameraProfileDatabase::CamerasByMake& cameras);
    // The factory and the user database's checksums, one after the other.
    QString profileChecksums();

    // Adds the profiles made from the raw decoder library's colour data,
    // below those of the databases and those added in code; cameras the set
    // does not name are made on first lookup. The number of profiles made.
    int loadFactoryProfiles();
    // Makes profile the one of every camera identity its record lists,
    // below the databases' profiles.
    void addProfile(CameraProfilePtr profile);

    // The camera profile file names left out of the user database.
    QStringList disabledFilenames() const;
    // The user's own camera profile files of the last load and those left
    // out of it. Both are empty while the load runs: callers on the
    // interface thread never wait for it.
    bool isLoaded() const { return loadFuture.isFinished(); }
    // Calls then on the manager's thread once the load has ended: at once
    // when it has, else when loaded() comes; never after context is gone.
    // One watcher serves every ask, so none holds a thread meanwhile.
    void whenLoaded(QObject* context, std::function<void()> then);
    // Whether profileFor, or profileForDcp of fileName, would answer from
    // memory: the load ended, the camera (or the file) looked up before and
    // no other thread inside the lookup. False means it may wait or read.
    bool answersAtOnce(const QString& make, const QString& model);
    bool answersDcpAtOnce(const QString& fileName);
    // Hands done profileFor(make, model) on the manager's thread, never
    // after context is gone: at once when it answers from memory, else once
    // loaded, looked up on the global pool.
    void whenProfileFor(const QString& make, const QString& model, QObject* context,
                        std::function<void(const CameraProfilePtr&)> done);
    // Once loaded, runs lookup on the global pool (as runLookup), then done
    // on the manager's thread, never after context is gone; neither runs on
    // the caller's thread meanwhile, so the interface thread may ask.
    void whenLoadedLookUp(QObject* context, std::function<void()> lookup, std::function<void()> done);
    // Runs a lookup through the manager on the global pool; the manager's
    // end waits for it, so it may use the manager.
    QFuture<void> runLookup(std::function<void()> lookup);
    QStringList userProfileFilenames() const;
    QStringList disabledProfileFilenames() const;
    // Left out from the next start on; stored at once.
    void setDisabledProfileFilenames(const QStringList& names);

    // Why the factory database could not be used; empty when it can.
    QString factoryDatabaseError();

    // userProductFolder() + "/CameraProfiles".
    static QString userCameraProfileFolder();

    // Writes the command file of a camera profile whose DCP lies in the
    // folder "DCP" beside it: the profile's name with ".lumivaneCommand" for
    // ".cameraProfile", in the same folder. On failure errorTitle and
    // errorText tell why (empty when only the command file could not be
    // written) and no file was changed.
    bool packageCameraProfileFile(const QString& profilePath, QString& commandPath, QString& errorTitle,
                                  QString& errorText);
    // Asks for a profile, packages it and shows the command file.
    void packageCameraProfile(QWidget* parent);

    // Asked before an existing file is replaced; true to go on.
    using ConfirmOverwrite = std::function<bool()>;
    // Writes the profile and the DCP of an "importCameraProfile" command into
    // the user camera profile folder: both or neither. False when the
    // command is damaged, names no bare DCP file name, holds a profile or a
    // DCP that does not parse, the overwrite is declined or a file cannot
    // be written; error then tells why.
    bool importCameraProfileCommand(const QString& commandPath, const QJsonObject& command,
                                    const ConfirmOverwrite& confirmOverwrite, QString* error = nullptr);
    bool importCameraProfileCommand(const QString& commandPath, const QJsonObject& command, QWidget* parent);

    // The first "*.dcp" of folder (by name, ignoring case) holding the
    // profile of that unique camera model and profile name.
    static bool findDcpFile(const QString& folder, const QString& uniqueCameraModel, const QString& profileName,
                            QString& fileName, QByteArray& bytes);
    // "file name: unique camera model" of every profile of folder whose
    // unique camera model fits none of its camera identities.
    static QStringList findMismatches(const QString& folder);

    // How code below the application reaches the application's manager;
    // the application installs the accessor at start and clears it at exit.
    // An install waits until every InUse taken before it has gone, so the
    // owner of the manager it replaces may then delete it; it must not be
    // made on a thread that holds an InUse.
    using Accessor = std::function<CameraProfileManager*()>;
    static void setApplicationManagerAccessor(Accessor accessor);
    // The application's manager (null when none is installed), kept from
    // being replaced while held: job threads look up through it while the
    // application or a test swaps managers. Hold it for a lookup only.
    class InUse
    {
    public:
        InUse();
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

        CameraProfileManager* get() const { return manager_; }
        CameraProfileManager* operator->() const { return manager_; }
        explicit operator bool() const { return manager_ != nullptr; }

    private:
        quint64 generation_;
        CameraProfileManager* manager_;
    };
    static InUse applicationManager();
    // profileFor on the application's manager; null without one.
    static CameraProfilePtr applicationProfileFor(const QString& make, const QString& model);

signals:
    // The background load has ended; on the manager's thread.
    void loaded();

private:
    // unique camera model -> profile name -> DCP bytes
    using DcpMap = QMap<QString, QMap<QString, QByteArray>>;

    void waitForLoad();
    void load(const QString& folder, const QString& earlierFolder);
    // `own`: the folders are the user's own, whose files are read only as
    // the user's own regular files.
    int scanProfileFolders(CameraProfileDatabase& database, const QString& cameraProfileFolder,
                           const QString& dcpFolder, const QString& logPath, const QStringList& disabled,
                           QStringList& found, int* stored = nullptr, bool own = false);
    int rebuild(const QString& cameraProfileFolder, const QString& dcpFolder, int* stored);
    static void scanDcpFolder(DcpMap& map, const QString& folder, bool own = false);
    QString uniqueCameraModelFor(const QString& make, const QString& model);
    CameraProfilePtr cameraProfileFor(const QString& uniqueCameraModel);
    static CameraProfilePtr loadProfile(CameraProfileDatabase& database, const QString& uniqueCameraModel);
    CameraProfilePtr codeProfileFor(const QString& make, const QString& model);
    static QString keyFor(const QString& make, const QString& model);

    QString name;
    CameraProfileDatabase* factoryDatabase;
    // The file a rebuild writes: the one of the folder initialize was given.
    QString factoryDatabaseFile;
    CameraProfileDatabase* userDatabase;
    QStringList disabled;
    QStringList foundFilenames;
    QMutex uniqueModelMutex;
    QHash<QPair<QString, QString>, QString> uniqueModelCache;
    QMutex profileMutex;
    QHash<QString, CameraProfilePtr> profileCache;
    QMutex dcpProfileMutex;
    QHash<QString, CameraProfilePtr> dcpProfileCache;
    QFuture<void> loadFuture;
    QFutureWatcher<void>* loadWatcher;
    QMutex lookupMutex;
    QList<QFuture<void>> lookups;
    // Lookups on the pool may ask for the changes while another does.
    QMutex changeMutex;
    ProfileChangeDetector* changeDetector;
    QString factoryDcpFolder;
    QString userDcpFolder;

    // Profiles added in code and made from the raw decoder's colour data,
    // and null for cameras without colour data, so each is looked for once.
    QMutex codeProfileMutex;
    QMap<QString, CameraProfilePtr> codeProfiles;
    bool factoryOnDemand = false;
};
