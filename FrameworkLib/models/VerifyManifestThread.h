#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QThread>

// Checks the settings library's manifest against the preset folders, off the
// main thread, one file at a time. It works on a copy of the library's keys
// and paths taken when it was created, so the library may change meanwhile;
// it touches no file and hands its findings back through finished().
// Interruption (requestInterruption) ends it at the next file.
class VerifyManifestThread : public QThread
{
    Q_OBJECT

public:
    struct Snapshot
    {
        QString factoryFolder;
        QString userFolder;
        QSet<QString> keys;              // the library's keys
        QSet<QString> skippedKeys;       // files known not to be presets
        QHash<QString, QString> paths;   // key to absolute file path
    };

    explicit VerifyManifestThread(Snapshot snapshot, QObject *parent = nullptr);

    // Valid once finished() was delivered.
    bool factoryPresetUnlisted() const { return m_factoryPresetUnlisted; }
    bool userPresetUnlisted() const { return m_userPresetUnlisted; }
    bool listedFileMissing() const { return m_listedFileMissing; }
    bool manifestInvalid() const { return m_factoryPresetUnlisted || m_listedFileMissing; }

    // The key of a file found below a base folder, as the library builds it;
    // empty when the path does not lie below the base.
    static QString keyOf(const QString &absolutePath, const QString &base, bool user, bool recent);
    // Whether a folder is a Recently Used folder (its own name is "Recently Used").
    static bool isRecentlyUsedFolder(const QString &folder);

protected:
    void run() override;

private:
    void verifyFolder(const QString &folder, bool user, QSet<QString> &visited);
    void verifyEntries();

    const Snapshot m_snapshot;
    bool m_factoryPresetUnlisted = false;
    bool m_userPresetUnlisted = false;
    bool m_listedFileMissing = false;
};
