/*
 * Splits a path once into folder and file name, and from then on works on those two parts and the
 * stored index of the last '.'. Both constructors end in findExtension, and extension and baseName
 * rely on that index. The free functions below bring loose text and QVariant values into the same
 * folder or path form.
 */
#include "FilePathString.h"

#include "FolderString.h"

#include <QDir>
#include <QHash>
#include <QVariant>

FilePathString::FilePathString(const QString& path)
{
    // Cleaned, so "." and ".." elements and doubled separators do not make
    // two paths of one file; a trailing '/' still names a folder.
    const QString native = QDir::fromNativeSeparators(path);
    QString p = QDir::cleanPath(native);
    // cleanPath drops a trailing '/', so it is put back: "a/b/" stays folder "a/b/" with an empty
    // name instead of becoming file "b" in "a/". The root "/" still ends in one after cleaning and
    // gets no second.
    if (native.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        fileName_ = p;
    } else {
        // The '/' stays with the folder: "/a/b.txt" has its last one at 2, giving "/a/" and
        // "b.txt".
        folder_ = p.left(slash + 1);
        fileName_ = p.mid(slash + 1);
    }
    findExtension();
}

FilePathString::FilePathString(const QString& folder, const QString& fileName)
    : folder_(folder)
    , fileName_(fileName)
{
    findExtension();
}

void FilePathString::findExtension()
{
    dotIndex_ = fileName().lastIndexOf(QLatin1Char('.'));
}

QString FilePathString::extension() const
{
    // For "a.tar.gz" the index is 5, so this gives "gz" and baseName "a.tar"; ".rc" gives "rc" and
    // an empty baseName.
    return dotIndex_ < 0 ? QString() : fileName().mid(dotIndex_ + 1);
}

QString FilePathString::baseName() const
{
    return dotIndex_ < 0 ? fileName() : fileName().left(dotIndex_);
}

QString FilePathString::toString() const
{
    return folder_ + fileName();
}

bool FilePathString::operator==(const FilePathString& other) const
{
    return folder_ == other.folder_ && fileName_ == other.fileName_;
}

bool FilePathString::operator<(const FilePathString& other) const
{
    if (folder_ != other.folder_)
        return FolderString(folder_) < FolderString(other.folder_);
    return fileName() < other.fileName();
}

uint qHash(const FilePathString& path, uint seed)
{
    // The second seed differs so that a folder and a name of equal text do not cancel out in the
    // XOR.
    return qHash(path.folder(), seed) ^ qHash(path.fileName(), seed + 1);
}

QString toFolderString(const QVariant& value)
{
    if (value.userType() == QMetaType::QString)
        return toFolderPath(value.toString());
    // A folder string is already in folder form.
    if (value.userType() == qMetaTypeId<FolderString>())
        return value.value<FolderString>().toString();
    // A copy, because convert() changes the variant in place.
    QVariant text = value;
    if (!text.isValid() || !text.canConvert<QString>() || !text.convert(QMetaType::QString))
        return QString();
    return toFolderPath(text.toString());
}

QString toFolderPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString folder = QDir::fromNativeSeparators(path);
    // Removes every trailing '/' before one is added, so "/a//" becomes "/a/". Inner "..", "." and
    // doubled separators stay, unlike in the FilePathString constructor.
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    folder += QLatin1Char('/');
    return folder;
}

QString toFilePathText(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<FilePathString>())
        return value.value<FilePathString>().toString();
    if (value.userType() == QMetaType::QString)
        return value.toString();
    return QString();
}
