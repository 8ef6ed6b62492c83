#pragma once

#include "FileCopyEntry.h"
#include "FileOp.h"
#include "MediaParamsHistory.h"
#include "VirtualPath.h"

#include <QStringList>

#include <memory>

struct IngestMetadata;

// The second worker of a card copy: for every copy it writes the XMP sidecar
// the catalog will read, from the source's metadata with the changes the
// user asked for in the copy dialog and the chosen develop presets (the
// edit, for one preset; one virtual copy each, for several). Neither the
// source nor the copy is changed. Copies that get no sidecar are reported
// through NoMetadataForFile, so the copy worker stops waiting for them.
class BatchMetadataThreadWorker : public FileOp
{
    Q_OBJECT

public:
    BatchMetadataThreadWorker(WatcherPtr watcher, const FileCopyList& jobs, std::shared_ptr<IngestMetadata> metadata,
                              const VirtualPath& copyCollection);

    bool showsProgressNotification() const override { return false; }
    bool mayEjectDevices() const override { return true; }
    bool countsAsOperation() const override { return false; }

    QStringList presetNames() const { return presetNames_; }

signals:
    void NoMetadataForFile(QString file);

protected:
    void execute() override;

private:
    void preparePresets();
    bool writeSidecar(const FileCopyEntry& job);

    FileCopyList jobs_;
    std::shared_ptr<IngestMetadata> metadata_;
    VirtualPath copyCollection_;
    // One entry per preset to apply, sorted by name.
    QStringList presetNames_;
    QList<MediaParamsHistory> presetHistories_;
};
