#pragma once

#include <QString>

class DngCameraProfile;

// Camera profile files (DCP) as the basic panel imports and restores them:
// read through a size cap and parsed, and copied into the DCP folder under a
// bare file name, atomically.
namespace CameraProfileFile {

constexpr qint64 kMaximumBytes = qint64(64) * 1024 * 1024;

// False when the file cannot be read, is larger than the cap or is not a
// camera profile.
bool read(const QString& path, DngCameraProfile& profile);
// A name without folder parts that stays inside the folder.
bool isBareFileName(const QString& fileName);
// Copies the file to folder/fileName through a temporary file and a rename;
// false, leaving any file of that name as it was, for a name that is not
// bare, an unreadable source or a failed write.
bool copyInto(const QString& source, const QString& folder, const QString& fileName);

} // namespace CameraProfileFile
