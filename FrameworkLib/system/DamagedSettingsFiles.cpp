#include "DamagedSettingsFiles.h"

#include "BackupName.h"
#include "LogToConsole.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariant>

#include <algorithm>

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
    if (!QFile::rename(file, backup)) {
        LogToConsole(QStringLiteral("[Error] - The settings file %1 is damaged and could not be kept as %2; it is "
                                    "left as it is")
                         .arg(file, backup));
        return false;
    }
    QSettings fresh(file, format);
    fresh.setAtomicSyncRequired(true);
    for (auto it = readable.cbegin(); it != readable.cend(); ++it)
        fresh.setValue(it.key(), it.value());
    fresh.sync();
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
