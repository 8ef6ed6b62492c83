#pragma once

#include <QString>

#include <memory>

class QFileInfo;

namespace Brackenfold {
class FileSystemWatcher;
}

// Moving and removing the sidecar of a media file, the paths registered as
// the program's own writes so that the folder watcher ignores their events. Each returns true when there
// is nothing to do (the media file has no sidecar).

// Removes the sidecar of the media file.
bool deleteSidecarFile(const QFileInfo& media, const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher);

// Makes the sidecar of `source` the current product's sidecar of
// `destination` by a rename, creating its folder. A sidecar already at the
// target is set aside (see setSidecarAside), never overwritten.
bool moveSidecarFile(const QFileInfo& source, const QFileInfo& destination,
                     const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher);

// Renames the sidecar to its name followed by ".displaced" in the same
// folder (replacing an earlier one set aside there), so that a sidecar the
// program no longer uses keeps its data.
bool setSidecarAside(const QString& sidecar, const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher);
