/*
 * Maps file extensions to small type codes through one static table and derives the extension
 * list, the name filters, the pattern and the lower-case set from that table, so a new row reaches
 * them all. Path look-ups cut out the extension with FilePathString and then use the extension
 * look-up. The derived lists are filled during static initialization, when the set is also handed
 * to FileExtensionFilter. The equivalence pairs and the extensions for written files are kept
 * apart from the table and need their own edits.
 */
#include "FileTypes.h"

#include "FileExtensionFilter.h"
#include "FilePathString.h"

#include <QLatin1String>

namespace {

// Holds only literals, so the table is constant-initialized and ready before the builders below
// run.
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

// Keeps the table's spelling, so "R3D" stays in capitals here but is "r3d" in the set.
QStringList buildExtensionList()
{
    QStringList extensions;
    for (const FileTypeEntry& entry : kFileTypes)
        extensions.append(QString::fromLatin1(entry.extension));
    return extensions;
}

// A caller must lower-case an extension before looking it up here, as set membership is
// case-sensitive.
QSet<QString> buildExtensionSet()
{
    QSet<QString> set;
    for (const FileTypeEntry& entry : kFileTypes)
        set.insert(QString::fromLatin1(entry.extension).toLower());
    return set;
}

// Removes one dot at most: ".JPG" gives "jpg", "..jpg" gives ".jpg".
QString normalizedExtension(const QString& extension)
{
    QString text = extension.toLower();
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    return text;
}

// The lists are built before main runs and only read afterwards.
const QStringList kExtensions = buildExtensionList();
const QSet<QString> kExtensionSet = buildExtensionSet();
const QStringList kMetadataSuffixExceptions{QStringLiteral(".x3f")};

// Hands the extension set to the folder listings at load time.
const bool kFilterSetRegistered = [] {
    // C++ leaves the initialization order between source files open, so static objects elsewhere
    // must not count on the set yet.
    FileExtensionFilter::setSupportedExtensions(buildExtensionSet());
    return true;
}();

} // namespace

int fileTypeForExtension(const QString& extension)
{
    if (extension.isEmpty())
        return 0;
    for (const FileTypeEntry& entry : kFileTypes) {
        // A leading dot is not stripped, so ".jpg" matches no row and gives 0.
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
    // Compared whole and case-sensitively. No row has code 6, so this is its one source.
    if (path == QLatin1String("::VUDIVODER_SINGLE_IMAGE::"))
        return 6;
    return 0;
}

bool extensionsEquivalent(const QString& first, const QString& second)
{
    const QString a = normalizedExtension(first);
    const QString b = normalizedExtension(second);
    if (a == b)
        return true;
    // Tries both orders: ".tif" and "TIFF" become "tif" and "tiff" and match, as they do swapped.
    auto pair = [&](const char* x, const char* y) {
        return (a == QLatin1String(x) && b == QLatin1String(y))
               || (a == QLatin1String(y) && b == QLatin1String(x));
    };
    return pair("jpg", "jpeg") || pair("tif", "tiff");
}

bool isCr3Path(const QString& path)
{
    return FilePathString(path).extension().toLower() == QLatin1String("cr3");
}

QStringList supportedFileExtensions()
{
    return kExtensions;
}

QStringList supportedFileNameFilters()
{
    QStringList filters;
    filters.reserve(kExtensions.size());
    for (const QString& extension : kExtensions)
        filters.append(QStringLiteral("*.") + extension);
    return filters;
}

QString supportedExtensionsRegExp()
{
    // The extensions are letters and digits, so nothing needs escaping. The pattern has no anchors
    // and no case option; a caller adds them.
    return QLatin1Char('(') + kExtensions.join(QLatin1Char('|')) + QLatin1Char(')');
}

QSet<QString> supportedExtensionSet()
{
    return kExtensionSet;
}

QString fileFormatExtension(int type)
{
    // Codes 1, 6 and 8 take the default branch.
    switch (type) {
    case 3:
        return QStringLiteral("jpg");
    case 4:
        return QStringLiteral("tiff");
    case 5:
        return QStringLiteral("png");
    case 7:
        return QStringLiteral("dng");
    case 9:
        return QStringLiteral("psd");
    case 10:
        return QStringLiteral("heic");
    default:
        return QStringLiteral("???");
    }
}

QStringList metadataSuffixExceptions()
{
    return kMetadataSuffixExceptions;
}
