#pragma once

#include <QObject>

// Start-up and shut-down bits of the catalog, raised by the manager.
class DBStatus : public QObject
{
    Q_OBJECT
public:
    enum Bits {
        InitStarted = 0x1,
        Initialized = 0x2,
        MainCreated = 0x4,
        ExtraCreated = 0x8,
        // A catalog file could not be used and was moved aside to a dated
        // backup beside it; the log names the backup.
        BackupMade = 0x100,
        // SQLite found a catalog file damaged while it was in use; the next
        // start sets it aside.
        Damaged = 0x200,
        // A catalog file's disk is full: changes are refused.
        DiskFull = 0x400,
        ShuttingDown = 0x1000,
        ShutDown = 0x2000,
    };

    explicit DBStatus(QObject* parent = nullptr);

    int status() const { return m_status; }
    void setStatus(int status);
    void addStatus(int bits);

signals:
    void statusChanged();

private:
    int m_status = 0;
};
