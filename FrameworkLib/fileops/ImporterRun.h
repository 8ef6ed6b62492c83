#pragma once

#include "ImportReport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class ImageMediaItem;

// One walk of the paths handed to the importer: it lists the folders, reads
// the item of every supported file and hands it on in walk order, filling
// the report as it goes. It touches nothing but its sink, so with a sink
// that holds no object of the program's it may run on a worker while its
// importer goes; stop() comes from any thread and takes effect before the
// next file.
class ImporterRun
{
public:
    // Gets each item as it is read, with the file's path.
    using Sink = std::function<void(const std::shared_ptr<ImageMediaItem>& item, const QString& path)>;

    // networkPauseMs: the pause before each file of a network volume (0 for none).
    ImporterRun(const QStringList& paths, int networkPauseMs, Sink sink);

    // Every path, in order.
    void walk();
    // A folder with everything below it, or one file.
    void walkPath(const QString& path);
    // The folder's supported files, then its subfolders. Links to folders
    // are not followed, so a link cycle cannot make the walk endless; the
    // folders the window's folder tree leaves out (SkippedSubfolder) are
    // left out. Other files (sidecars and hidden files aside) go to the
    // report's passedOver.
    void walkFolder(const QDir& folder);
    void walkFile(const QFileInfo& file);

    int pathCount() const { return paths_.size(); }

    void stop() { stopped_.store(true); }
    bool isStopped() const { return stopped_.load(); }

    // Complete once walk has returned; read it on the walking thread, or
    // after that thread has said it is done.
    const ImportReport& report() const { return report_; }
    ImportReport& report() { return report_; }

private:
    const QStringList paths_;
    const int networkPauseMs_;
    const Sink sink_;
    ImportReport report_;
    std::atomic<bool> stopped_{false};
};
