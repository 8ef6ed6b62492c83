#pragma once

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

// A set of folder keys in the form of toFolderPath. Membership is exact text
// equality: folder identity follows the file system, which is case-sensitive
// here, so "/a/Photos/" and "/a/photos/" are two folders.
class FolderStringSet
{
public:
    using const_iterator = QSet<QString>::const_iterator;

    FolderStringSet() = default;
    FolderStringSet(std::initializer_list<QString> folders);

    void insert(const QString& folder) { folders_.insert(folder); }
    bool remove(const QString& folder) { return folders_.remove(folder); }
    bool contains(const QString& folder) const { return folders_.contains(folder); }
    void clear() { folders_.clear(); }
    int size() const { return folders_.size(); }
    bool isEmpty() const { return folders_.isEmpty(); }
    QList<QString> values() const { return folders_.values(); }

    const_iterator begin() const { return folders_.constBegin(); }
    const_iterator end() const { return folders_.constEnd(); }

    bool operator==(const FolderStringSet& other) const { return folders_ == other.folders_; }
    bool operator!=(const FolderStringSet& other) const { return folders_ != other.folders_; }

private:
    QSet<QString> folders_;
};

Q_DECLARE_METATYPE(FolderStringSet)
