/*
 * Compares the device numbers of two paths; a null path or a failed stat gives Unknown, not
 * Different.
 */
#include "VolumeDevice.h"

#include <sys/stat.h>

VolumeDeviceMatch compareVolumeDevices(const char* a, const char* b)
{
    struct stat first;
    struct stat second;
    if (!a || !b || ::stat(a, &first) != 0 || ::stat(b, &second) != 0)
        return VolumeDeviceMatch::Unknown;
    return first.st_dev == second.st_dev ? VolumeDeviceMatch::Same : VolumeDeviceMatch::Different;
}
