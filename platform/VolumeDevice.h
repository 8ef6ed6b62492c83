#pragma once

// Whether two paths lie on one mounted file system, told by the device
// number the kernel gives every file (st_dev): a rename between them stays
// a rename, never a copy. Links are followed.
enum class VolumeDeviceMatch
{
    Same,
    Different,
    Unknown, // one of the paths cannot be looked at (missing, no permission)
};

VolumeDeviceMatch compareVolumeDevices(const char* a, const char* b);
