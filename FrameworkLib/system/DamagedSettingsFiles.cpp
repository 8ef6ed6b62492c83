#include "DamagedSettingsFiles.h"

#include "BackupName.h"
#include "LogToConsole.h"
#include "SettingsWriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QVector<DamagedSettingsFiles::SetAside>& setAsideFiles()
{
    static QVector<DamagedSettingsFiles::SetAside> files;
    return files;
}

// QSettings writes printable lines only, escaping every other character: a
// control byte (a block of zeros a crash left, say) is damage, which its
// reader passes over as long as the program's codec decodes it.
bool holdsControlBytes(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f;
    });
}

// Writes the values to a new file beside `file`, under a name of its own
// made exclusively; its path, or empty with the cause in `why`.
QString writeBeside(const QString& file, QSettings::Format format, const QHash<QString, QVariant>& values, QString& why)
{
    const QFileInfo info(file);
    QTemporaryFile made(QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    made.setAutoRemove(false);
    if (!made.open()) {
        why = made.errorString();
        return QString();
    }
    const QString path = made.fileName();
    made.close();
    QSettings fresh(path, format);
    fresh.setAtomicSyncRequired(true);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        fresh.setValue(it.key(), it.value());
    fresh.sync();
    if (fresh.status() == QSettings::NoError)
        return path;
    why = QStringLiteral("the new file could not be written: %1").arg(SettingsWriteFailure::reason(fresh));
    QFile::remove(path);
    return QString();
}

} // namespace

bool DamagedSettingsFiles::setAsideIfDamaged(const QString& file, QSettings::Format format)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    QHash<QString, QVariant> readable;
    {
        const QSettings settings(file, format);
        if (settings.status() != QSettings::FormatError && !holdsControlBytes(file))
            return false;
        for (const QString& key : settings.allKeys())
            readable.insert(key, settings.value(key));
    }
    const QString backup = BackupName::beside(file);
    // The new file is whole under a name of its own before the damaged one
    // is kept under its backup name and the new one takes its place: at
    // every moment a settings file is there, and a crash on the way leaves
    // the damaged one to be found again.
    QString why;
    const QString fresh = writeBeside(file, format, readable, why);
    const QByteArray from = QFile::encodeName(file);
    const QByteArray kept = QFile::encodeName(backup);
    bool placed = !fresh.isEmpty() && ::link(from.constData(), kept.constData()) == 0;
    if (!fresh.isEmpty() && !placed)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (placed && ::rename(QFile::encodeName(fresh).constData(), from.constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(kept.constData());
        placed = false;
    }
    if (!placed) {
        if (!fresh.isEmpty())
            QFile::remove(fresh);
        LogToConsole(QStringLiteral("[Error] - The settings file %1 is damaged and could not be kept as %2 (%3); it "
                                    "is left as it is")
                         .arg(file, backup, why));
        return false;
    }
    LogToConsole(QStringLiteral("The settings file %1 is damaged; it was kept as %2, and a new one holds the %3 "
                                "values that could be read")
                     .arg(file, backup)
                     .arg(readable.size()));
    setAsideFiles().append({ file, backup });
    return true;
}

QVector<DamagedSettingsFiles::SetAside> DamagedSettingsFiles::setAside()
{
    return setAsideFiles();
}
