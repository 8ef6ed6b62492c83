/*
 * Carries one folder's listing as a value that is cheap to copy. Copies share one
 * reference-counted block: getters read it in place, and a setter first detaches it if it is
 * shared, so a change to one copy never shows in another. The static compare and sort functions
 * order file entries and touch no request.
 */
#include "FileScanRequest.h"

#include "StringUtils.h"

#include <algorithm>

namespace {

// Registered when the program loads, before any queued call can carry one.
const int kMetaType = qRegisterMetaType<FileScanRequest>("FileScanRequest");

} // namespace

// The defaults make up the null request. Only the constructor taking a folder clears isNull, so
// calling setters on a null request leaves it null.
struct FileScanRequest::Data : QSharedData {
    bool isNull = true;
    int priority = 50;
    FolderStringList folders;
    QUuid id;
    QList<Util::FileEntry> files;
    SidecarEntries sidecars;
    QStringList subfolders;
    bool complete = false;
};

FileScanRequest::FileScanRequest()
    : d(new Data)
{
}

FileScanRequest::FileScanRequest(const FolderString& folder, int priority)
    : d(new Data)
{
    d->isNull = false;
    d->priority = priority;
    d->folders.append(folder);
}

// Defaulted here because QSharedDataPointer needs the complete Data type to copy and free the
// block.
FileScanRequest::FileScanRequest(const FileScanRequest& other) = default;
FileScanRequest& FileScanRequest::operator=(const FileScanRequest& other) = default;
FileScanRequest::~FileScanRequest() = default;

bool FileScanRequest::isNull() const
{
    return d->isNull;
}

int FileScanRequest::priority() const
{
    return d->priority;
}

const FolderStringList& FileScanRequest::folders() const
{
    return d->folders;
}

FolderString FileScanRequest::folder() const
{
    return d->folders.isEmpty() ? FolderString() : d->folders.first();
}

QUuid FileScanRequest::id() const
{
    return d->id;
}

void FileScanRequest::setId(const QUuid& id)
{
    d->id = id;
}

const QList<Util::FileEntry>& FileScanRequest::files() const
{
    return d->files;
}

void FileScanRequest::setFiles(const QList<Util::FileEntry>& files)
{
    d->files = files;
}

const FileScanRequest::SidecarEntries& FileScanRequest::sidecars() const
{
    return d->sidecars;
}

void FileScanRequest::setSidecars(const SidecarEntries& sidecars)
{
    d->sidecars = sidecars;
}

const QStringList& FileScanRequest::subfolders() const
{
    return d->subfolders;
}

void FileScanRequest::setSubfolders(const QStringList& folders)
{
    d->subfolders = folders;
}

bool FileScanRequest::complete() const
{
    return d->complete;
}

void FileScanRequest::setComplete(bool complete)
{
    d->complete = complete;
}

int FileScanRequest::compareListed(const FilePathString& a, const FilePathString& b)
{
    int order = bf_pathicmp(a.folder(), b.folder());
    // Exact folder text decides before any file name, so entries of "Photos" and "photos" never
    // interleave. For names, "Img.jpg" and "img.jpg" tie case-blind, then the exact compare puts
    // "I" (73) before "i" (105).
    if (order == 0)
        order = a.folder().compare(b.folder());
    if (order == 0)
        order = bf_pathicmp(a.fileName(), b.fileName());
    if (order == 0)
        order = a.fileName().compare(b.fileName());
    return order;
}

void FileScanRequest::sortListed(QList<Util::FileEntry>& entries)
{
    const auto before = [](const Util::FileEntry& a, const Util::FileEntry& b) {
        // Strictly less: std::sort requires that equal entries do not come before each other.
        return compareListed(a.path, b.path) < 0;
    };
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::sort(entries.begin(), entries.end(), before);
}
