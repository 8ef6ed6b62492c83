#pragma once

#include <QString>

// The names a damaged sidecar is kept under, so that nothing it holds is
// lost when another takes its place: its file name followed by ".bck", or,
// when that is taken, by " (n).bck" for n from 1 to 99.
namespace SidecarBackup {

constexpr int kNames = 100;

// The n-th backup name of a sidecar's file name; 0 gives "<name>.bck".
QString name(const QString& sidecarName, int n);

// Renames the sidecar, beside itself, to the first backup name free at that
// moment, never replacing a file that has it, within its folder as reached
// through the program's own folders (OwnFolders), never through a link; the
// path it is kept under, or empty when it could not be moved (errno tells
// why: ELOOP for a link on the way).
QString setAside(const QString& sidecarPath);

} // namespace SidecarBackup
