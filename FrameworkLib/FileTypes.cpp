/*
 * Sorts media files into numeric type codes by their extension. The path lookup takes the
 * extension from the path, asks the table, and tries the host's pseudo path last.
 */
#include "FileTypes.h"

#include "FilePathString.h"

namespace {

// The extension has no dot and may be in either case, as the comparison ignores case on both sides
// ("R3D" matches "r3d").
struct FileTypeEntry {
    const char* extension;
    int code;
};

// Table order matters: the first entry equal to the extension wins.
const FileTypeEntry kFileTypes[] = {
    {"jpg", 3}, {"jpeg", 3}, {"tif", 4}, {"tiff", 4}, {"png", 5},
    {"heic", 10}, {"heif", 10}, {"hif", 10},
    {"3fr", 1}, {"ari", 1}, {"arw", 1}, {"srf", 1}, {"sr2", 1}, {"bay", 1},
    {"crw", 1}, {"cr2", 1}, {"cr3", 1}, {"cap", 1}, {"iiq", 1}, {"eip", 1},
    {"dcs", 1}, {"dcr", 1}, {"drf", 1}, {"k25", 1}, {"kdc", 1}, {"erf", 1},
    {"fff", 1}, {"mef", 1}, {"mdc", 1}, {"mos", 1}, {"mrw", 1}, {"nef", 1},
    {"nrw", 1}, {"orf", 1}, {"ori", 1}, {"pef", 1}, {"ptx", 1}, {"pxn", 1},
    {"R3D", 1}, {"raf", 1}, {"raw", 1}, {"rw2", 1}, {"rwl", 1}, {"rwz", 1},
    {"srw", 1}, {"x3f", 1},
    {"dng", 7},
    {"mp4", 8}, {"avi", 8}, {"mov", 8}, {"mpg", 8}, {"mpeg", 8}, {"wmv", 8},
    {"qt", 8}, {"mts", 8}, {"m2ts", 8}, {"m2v", 8}, {"m4v", 8}, {"mjpeg", 8},
    {"3gp", 8}, {"vob", 8},
    {"psd", 9},
};

} // namespace

int fileTypeForExtension(const QString& extension)
{
    if (extension.isEmpty())
        return 0;
    for (const FileTypeEntry& entry : kFileTypes) {
        if (extension.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0)
            return entry.code;
    }
    return 0;
}

int fileTypeForPath(const QString& path)
{
    const int code = fileTypeForExtension(FilePathString(path).extension());
    if (code != 0)
        return code;
    // This match is exact, case included, and is reached only when the extension gave no code.
    if (path == QLatin1String("::VUDIVODER_SINGLE_IMAGE::"))
        return 6;
    return 0;
}
