#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Appends the plan of copying a product folder to another: the destination
// folders to create (a parent before its subfolders) and the source files in
// copy order (a folder's files, then its subfolders depth first). Hidden
// entries and the machine's own folders ("db", "cache", "reports", in any
// letter case, at any depth) are left out.
void collectUserFolderContents(const QString& source, const QString& destination, QStringList& folders,
                               QList<QFileInfo>& files);

// Copies the user's content from the old product folder to the new one.
// Every file goes to a temporary name beside its target first and is then
// renamed over it, so a failed copy never leaves a damaged file nor removes
// the one that was there. Nothing is ever removed from the old folder, and a
// target that is the source itself (another spelling, a link) is never
// touched. Safe to run on a worker thread; the questions go to the caller.
class UserFolderCopy
{
public:
    enum Answer
    {
        Stop,
        Skip,
        Replace,
        ReplaceAll,
    };
    // fileName of an existing target; favourites: it is "Fav.dat".
    using Ask = std::function<Answer(const QString& fileName, bool favourites)>;
    using Progress = std::function<void(int done, int total)>;

    struct Result
    {
        int copied = 0;
        int skipped = 0;
        QStringList failed; // relative paths that could not be copied
        bool stopped = false;
        bool foldersFailed = false;
        // The new product folder is the old one: nothing to copy.
        bool sameFolder = false;
        bool succeeded() const { return failed.isEmpty() && !stopped && !foldersFailed; }
    };

    UserFolderCopy(const QString& oldProduct, const QString& newProduct);

    // Plans, creates the folders and copies; asks about existing targets
    // ("manifest.xml" never, "Fav.dat" always, others until Replace All).
    Result run(const Ask& ask, const std::function<bool()>& cancelled = {}, const Progress& progress = {}) const;

    // Whether two paths name the same file or folder (device and inode).
    static bool sameFile(const QString& a, const QString& b);

private:
    QString oldProduct_;
    QString newProduct_;
};
