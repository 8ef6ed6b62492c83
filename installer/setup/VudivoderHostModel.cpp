/*
 * Turns a host's display name, or its paths file, into a row with an application folder, a plug-in
 * folder and an installed flag. The version read from the name steers this: fromHostName() takes
 * the given folders from 2019 on and reads the paths file below that, and readPathsFile() chooses
 * the plug-in folder by it. Once the folders are known, findApplication() settles whether the host
 * is installed; trouble with a paths file goes to messages_.
 */
#include "VudivoderHostModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// An optional sign and the leading decimal digits after leading white
// space, stopping at the first other character (none: 0), taken as an
// unsigned 32-bit value as the versions are.
unsigned leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    quint32 value = 0;
    for (; i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i)
        value = value * 10u + quint32(text.at(i).unicode() - '0');
    // Unsigned arithmetic wraps: -1 comes back as 4294967295.
    return negative ? 0u - value : value;
}

// Stripped of white space, up to its first space.
unsigned firstWordNumber(const QString& text)
{
    const QString stripped = text.trimmed();
    // Without a space indexOf() gives -1, and left(-1) keeps the whole text.
    return leadingNumber(stripped.left(stripped.indexOf(QLatin1Char(' '))));
}

// The 4 characters that start one character after `marker`, read as a
// first word; `tooShort` when the name cannot hold them.
unsigned yearAfter(const QString& name, const QString& marker, unsigned tooShort)
{
    // The marker must be in the name, as version() checks first; the extra 1 skips the space after
    // it.
    const int start = name.indexOf(marker) + marker.size() + 1;
    if (start + 4 > name.size())
        return tooShort;
    return firstWordNumber(name.mid(start, 4));
}

} // namespace

unsigned VudivoderHostModel::version(const QString& name)
{
    const QString elements = QStringLiteral(" Elements");
    const QString cs = QStringLiteral(" CS");
    const QString cc = QStringLiteral(" CC");
    const QString product = QStringLiteral(" Vudivoder");
    // The product marker is tested last because names with the other markers may hold it too: "X
    // Vudivoder CS6" gives 6 here, but would give 0 by the last rule. "X Vudivoder CC" has no year
    // and gives 7.
    if (name.contains(elements))
        return firstWordNumber(name.mid(name.indexOf(elements) + elements.size()));
    if (name.contains(cs))
        return leadingNumber(name.mid(name.indexOf(cs) + cs.size()));
    if (name.contains(cc))
        return yearAfter(name, cc, 7);
    if (name.contains(product))
        return yearAfter(name, product, 0);
    return 0;
}

unsigned VudivoderHostModel::minorVersion(const QString& name)
{
    const QString cc = QStringLiteral(" CC ");
    const int at = name.indexOf(cc);
    if (at < 0)
        return 0;
    // "X Vudivoder CC 2015.5" leaves "2015.5" and so gives 5; without a dot, or with nothing after
    // it, the result is 0.
    const QString after = name.mid(at + cc.size());
    const int dot = after.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot + 1 >= after.size())
        return 0;
    return leadingNumber(after.mid(dot + 1));
}

bool VudivoderHostModel::isElements(const QString& name)
{
    return name.contains(QLatin1String(" Elements"));
}

quint64 VudivoderHostModel::displaySortOrder(const QString& name)
{
    // Version 7 gives 993 and version 6 gives 994, so the newer of these two sorts first.
    const quint32 base = isElements(name) ? 3000u : 1000u;
    return quint64(quint32(base - quint32(version(name))));
}

std::optional<unsigned> VudivoderHostModel::vudivoderVersionFromDisplayName() const
{
    return isElements() ? 0u : version();
}

bool VudivoderHostModel::parsePathsFile(const QByteArray& bytes, QString* appPath, QString* plugInPath)
{
    if (bytes.size() < 8)
        return false;
    int end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    *appPath = QString::fromUtf8(bytes.constData(), end);
    // For "/opt/a", NUL, "/opt/b", NUL the first path ends at 6 and the second runs from 7 to 13.
    // With no NUL at all, qMin keeps start at the end, so the second length is 0 and not negative.
    const int start = qMin(end + 1, bytes.size());
    int next = bytes.indexOf('\0', start);
    if (next < 0)
        next = bytes.size();
    *plugInPath = QString::fromUtf8(bytes.constData() + start, next - start);
    return true;
}

VudivoderHostModel VudivoderHostModel::fromHostName(const QString& name, const HostFolders& folders)
{
    VudivoderHostModel host(name);
    // A name without a readable version counts 0 and so goes by its paths file too.
    if (host.version() < 2019) {
        host.readPathsFile(folders.preferences + QLatin1Char('/') + name + QStringLiteral(" Paths"), folders);
        return host;
    }
    host.appPath_ = folders.applications + QLatin1Char('/') + name;
    host.plugInPath_ = folders.sharedPlugIns;
    host.findApplication();
    return host;
}

VudivoderHostModel VudivoderHostModel::fromPathsFile(const QString& path, const HostFolders& folders)
{
    VudivoderHostModel host(QFileInfo(path).fileName().remove(QStringLiteral(" Paths")));
    host.readPathsFile(path, folders);
    return host;
}

void VudivoderHostModel::readPathsFile(const QString& path, const HostFolders& folders)
{
    installed_ = false;
    // A folder or a pipe of that name is no paths file: opening a pipe would
    // wait for a writer for ever.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        messages_ << QStringLiteral("Could not open paths file: %1: not a regular file").arg(path);
        return;
    }
    QFile file(path);
    // The host may be writing it just now: four attempts.
    for (int attempt = 0; !file.open(QIODevice::ReadOnly); ++attempt) {
        messages_ << QStringLiteral("Could not open paths file: %1: %2").arg(path, file.errorString());
        // The fourth failure returns without another wait, so a missing file costs four messages
        // and three waits, which block the calling thread.
        if (attempt == 3)
            return;
        QThread::msleep(folders.retryWaitMs);
    }
    QString application;
    QString plugIns;
    // Two folder paths: anything past the first 64 KiB is not read.
    if (!parsePathsFile(file.read(64 * 1024), &application, &plugIns)) {
        messages_ << QStringLiteral("Could not parse paths file: too short: %1").arg(path);
        return;
    }
    appPath_ = application;
    const unsigned v = version();
    // CC 2015.5 and later use the shared folder whatever the file says; plain CC 2015 has minor
    // version 0 and takes the file's second path, or Plug-Ins below the application folder when
    // that is empty.
    if (v > 2015 || (v == 2015 && minorVersion(name_) >= 5))
        plugInPath_ = folders.sharedPlugIns;
    else if (!plugIns.isEmpty())
        plugInPath_ = plugIns;
    else if (!appPath_.isEmpty())
        plugInPath_ = appPath_ + QStringLiteral("/Plug-Ins");
    // An empty path would make QDir list the working directory, so the search needs a known
    // application folder.
    if (!appPath_.isEmpty() && !plugInPath_.isEmpty())
        findApplication();
}

void VudivoderHostModel::findApplication()
{
    // A missing folder lists nothing and leaves the host not installed; files and folders ending
    // in ".app" count alike.
    const QStringList entries = QDir(appPath_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    installed_ = false;
    for (const QString& entry : entries)
        installed_ = installed_ || entry.endsWith(QLatin1String(".app"));
}
