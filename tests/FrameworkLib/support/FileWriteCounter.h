#pragma once

#include <QByteArray>
#include <QString>

// Counts the writes of one file, seen by inotify in its folder: each write
// of a settings file links a new file there or renames one over the old.
// The folder is made when missing.
class FileWriteCounter
{
public:
    explicit FileWriteCounter(const QString& path);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The writes since the last call.
    int take();

private:
    QByteArray m_name;
    int m_fd = -1;
};
