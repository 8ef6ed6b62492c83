#pragma once

#include <QByteArray>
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

    // Compares and stores under the settings group; the user folder's
    // entries that match patterns are the user's profile files.
    void detect(const QString& group, const QByteArray& checksum, const QString& userFolder,
                const QStringList& patterns);

    bool wasChecked() const { return checked; }
    bool hasChanged() const { return changed; }

private:
    bool checked = false;
    bool changed = false;
};
