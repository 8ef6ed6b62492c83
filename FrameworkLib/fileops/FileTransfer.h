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
// `target`; false when the rename failed (nothing changed then).
bool renameOnto(const QString& temporary, const QString& target);

// Renames `source` onto `target` (which must not exist); between volumes a
// verified copy, then the source goes to the trash (or, when the trash
// refuses it, is removed). False with the error when nothing moved.
bool moveFile(const QString& source, const QString& target, QFileDevice::FileError& error);

} // namespace FileTransfer
