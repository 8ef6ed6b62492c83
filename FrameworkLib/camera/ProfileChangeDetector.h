#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// Tells once per run whether a profile set changed since the previous run:
// the database checksum and the modification times of the user's profile
// files are compared with those stored in the application settings last
// time, and the new values are stored for the next run.
class ProfileChangeDetector : public QObject
{
    Q_OBJECT

public:
    explicit ProfileChangeDetector(QObject* parent = nullptr);

    // The user's folder alone: whether its profile files (the entries that
    // match patterns) differ from those of the last run. Needs no loaded
    // database, so start-up can ask before the profiles load. Decided once
    // per run; later calls give the same answer.
    bool checkFolder(const QString& group, const QString& userFolder, const QStringList& patterns);

    // Compares and stores under the settings group: the folder as above
    // (when not checked yet) and the database checksum.
    void detect(const QString& group, const QByteArray& checksum, const QString& userFolder,
                const QStringList& patterns);

    bool wasChecked() const;
    bool hasChanged() const;

private:
    bool checkFolderLocked(const QString& group, const QString& userFolder, const QStringList& patterns);

    mutable QMutex mutex;
    bool folderChecked = false;
    bool folderChanged = false;
    bool checked = false;
    bool changed = false;
};
