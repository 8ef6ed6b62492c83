#pragma once

#include <QFileDevice>
#include <QString>

#include <memory>

class OutputFileClaim;

// File copies and moves that never leave a half-written file at a target
// and never lose a source: copies go through a fresh temporary beside the
// target (OutputFileClaim: made exclusively, never through a link) that is
// flushed to disk before it is renamed into place, and a move between
// volumes removes its source only once the copy holds the same bytes.
namespace FileTransfer {

// Fills the claim's temporary with the bytes of `source`; false with the
// error of the failing step. The caller commits the claim.
bool copyInto(OutputFileClaim& temporary, const QString& source, QFileDevice::FileError& error);

// The claim of a copy on its way to `target`, replacing what is there once
// committed: a sidecar's folders in the photo folder (the program's own)
// are made when missing and never taken through a link. The copy is no more
// readable by others than `describes`, the photograph it copies or
// describes.
std::unique_ptr<OutputFileClaim> newTemporary(const QString& target, const QString& describes);

// Copies `source` onto `target` through a fresh temporary, replacing a file
// at `target`.
bool copyOnto(const QString& source, const QString& target, QFileDevice::FileError& error);

// Renames `temporary` onto `target` in one step, replacing a file at
// `target`; false when the rename failed (nothing changed then). `folder`,
// when given, is a descriptor of target's folder, which the rename goes into
// whatever its path leads to by then.
bool renameOnto(const QString& temporary, const QString& target, int folder = -1);

// Renames `source` onto `target` (which must not exist); between volumes a
// verified copy, then the source goes to the trash (or, when the trash
// refuses it, is removed). The target's folder is reached without another
// user's link in a shared folder (SharedFolderLinks), and the rename goes
// into the folder so reached. False with the error when nothing moved:
// PermissionsError for a refused link, which `refusedLink` then names.
bool moveFile(const QString& source, const QString& target, QFileDevice::FileError& error,
              QString* refusedLink = nullptr);
// The same into `folder`, a descriptor of target's folder opened by the
// caller.
bool moveInto(const QString& source, int folder, const QString& target, QFileDevice::FileError& error);

// Moves the file at `path`, which lies in `folder` (a descriptor of its
// folder), to the trash, or removes it where the trash refuses it; only
// while the path still leads into that folder, so that what the trash or
// the removal takes is the file of the folder the caller checked. True when
// it is gone from there; else `reason`, when given, holds why not.
bool trashOrRemoveIn(int folder, const QString& path, QString* reason = nullptr);

} // namespace FileTransfer
