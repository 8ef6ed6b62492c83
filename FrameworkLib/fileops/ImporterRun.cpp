#include "ImporterRun.h"

#include "BFXmpPathInfo.h"
#include "FileEntryProblem.h"
#include "FileTypes.h"
#include "FileUtils.h"
#include "ImageMediaItem.h"
#include "Importer.h"
#include "SkippedSubfolder.h"

#include <QFile>
#include <QSet>
#include <QThread>


namespace {

// Whether a file is the sidecar of an image: a plain XMP file, or one of the
// forms this program's versions write.
bool isSidecarName(const QString& fileName)
{
    for (int version = BFXmpPathInfo::XmpBaseName; version <= BFXmpPathInfo::XmpCurrentVersion; ++version) {
        const QString suffix = BFXmpPathInfo::xmpExtensionForVersion(BFXmpPathInfo::BFXmpVersion(version));
        if (!suffix.isEmpty() && fileName.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

ImporterRun::ImporterRun(const QStringList& paths, int networkPauseMs, Sink sink)
    : paths_(paths)
    , networkPauseMs_(networkPauseMs)
    , sink_(std::move(sink))
{
}

void ImporterRun::walk()
{
    for (const QString& path : paths_) {
        if (isStopped())
            return;
        walkPath(path);
    }
}

void ImporterRun::walkPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        walkFolder(QDir(info.absoluteFilePath()));
    else
        walkFile(info);
}

void ImporterRun::walkFolder(const QDir& folder)
{
    if (!folder.exists()) {
        report_.problems = true;
        report_.paths.append(folder.absolutePath());
        return;
    }
    // QDir lists an unreadable folder as empty: say so instead of passing
    // over its files without a word.
    const QFileInfo listed(folder.absolutePath());
    if (!listed.isReadable() || !listed.isExecutable()) {
        report_.unreadableFolders.append(folder.absolutePath());
        return;
    }
    // System entries too: FIFOs and links that lead nowhere are named, not
    // passed over without a word.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::System, QDir::NoSort);
    const QSet<QString> supported = supportedExtensionSet();
    for (const QFileInfo& file : files) {
        if (isStopped())
            return;
        const bool named = supported.contains(file.suffix().toLower());
        // A link is looked at too: another user's in a shared folder is
        // named, never read through.
        const QString problem =
            named && (!file.isFile() || file.isSymLink()) ? FileEntryProblem::of(file.absoluteFilePath()) : QString();
        if (!problem.isEmpty()) {
            if (problem == QLatin1String("a folder"))
                continue;
            report_.unreadableEntries.append(file.absoluteFilePath());
            report_.unreadableReasons.append(problem);
        } else if (named) {
            walkFile(file);
        } else if (file.isFile() && !isSidecarName(file.fileName())) {
            report_.passedOver.append(file.absoluteFilePath());
        }
    }
    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& sub : folders) {
        if (isStopped())
            return;
        if (sub.isSymLink() || SkippedSubfolder::isSkipped(folder.absolutePath(), sub.fileName()))
            continue;
        // One that cannot be looked at (its path longer than the system
        // takes, say) is named with why, as such a file is.
        const QString problem = FileEntryProblem::of(sub.absoluteFilePath());
        if (problem != QLatin1String("a folder")) {
            report_.unreadableEntries.append(sub.absoluteFilePath());
            report_.unreadableReasons.append(problem);
            continue;
        }
        walkFolder(QDir(sub.absoluteFilePath()));
    }
}

void ImporterRun::walkFile(const QFileInfo& file)
{
    if (!file.isFile())
        return;
    const QString path = file.absoluteFilePath();
    if (!supportedExtensionSet().contains(file.suffix().toLower())) {
        report_.problems = true;
        report_.paths.append(path);
        return;
    }
    if (networkPauseMs_ > 0 && isNonLocalVolume(path))
        QThread::msleep(static_cast<unsigned long>(networkPauseMs_));
    // A stop during the read (of thousands of keywords, say) ends it early:
    // what it gave is not handed on.
    const std::shared_ptr<ImageMediaItem> item = Importer::itemForFile(file, [this] { return isStopped(); });
    if (isStopped())
        return;
    sink_(item, path);
}
