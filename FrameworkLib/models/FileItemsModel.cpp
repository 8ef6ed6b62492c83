/*
 * Keeps a two-level tree, folders below m_root and files below folders, in step with the set of
 * source folders. Adding a folder starts a listing job and, in recursive mode, a subfolder job;
 * the workers fill a shared result and the completion callbacks turn it into rows and counts. Two
 * tables map a folder's path to its running job, which prevents duplicate jobs and lets removal
 * cancel them. Folder rows must stay in folderPathLess order, because lookup is a binary search.
 * The counters are adjusted as files come, go or change their check mark.
 */
#include "FileItemsModel.h"

#include "BackgroundComputation.h"
#include "FileEntryListing.h"
#include "FileTypes.h"
#include "FolderEntryListSorted.h"
#include "ImageMediaItem.h"
#include "IngestFileRecord.h"
#include "StringUtils.h"

#include <QDir>
#include <QRegExp>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {

struct ListedFile {
    QFileInfo file;
    bool alreadyCopied;
};

using ListedFiles = QList<ListedFile>;

// Folder rows sort by path ignoring case; paths that differ only in case are
// different folders here, so they are told apart case-sensitively.
bool folderPathLess(const QString& a, const QString& b)
{
    // "/Card" and "/card" tie here, and the second comparison puts "/Card" first. Without that
    // tie-break the binary search could stop at the wrong one of the two.
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// Works from its arguments alone, so it can run on the pool thread without touching the model.
ListedFiles listFolder(const QString& path, const FileExtensionFilter& filter)
{
    ListedFiles result;
    const QList<Util::FileEntry> entries = Util::getFileEntryListSorted(path, true, filter);
    if (entries.isEmpty())
        return result;
    // Indexed by name so that each file needs one lookup; of two records with the same name the
    // later one counts.
    QHash<QString, IngestFileRecord> records;
    for (const IngestFileRecord& record : readIngestMarker(QDir(path)))
        records.insert(record.name(), record);
    for (const Util::FileEntry& entry : entries) {
        // An empty file holds no photograph, whatever its name says: the
        // kernel's own files (/proc, /sys) are empty to a listing.
        if (entry.size <= 0)
            continue;
        const QFileInfo fi(entry.path.toString());
        const auto record = records.constFind(fi.fileName());
        // A name found in the marker is not enough: the record must also match the file itself.
        result.append({fi, record != records.constEnd() && record->matches(fi)});
    }
    return result;
}

} // namespace

QString formatFileSize(qint64 bytes, int unit)
{
    static const struct {
        double divisor;
        const char* name;
    } units[] = {{1024.0, "KB"}, {1048576.0, "MB"}, {1073741824.0, "GB"}};
    // Units outside the table are clamped, so 7 means GB. For example, 3670016 bytes in unit 1 are
    // divided by 1048576 and give "3.50 MB".
    const int u = qBound(0, unit, 2);
    return QString::number(double(bytes) / units[u].divisor, 'f', 2) + QLatin1Char(' ')
        + QLatin1String(units[u].name);
}

FileItemsModel::FileItemsModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_filter(false)
    , m_pool(new QThreadPool(this))
{
    // Drops the two leading characters of a pattern and lowers the rest, so "*.JPG" becomes "jpg".
    for (const QString& nameFilter : supportedFileNameFilters())
        m_filter.extensions.insert(nameFilter.mid(2).toLower());
    m_pool->setMaxThreadCount(1);
}

// Jobs are cancelled before the rows go, because their completion callbacks hold a pointer to this
// model.
FileItemsModel::~FileItemsModel()
{
    for (const ListingJob& job : qAsConst(m_listingJobs))
        BackgroundComputation::cancel(job.computeId);
    for (int id : qAsConst(m_subfolderJobs))
        BackgroundComputation::cancel(id);
    m_listingJobs.clear();
    m_subfolderJobs.clear();
    beginResetModel();
    qDeleteAll(m_root.children);
    // The list must be emptied after the delete, since the destructor of m_root deletes whatever
    // it still contains.
    m_root.children.clear();
    endResetModel();
    m_sourceFolders.clear();
    m_pool->waitForDone(1000);
}

FileItem* FileItemsModel::itemForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.internalPointer())
        return nullptr;
    // The pointer was stored by index() or parent(). It dangles once the row is removed, so
    // callers must not keep plain indexes across removals.
    return static_cast<FileItem*>(index.internalPointer());
}

int FileItemsModel::columnCount(const QModelIndex&) const
{
    return 1;
}

int FileItemsModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt expects of tree models.
    if (parent.column() > 0)
        return 0;
    const FileItem* node = parent.isValid() ? itemForIndex(parent) : &m_root;
    return node ? node->children.size() : 0;
}

QModelIndex FileItemsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const FileItem* node = parent.isValid() ? itemForIndex(parent) : &m_root;
    if (!node || row < 0 || row >= node->children.size())
        return QModelIndex();
    return createIndex(row, column, node->children.at(row));
}

QModelIndex FileItemsModel::parent(const QModelIndex& index) const
{
    const FileItem* item = itemForIndex(index);
    // Folder rows hang from m_root, which has no index of its own, so they report no parent.
    if (!item || item->parent == &m_root || !item->parent)
        return QModelIndex();
    // The parent of a file is a folder, so its row is its place among the children of m_root. This
    // holds only while the tree has two levels.
    return createIndex(m_root.children.indexOf(item->parent), 0, item->parent);
}

QVariant FileItemsModel::data(const QModelIndex& index, int role) const
{
    const FileItem* item = itemForIndex(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Folders show their whole path and files their name; the proxy model sorts by this text.
        return item->fileInfo.isDir() ? item->path : item->fileInfo.fileName();
    case FilePathRole:
        return item->path;
    case LoadStateRole:
        return item->loadState;
    case MediaItemRole:
        return QVariant::fromValue(item->mediaItem);
    case FileNameRole:
        return item->fileInfo.fileName();
    case CheckedRole:
        return item->checked;
    case ExpandedRole:
        return item->expanded;
    case ThumbnailRole:
        return item->thumbnail;
    case ImageSizeRole:
        return item->imageSize;
    case AlreadyCopiedRole:
        return item->alreadyCopied;
    case ToolTipTextRole:
        return toolTipText(*item);
    default:
        return QVariant();
    }
}

// Changes the counters without a signal, so that callers can handle many files and then emit
// numToCopyChanged once.
void FileItemsModel::countChecked(const FileItem& file, int delta)
{
    if (file.alreadyCopied)
        m_numToRecopy += delta;
    else
        m_numToCopy += delta;
}

bool FileItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid()) {
        // An invalid index stands for the whole tree: the check mark is passed to each folder row,
        // which hands it to its files.
        if (role != CheckedRole)
            return false;
        for (int row = 0; row < m_root.children.size(); ++row)
            setData(this->index(row, 0), value, role);
        return true;
    }
    FileItem* item = itemForIndex(index);
    if (!item)
        return false;
    // A folder row is one even before its files are listed: its own check
    // mark is not a file and never counts.
    if (item->parent == &m_root) {
        if (role == ExpandedRole) {
            item->expanded = value.toBool();
            emit dataChanged(index, index, {ExpandedRole});
            return true;
        }
        if (role != CheckedRole)
            return false;
        const bool checked = value.toBool();
        bool changed = false;
        for (FileItem* file : qAsConst(item->children)) {
            // Files already in the wanted state are skipped, or they would be counted twice. With
            // two of three files checked, checking the folder adds 1, not 3.
            if (file->checked == checked)
                continue;
            file->checked = checked;
            countChecked(*file, checked ? 1 : -1);
            changed = true;
        }
        if (changed) {
            emit numToCopyChanged(m_numToCopy, m_numToRecopy);
            // One range covers all files of the folder, including those that did not change.
            emit dataChanged(this->index(0, 0, index), this->index(item->children.size() - 1, 0, index),
                             {CheckedRole});
        }
        return true;
    }
    switch (role) {
    case LoadStateRole:
        item->loadState = value.toInt();
        break;
    case MediaItemRole:
        item->mediaItem = value.value<MediaItemPtr>();
        break;
    case ThumbnailRole:
        item->thumbnail = value.value<QPixmap>();
        break;
    case ImageSizeRole:
        item->imageSize = value.toSize();
        break;
    case CheckedRole: {
        const bool checked = value.toBool();
        // The counters move only on a real change, while dataChanged below is emitted either way.
        if (checked != item->checked) {
            item->checked = checked;
            countChecked(*item, checked ? 1 : -1);
            emit numToCopyChanged(m_numToCopy, m_numToRecopy);
        }
        break;
    }
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

// Switching on scans downward from each source folder; switching off drops the rows and jobs of
// folders that were not added themselves.
void FileItemsModel::setRecursive(bool recursive)
{
    if (recursive == m_recursive)
        return;
    m_recursive = recursive;
    emit recursiveChanged(recursive);
    if (recursive) {
        const QList<QString> folders = m_sourceFolders.values();
        for (const QString& folder : folders)
            recurse(folder);
    } else {
        pruneToSourceFolders();
    }
}

int FileItemsModel::folderPosition(const QString& path, bool& present) const
{
    const auto& rows = m_root.children;
    // Finds the first row not less than the path, which is also where a new row belongs. With rows
    // /a and /c, the path /b gives 1 and present is false.
    const auto it = std::lower_bound(rows.begin(), rows.end(), path,
                                     [](const FileItem* row, const QString& p) { return folderPathLess(row->path, p); });
    present = it != rows.end() && (*it)->path == path;
    return int(it - rows.begin());
}

int FileItemsModel::folderRow(const QString& path) const
{
    bool present = false;
    const int position = folderPosition(path, present);
    return present ? position : -1;
}

void FileItemsModel::insertFolderRow(int position, const QString& path)
{
    beginInsertRows(QModelIndex(), position, position);
    m_root.children.insert(position, new FileItem(QFileInfo(path), false, &m_root));
    endInsertRows();
}

void FileItemsModel::addFolder(const QString& path)
{
    // The canonical path resolves links, so two spellings of one folder count once. It is empty
    // for a folder that does not exist.
    const QString p = QFileInfo(path).canonicalFilePath();
    if (p.isEmpty() || m_sourceFolders.contains(p))
        return;
    m_sourceFolders.insert(p);
    addFolderItem(p, true);
    if (m_recursive)
        recurse(p);
}

void FileItemsModel::addFolderItem(const QString& path, bool isSourceFolder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    bool present = false;
    const int position = folderPosition(canonical, present);
    if (present)
        return;
    // A source folder gets its row at once, even if it turns out to hold no photos. A subfolder
    // gets one only when its listing has found files.
    if (isSourceFolder)
        insertFolderRow(position, canonical);
    populate(canonical, isSourceFolder);
}

void FileItemsModel::populate(const QString& path, bool isSourceFolder)
{
    if (path.isEmpty() || m_listingJobs.contains(path))
        return;
    // Shared by the worker, which fills it, and the callback, which reads it, so it outlives this
    // call.
    auto result = std::make_shared<ListedFiles>();
    const QString folder = path;
    const FileExtensionFilter filter = m_filter;
    const int id = BackgroundComputation::start(
        m_pool, QStringLiteral("FileItemsModel::populate"),
        [result, folder, filter](int) { *result = listFolder(folder, filter); },
        [this, result, folder, isSourceFolder](int) {
            // The job leaves the table even when nothing was found, or the folder could not be
            // listed again.
            m_listingJobs.remove(folder);
            if (result->isEmpty())
                return;
            bool present = false;
            // The position is looked up now, not when the job started, because other folders may
            // have come or gone meanwhile.
            const int position = folderPosition(folder, present);
            if (!isSourceFolder && !present)
                insertFolderRow(position, folder);
            const int row = folderRow(folder);
            if (row < 0)
                return;
            FileItem* folderItem = m_root.children.at(row);
            // The range needs at least one file, which the check for an empty result ensures.
            beginInsertRows(index(row, 0), 0, result->size() - 1);
            for (int j = 0; j < result->size(); ++j) {
                const ListedFile& listed = result->at(j);
                auto* file = new FileItem(listed.file, listed.alreadyCopied, folderItem);
                // New files start out checked, so each one counts immediately.
                countChecked(*file, 1);
                folderItem->children.insert(j, file);
            }
            endInsertRows();
            emit numToCopyChanged(m_numToCopy, m_numToRecopy);
        },
        [result]() { result->clear(); }, 1);
    // The callback must run after this line; otherwise it would find no entry to remove and the
    // finished job would stay in the table.
    m_listingJobs.insert(path, {id, isSourceFolder});
}

// Each job lists one level, and its callback starts a job for each subfolder found, until no
// subfolders are left.
void FileItemsModel::recurse(const QString& path)
{
    if (path.isEmpty() || m_subfolderJobs.contains(path))
        return;
    auto subfolders = std::make_shared<QStringList>();
    const QString folder = path;
    // Taken before the insert below, so only the first job of a scan announces that the model is
    // busy.
    const bool wasIdle = m_subfolderJobs.isEmpty();
    const int id = BackgroundComputation::start(
        m_pool, QStringLiteral("FileItemsModel::recurse"),
        [subfolders, folder](int) {
            bool listed = false;
            for (const Util::FileEntry& entry : Util::getFolderEntryListSorted(folder, false, listed))
                subfolders->append(entry.path.toString());
        },
        [this, subfolders, folder](int) {
            for (const QString& subfolder : qAsConst(*subfolders)) {
                addFolderItem(subfolder, false);
                recurse(QFileInfo(subfolder).canonicalFilePath());
            }
            // Removed after the subfolders have been queued. In the other order the table could be
            // empty for a moment in mid-scan and the model would report that it was done.
            m_subfolderJobs.remove(folder);
            if (m_subfolderJobs.isEmpty())
                emit recursiveBusyChanged(false);
        },
        [subfolders]() { subfolders->clear(); }, 0);
    m_subfolderJobs.insert(path, id);
    if (wasIdle)
        emit recursiveBusyChanged(true);
}

void FileItemsModel::removeFolder(const QString& path)
{
    QString p = QFileInfo(path).canonicalFilePath();
    // A folder that has vanished, such as one on a removed card, has no canonical path; the given
    // text must then equal the stored one.
    if (p.isEmpty())
        p = path;
    if (!m_sourceFolders.remove(p))
        return;
    // In recursive mode a removed folder may still lie below another source. With /card and
    // /card/DCIM added, removing /card/DCIM keeps its rows.
    if (m_recursive)
        pruneBelowSourceFolders();
    else
        pruneToSourceFolders();
}

// The separator appended to the path keeps /card2 in place when /card is removed.
bool FileItemsModel::removeFolderTree(const QString& path)
{
    // Case-sensitive: on this file system CARD and card are two folders.
    const QString below = path + QDir::separator();
    // Collected first, because removeFolder() changes the set this loop runs over.
    QStringList found;
    for (const QString& folder : qAsConst(m_sourceFolders)) {
        if (folder == path || folder.startsWith(below))
            found.append(folder);
    }
    for (const QString& folder : qAsConst(found))
        removeFolder(folder);
    return !found.isEmpty();
}

// Tests the path and then its parents: /card/DCIM/100, /card/DCIM, /card, and so on up to the
// root.
bool FileItemsModel::isUnderSourceFolder(const QString& path) const
{
    QString p = path;
    while (!p.isEmpty()) {
        if (m_sourceFolders.contains(p))
            return true;
        const QString up = QFileInfo(p).absoluteDir().canonicalPath();
        // At the root the parent is no shorter than the path itself, and a missing parent gives an
        // empty path; either ends the walk.
        if (up.isEmpty() || up.size() >= p.size())
            return false;
        p = up;
    }
    return false;
}

void FileItemsModel::clearFolderRow(int row)
{
    FileItem* folder = m_root.children.at(row);
    const auto job = m_listingJobs.constFind(folder->path);
    if (job != m_listingJobs.constEnd()) {
        // A listing still under way would otherwise add its files to the folder after it was
        // cleared.
        BackgroundComputation::cancel(job->computeId);
        m_listingJobs.erase(job);
    }
    if (folder->children.isEmpty())
        return;
    bool checkedRemoved = false;
    // Announced before anything is deleted, while views can still read the files.
    beginRemoveRows(index(row, 0), 0, folder->children.size() - 1);
    for (FileItem* file : qAsConst(folder->children)) {
        // Unchecked files left the counters when they were unchecked, so only checked ones are
        // subtracted.
        if (file->checked) {
            countChecked(*file, -1);
            checkedRemoved = true;
        }
        delete file;
    }
    folder->children.clear();
    endRemoveRows();
    if (checkedRemoved)
        emit numToCopyChanged(m_numToCopy, m_numToRecopy);
}

void FileItemsModel::removeFolderRow(int row)
{
    // The files go first, under their own removal notice, which also corrects the counters;
    // deleting the folder item alone would do neither.
    clearFolderRow(row);
    beginRemoveRows(QModelIndex(), row, row);
    delete m_root.children.takeAt(row);
    endRemoveRows();
}

void FileItemsModel::pruneBelowSourceFolders()
{
    // Runs from the last row up, so a removal does not shift the rows still to be visited.
    for (int row = m_root.children.size() - 1; row >= 0; --row) {
        if (!isUnderSourceFolder(m_root.children.at(row)->path))
            removeFolderRow(row);
    }
    const bool wasBusy = !m_subfolderJobs.isEmpty();
    for (auto it = m_subfolderJobs.begin(); it != m_subfolderJobs.end();) {
        if (isUnderSourceFolder(it.key())) {
            ++it;
            continue;
        }
        BackgroundComputation::cancel(it.value());
        it = m_subfolderJobs.erase(it);
    }
    // Subfolders without a row yet exist only in this table, so the loop over the rows cannot have
    // reached their listings.
    for (auto it = m_listingJobs.begin(); it != m_listingJobs.end();) {
        if (isUnderSourceFolder(it.key())) {
            ++it;
            continue;
        }
        BackgroundComputation::cancel(it->computeId);
        it = m_listingJobs.erase(it);
    }
    if (wasBusy && m_subfolderJobs.isEmpty())
        emit recursiveBusyChanged(false);
}

void FileItemsModel::pruneToSourceFolders()
{
    for (int row = m_root.children.size() - 1; row >= 0; --row) {
        if (!m_sourceFolders.contains(m_root.children.at(row)->path))
            removeFolderRow(row);
    }
    const bool wasBusy = !m_subfolderJobs.isEmpty();
    // Subfolder scans serve recursive mode alone, so all of them stop, even those begun at a
    // source folder.
    for (int id : qAsConst(m_subfolderJobs))
        BackgroundComputation::cancel(id);
    m_subfolderJobs.clear();
    for (auto it = m_listingJobs.begin(); it != m_listingJobs.end();) {
        // Listings of source folders carry on. That of a folder just removed was cancelled along
        // with its row above.
        if (it->isSourceFolder) {
            ++it;
            continue;
        }
        BackgroundComputation::cancel(it->computeId);
        it = m_listingJobs.erase(it);
    }
    if (wasBusy)
        emit recursiveBusyChanged(false);
}

void FileItemsModel::filesToCopy(QStringList& out, bool onlyNew) const
{
    out.clear();
    for (const FileItem* folder : m_root.children) {
        for (const FileItem* file : folder->children) {
            // Files hidden by the proxy model keep their check marks, so they are included here
            // unless onlyNew is set.
            if (file->checked && !(onlyNew && file->alreadyCopied))
                out.append(file->path);
        }
    }
}

QString FileItemsModel::toolTipText(const FileItem& item) const
{
    // Composed form joins a letter and a separate accent into one character where Unicode has one.
    const QString displayPath = QDir::toNativeSeparators(folderDisplayPath(item.path, true))
                                    .normalized(QString::NormalizationForm_C, QChar::currentUnicodeVersion());
    QString text = QStringLiteral("%1\n%2\n%3")
                       .arg(displayPath, formatFileSize(item.fileInfo.size(), 1),
                            m_locale.toString(item.fileInfo.birthTime(), QLocale::LongFormat));
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item.mediaItem);
    // Until the metadata has been read, or when the item is no image, the tip ends after path,
    // size and creation time.
    if (item.loadState != 2 || !image)
        return text;
    if (image->pixelWidth() > 0 && image->pixelHeight() > 0)
        text += QStringLiteral("\n%1 x %2").arg(image->pixelWidth()).arg(image->pixelHeight());
    const ImageMediaItemMetadata& meta = image->metadata();
    // Present values are joined into one line, such as "1/250 sec at ƒ / 2.8, ISO 400, 50 mm"; a
    // separator is added only when something precedes it.
    QString exposure = meta.exposureTime;
    if (exposure.endsWith(QLatin1String(" s")))
        exposure += QLatin1String("ec");
    // A value of zero or next to it means there is nothing to show.
    if (meta.fNumber > 1e-7) {
        if (!exposure.isEmpty())
            exposure += QLatin1String(" at ");
        exposure += QStringLiteral("\u0192 / ") + QString::number(meta.fNumber, 'g', 6);
    }
    if (meta.iso > 0) {
        if (!exposure.isEmpty())
            exposure += QLatin1String(", ");
        exposure += QStringLiteral("ISO %1").arg(meta.iso);
    }
    if (meta.focalLength > 1e-7) {
        if (!exposure.isEmpty())
            exposure += QLatin1String(", ");
        // Five decimals are written and trailing zeros cut: 50.00000 becomes 50, and 23.50000
        // becomes 23.5.
        exposure += QStringLiteral("%1").arg(double(meta.focalLength), 0, 'f', 5).remove(QRegExp("\\.?0+$"))
            + QLatin1String(" mm");
    }
    if (!exposure.isEmpty())
        text += QStringLiteral("\n%1").arg(exposure);
    QString camera = meta.cameraMake;
    if (!meta.cameraModel.isEmpty())
        camera += (camera.isEmpty() ? QString() : QStringLiteral(" ")) + meta.cameraModel;
    // Camera, serial number and lens get a line each, and empty ones leave no blank line.
    for (const QString& line : {camera, meta.cameraSerial, meta.lensName}) {
        if (!line.isEmpty())
            text += QStringLiteral("\n%1").arg(line);
    }
    return text;
}
