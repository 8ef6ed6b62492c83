/*
 * Keeps the list of installed paths and turns it into two texts and back. The log gives the paths
 * and their order, the checksum list gives each path its kind, and parse() joins them by path, so
 * an entry survives only when both name it. write() and read() wrap this for files on disk. A new
 * kind needs its tag in both checksumText() and parse().
 */
#include "InstallRecord.h"

#include "WholeLocalPath.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace {

// Both texts hold one path a line, so a line feed inside a path would break an entry in two; the
// other control characters are refused along with it.
bool hasControlCharacter(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Takes the form fileChecksum() gives, 32 bytes as 64 lower-case digits; upper-case digits are
// refused.
bool isChecksum(const QByteArray& word)
{
    if (word.size() != 64)
        return false;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool writeWhole(const QString& path, const QByteArray& text, QString* error)
{
    QSaveFile file(path);
    // QSaveFile's commit passes over a failed last flush (a full disk): the
    // flush is checked first, and an uncommitted file keeps the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

void InstallRecord::add(Kind kind, const QString& path, const QByteArray& checksum)
{
    entries.append({kind, path, checksum});
}

// Compares the text exactly: the same file under another spelling of its path is not found.
bool InstallRecord::contains(const QString& path) const
{
    for (const Entry& entry : entries)
        if (entry.path == path)
            return true;
    return false;
}

QByteArray InstallRecord::logText() const
{
    QByteArray text;
    for (const Entry& entry : entries)
        text += entry.path.toUtf8() + '\n';
    return text;
}

QByteArray InstallRecord::checksumText() const
{
    // The prefix line is written even when prefix is empty.
    QByteArray text = "prefix " + prefix.toUtf8() + '\n';
    if (systemWide)
        text += "scope system\n";
    for (const Entry& entry : entries) {
        switch (entry.kind) {
        case Kind::File: text += entry.checksum; break;
        case Kind::Link: text += "link"; break;
        case Kind::Folder: text += "folder"; break;
        case Kind::Generated: text += "generated"; break;
        case Kind::HostFile: text += "host-" + entry.checksum; break;
        case Kind::ConfigFolder: text += "config-folder"; break;
        case Kind::DefaultsList: text += "defaults-list"; break;
        }
        // The tag holds no space, so the path may: the reader splits at the first one.
        text += ' ' + entry.path.toUtf8() + '\n';
    }
    return text;
}

InstallRecord InstallRecord::parse(const QByteArray& log, const QByteArray& checksums, QStringList* skipped)
{
    auto skip = [skipped](const QString& why) {
        if (skipped)
            skipped->append(why);
    };
    // The checksum list is read first, into a table by path; the log is then looked up in it and
    // sets the order of the entries.
    InstallRecord record;
    QHash<QString, Entry> described;
    const QList<QByteArray> lines = checksums.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.isEmpty())
            continue;
        // In "folder /home/ana/My Files" the first space is at 6, giving the tag "folder" and the
        // path "/home/ana/My Files". Without a space the whole line is the tag and the path stays
        // empty.
        const int space = line.indexOf(' ');
        const QByteArray tag = line.left(space);
        QString path = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
        Entry entry;
        entry.path = path;
        // The first usable prefix wins. A second prefix line falls through to the tags, matches
        // none and is reported as malformed.
        if (tag == "prefix" && record.prefix.isEmpty() && isWholeLocalPath(path.toUtf8().toStdString())
            && !hasControlCharacter(path)) {
            record.prefix = path;
            continue;
        }
        if (tag == "scope") {
            // Any scope other than "system" means a per-user install, and a later scope line
            // overrides an earlier one.
            record.systemWide = path == QLatin1String("system");
            continue;
        }
        if (tag == "link")
            entry.kind = Kind::Link;
        else if (tag == "folder")
            entry.kind = Kind::Folder;
        else if (tag == "generated")
            entry.kind = Kind::Generated;
        else if (tag == "config-folder")
            entry.kind = Kind::ConfigFolder;
        else if (tag == "defaults-list")
            entry.kind = Kind::DefaultsList;
        else if (isChecksum(tag))
            entry.checksum = tag;
        else if (tag.startsWith("host-") && isChecksum(tag.mid(5))) {
            // "host-" is 5 characters; what follows has already passed as a checksum.
            entry.kind = Kind::HostFile;
            entry.checksum = tag.mid(5);
        }
        else
            path.clear();
        // A line whose tag matched no branch arrives here with its path emptied.
        if (!isWholeLocalPath(path.toUtf8().toStdString()) || hasControlCharacter(path)) {
            skip(QStringLiteral("checksum list line %1 is malformed").arg(i + 1));
            continue;
        }
        // When two lines describe one path, the later one counts.
        described.insert(path, entry);
    }
    const QList<QByteArray> paths = log.split('\n');
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = QString::fromUtf8(paths.at(i));
        // The line feed that ends the last line leaves one empty piece.
        if (path.isEmpty() && i == paths.size() - 1)
            break;
        if (path.isEmpty()) {
            skip(QStringLiteral("log line %1 is empty").arg(i + 1));
        } else if (!isWholeLocalPath(path.toUtf8().toStdString()) || hasControlCharacter(path)) {
            skip(QStringLiteral("log line %1 is not an absolute path").arg(i + 1));
        } else if (!described.contains(path)) {
            skip(QStringLiteral("%1 is not in the checksum list").arg(path));
        } else {
            // A path the log names twice gives two entries.
            record.entries.append(described.value(path));
        }
    }
    return record;
}

bool InstallRecord::write(const QString& logPath, const QString& checksumPath, QString* error) const
{
    // The checksum list goes first, and if it fails the log is not touched. If only the log fails,
    // the old log stays beside the new list, and reading them leaves out the logged paths that
    // list does not describe.
    return writeWhole(checksumPath, checksumText(), error) && writeWhole(logPath, logText(), error);
}

bool InstallRecord::read(const QString& logPath, const QString& checksumPath, InstallRecord* record,
                         QStringList* skipped, QString* error)
{
    // Both files are opened before either is parsed, so *record is unchanged on failure. error
    // must not be null here; skipped may be.
    QFile log(logPath);
    QFile checksums(checksumPath);
    if (!log.open(QIODevice::ReadOnly)) {
        *error = logPath + QStringLiteral(": ") + log.errorString();
        return false;
    }
    if (!checksums.open(QIODevice::ReadOnly)) {
        *error = checksumPath + QStringLiteral(": ") + checksums.errorString();
        return false;
    }
    *record = parse(log.readAll(), checksums.readAll(), skipped);
    return true;
}
