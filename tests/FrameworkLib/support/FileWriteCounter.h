#pragma once

#include <QByteArray>
#include <QString>

// Counts the writes of one file, seen by inotify in its folder: a new file
// linked or renamed there, or a rewrite in place (a close after changes;
// Qt opens a settings file for writing even to read it). The folder is made
// when missing.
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
    // Changed in place since its last close.
    bool m_modified = false;
    // Made by a write already counted, until it is closed.
    bool m_created = false;
};
