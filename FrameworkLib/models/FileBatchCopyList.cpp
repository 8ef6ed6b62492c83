// Turning a batch into its list of copies.
#include "FileBatch.h"

#include "FileConflictDispositionCallback.h"
#include "FilePathString.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "SequenceGenerator.h"
#include "UniqueFilePath.h"
#include "WholeLocalPath.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRegularExpression>

namespace {

// The path without its last extension and the dot before it.
QString withoutLastExtension(const QFileInfo& file)
{
    // Only the last suffix goes: "/a/b.tar.gz" gives "/a/b.tar". A raw file and its JPEG,
    // "/a/IMG_1.CR2" and "/a/IMG_1.JPG", both give "/a/IMG_1", which is how companions find each
    // other. The folder is part of the result, so equal names in different folders stay apart.
    const QString path = file.absoluteFilePath();
    const QString suffix = file.suffix();
    return suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
}

// Duplicate names planned by batches whose copies are not written yet: the
// file appears under its name only at the end of its copy.
QMutex& reservedMutex()
{
    // Guards reservedPaths() for the whole process. It is not recursive, so the last holder of a
    // ReservedNames must not let go of it while holding this lock.
    static QMutex mutex;
    return mutex;
}

// Shared by all batches; read or change it only with reservedMutex() held.
QSet<QString>& reservedPaths()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

// Ties reservations to the lifetime of a batch: the destructor takes this batch's paths, and no
// others, out of the shared set.
struct FileBatch::ReservedNames
{
    QStringList paths;
    ~ReservedNames()
    {
        QMutexLocker locker(&reservedMutex());
        for (const QString& path : qAsConst(paths))
            reservedPaths().remove(path);
    }
};

FileCopyList FileBatch::buildCopyList(FileConflictDispositionCallback* callback)
{
    totalBytes = 0;
    copyCount = 0;
    consideredCount = 0;
    FileCopyList entries;
    SequenceGenerator* sequences = fileNamingSettings.sequenceGenerator();
    // Settles the numbers drawn earlier, so that the revert at the end gives back only those drawn
    // by this build.
    if (useNamingSettings && sequences)
        sequences->commit();

    bool stopped = false;
    // Catalog items take precedence: when there are any, the plain sources are not looked at.
    if (!mediaItems.isEmpty()) {
        for (const MediaItemPtr& item : qAsConst(mediaItems)) {
            const QFileInfo source(item->filePath().toString());
            const auto* image = dynamic_cast<const ImageMediaItem*>(item.get());
            // Stands in for an item that is not an image, since addCopyEntry() needs an image item
            // for the folder and the name.
            const ImageMediaItem empty(QUuid(), 0, 1, QSize(-1, -1));
            if ((stopped = addCopyEntry(entries, source, image ? *image : empty, callback)))
                break;
        }
    } else {
        QList<QFileInfo> files;
        for (const QFileInfo& entry : collectSources()) {
            if (entry.isDir())
                files.append(QDir(entry.absoluteFilePath()).entryInfoList(supportedFileNameFilters(), QDir::Files,
                                                                           QDir::NoSort));
            else
                files.append(entry);
        }
        // Reading metadata opens every file, so it is done only when the name or the destination
        // depends on it.
        const bool needsMetadata =
            useNamingSettings && (fileNamingSettings.needsMetadata() || destinationSettings.needsMetadata());
        for (const QFileInfo& file : qAsConst(files)) {
            std::shared_ptr<ImageMediaItem> item = FileNamingSettings::exampleMediaItem();
            // Without a callback the build is only a forecast and works with the example item
            // instead of reading the files.
            if (needsMetadata && callback) {
                // The names take the shot's own capture time, camera, lens ...
                // from the file and its sidecar.
                item = std::make_shared<ImageMediaItem>(file.absoluteFilePath());
                if (item->mediaFileValidity() == 1)
                    LogToConsole(QStringLiteral("Copy list: the metadata of %1 could not be read; its name "
                                                "uses the file's dates")
                                     .arg(file.absoluteFilePath()));
            }
            if (needsMetadata) {
                ImageMediaItemMetadata metadata = item->metadata();
                // An edited capture time is enough to leave the metadata alone. Otherwise the
                // file's creation time is used, or its modification time where the file system
                // records no creation time.
                if (!metadata.captureTime.isValid() && !metadata.editedCaptureTime.isValid()) {
                    metadata.captureTime = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
                    item->setMetadata(metadata);
                }
            }
            if ((stopped = addCopyEntry(entries, file, *item, callback)))
                break;
        }
    }

    if (useNamingSettings && sequences) {
        // Numbers are used up only by a build that was run with a callback and went through to the
        // end. A forecast or a stopped build returns them, so the next build starts from the same
        // number.
        if (!callback || stopped)
            sequences->revert();
        else
            sequences->commit();
    }
    return entries;
}

bool FileBatch::addCopyEntry(FileCopyList& entries, const QFileInfo& source, const ImageMediaItem& item,
                             FileConflictDispositionCallback* callback)
{
    const QString originalBase = source.completeBaseName();
    const QString folder = destinationSettings.destinationDirectory(source.absolutePath(), originalBase, item);
    // An unset destination path would resolve against the working folder;
    // Qt takes a ":" name for one of its resources.
    if (!isWholeLocalPath(folder.toUtf8().toStdString())) {
        LogToConsole(QStringLiteral("[Error] - Copy list: the destination \"%1\" is no folder; nothing is copied or moved")
                         .arg(folder));
        // Returning true with an empty list ends the whole build, so the files planned before this
        // one are not copied either.
        entries.clear();
        return true;
    }
    const QFileInfo targetFolder(folder);
    // Counts files already copied and files skipped later as well; copyCount below counts only
    // those that get an entry.
    ++consideredCount;
    if (incremental && markersEnabled && alreadyCopied(source))
        return false;

    // Both are rebuilt from the entries on each call, so a file that was skipped leaves no name
    // behind. When several entries share a source base, the last one decides the companion's name.
    QSet<QString> takenPaths;
    QHash<QString, QString> companionBases;
    for (const FileCopyEntry& entry : qAsConst(entries)) {
        takenPaths.insert(entry.targetPath);
        companionBases.insert(withoutLastExtension(entry.source), QFileInfo(entry.targetPath).completeBaseName());
    }
    const QString name = targetFileName(source, item, targetFolder, takenPaths, companionBases);
    QString targetPath = QDir(targetFolder.absoluteFilePath()).filePath(name);

    const QFileInfo target(targetPath);
    // A change of letter case where the file system sees one file is no
    // conflict; here, where the case makes two names, it is one.
    const bool caseOnlyRename = name != source.fileName() && name.toLower() == source.fileName().toLower()
                                && target.canonicalFilePath() == source.canonicalFilePath();
    // exists() follows links and is false for a broken one, so the link itself is tested too; its
    // name is taken all the same.
    if ((target.exists() || target.isSymLink()) && !caseOnlyRename) {
        // Used when the naming settings do not decide and there is no callback to ask: the new
        // file goes beside the existing one.
        int option = FileConflictDisposition::KeepBoth;
        const int namingOption = fileNamingSettings.fileNamingConflictOption();
        // In a rename by the naming settings, an option from 1 to 3 decides without asking. Any
        // other value falls through to the callback.
        if (shouldRename && useNamingSettings && namingOption >= FileConflictDisposition::KeepBoth
            && namingOption <= FileConflictDisposition::Skip) {
            option = namingOption;
        } else if (callback) {
            const int answer = callback->dispositionForConflict(source, target).option;
            // Maps the answer to a valid option: 0 becomes Skip, 1 to 4 stay as they are, and
            // anything else, such as 5, becomes Replace.
            option = answer == 0 ? int(FileConflictDisposition::Skip)
                     : (answer >= FileConflictDisposition::KeepBoth && answer <= FileConflictDisposition::Stop)
                         ? answer
                         : int(FileConflictDisposition::Replace);
        }
        switch (option) {
        case FileConflictDisposition::KeepBoth:
            targetPath = uniqueFilePath(targetPath, takenPaths);
            break;
        case FileConflictDisposition::Skip:
            // False goes on with the next file; this one is neither listed nor counted in the
            // totals.
            return false;
        case FileConflictDisposition::Stop:
            entries.clear();
            return true;
        // Replace keeps the target path as it is.
        default:
            break;
        }
    }
    // Added only once the conflict is settled, so the totals match the entries.
    totalBytes += source.size();
    ++copyCount;
    entries.append({source, targetPath});
    return false;
}

// Picks the name in a fixed order: the source's own name when nothing is renamed, a " copy" name
// for a duplicate, the unchanged name when the naming settings are off, the base of a companion
// already planned, and last a new name from the template.
QString FileBatch::targetFileName(const QFileInfo& source, const ImageMediaItem& item, const QFileInfo& targetFolder,
                                  QSet<QString>& takenPaths, const QHash<QString, QString>& companionBases)
{
    const QString name = source.fileName();
    const QDir folder(targetFolder.absoluteFilePath());
    if (!shouldRename)
        return FileNamingSettings::uniqueName(name, folder, takenPaths);
    if (!useNamingSettings && duplicateNaming) {
        if (!reservedNames)
            reservedNames = std::make_shared<ReservedNames>();
        // The free name is chosen and reserved under one hold of the lock:
        // a duplicate asked at the same time cannot choose it in between.
        QMutexLocker locker(&reservedMutex());
        const QString copy = duplicateName(source, takenPaths, reservedPaths());
        // Has to be spelled as duplicateName() looks it up, in the source's folder, or the
        // reservation would not be found.
        const QString copyPath = QDir(source.absolutePath()).filePath(copy);
        // Noted in the batch as well, because its destructor frees exactly the paths listed here.
        reservedNames->paths << copyPath;
        reservedPaths().insert(copyPath);
        return copy;
    }
    if (!useNamingSettings)
        return name;

    // Checked before createName(), so that companions share one name: once IMG_1.CR2 is planned as
    // Photo_0001.CR2, IMG_1.JPG takes the base Photo_0001 too and does not get a name of its own
    // from the template.
    const auto companion = companionBases.constFind(withoutLastExtension(source));
    if (companion != companionBases.constEnd()) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString companionName =
            dot < 0 ? *companion : *companion + QLatin1Char('.') + fileNamingSettings.convertExtension(name.mid(dot + 1));
        // IMG.jpg and IMG.jpeg would both become Photo_0001.jpg: the second
        // takes a free name instead of the first one's.
        if (!takenPaths.contains(folder.filePath(companionName))) {
            takenPaths.insert(folder.filePath(companionName));
            return companionName;
        }
        return FileNamingSettings::uniqueName(companionName, folder, takenPaths);
    }
    return FileNamingSettings::uniqueName(fileNamingSettings.createName(name, item, false), folder, takenPaths);
}

// The caller holds reservedMutex() when it passes the shared set. The result is a bare file name
// in the source's folder.
QString FileBatch::duplicateName(const QFileInfo& source, const QSet<QString>& takenPaths,
                                 const QSet<QString>& reservedPaths)
{
    QString base = source.completeBaseName();
    int n = 1;
    // Recognises a name that is a copy already, so that copying "IMG copy" does not give "IMG copy
    // copy".
    static const QRegularExpression copied(QStringLiteral("^(.*) copy(| (\\d+))$"));
    const QRegularExpressionMatch match = copied.match(base);
    if (match.hasMatch()) {
        base = match.captured(1);
        // "IMG copy 3" starts at 4. "IMG copy 1" starts at 3, as the lowest number counted from is
        // 2. A plain "IMG copy" keeps n at 1; that name is the source itself and exists, so the
        // search moves on to "IMG copy 2".
        if (!match.captured(2).isEmpty())
            n = qMax(2, match.captured(3).toInt()) + 1;
    }
    const QString copy = QCoreApplication::translate("QObject", " copy");
    const QString suffix = source.suffix();
    const QDir folder = source.absoluteDir();
    const auto candidate = [&](int i) {
        // The first copy carries no number: 1 gives "IMG copy", 2 gives "IMG copy 2".
        const QString stem = i == 1 ? base + copy : QStringLiteral("%1%2 %3").arg(base, copy).arg(i);
        return suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix;
    };
    // The inner loop passes names on disk, broken links and reservations of other batches; the
    // test after it passes names planned in this batch. If that one fails, the search goes on with
    // the next number and checks the disk again.
    for (int i = n;; ++i) {
        while (QFileInfo::exists(folder.filePath(candidate(i))) || QFileInfo(folder.filePath(candidate(i))).isSymLink()
               || reservedPaths.contains(folder.filePath(candidate(i))))
            ++i;
        if (!takenPaths.contains(folder.filePath(candidate(i))))
            return candidate(i);
    }
}
