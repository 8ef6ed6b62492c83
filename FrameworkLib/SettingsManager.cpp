/*
 * Gives the process one settings source and turns preset categories and names into file names,
 * folders and keys, and back into display text. The base class finds and loads nothing; a manager
 * passed to setInstance takes its place behind instance(). The naming methods are static and do
 * not depend on which manager is installed. presetDisplayName reads the escape codes through the
 * same table from which escapeFileName writes them, so the table's order is part of the stored
 * file names.
 */
#include "SettingsManager.h"

#include <QRegularExpression>

namespace {
SettingsManager *&installed()
{
    static SettingsManager *manager = nullptr;
    return manager;
}
} // namespace

SettingsManager::~SettingsManager()
{
    // A destroyed manager takes itself out, so that instance() falls back to the empty one and not
    // to a dangling pointer. One that was already replaced leaves its successor installed.
    if (installed() == this)
        installed() = nullptr;
}

SettingsManager *SettingsManager::instance()
{
    static SettingsManager empty;
    return installed() ? installed() : &empty;
}

void SettingsManager::setInstance(SettingsManager *manager)
{
    installed() = manager;
}

QString SettingsManager::findSettingKey(const QString &, const QString &, bool) const
{
    return QString();
}

bool SettingsManager::loadSetting(const QString &, MediaParams &) const
{
    return false;
}

namespace {
// The characters a preset file name cannot hold, in the order in which they
// are replaced; the n-th becomes "-n-".
const char *const kEscapedCharacters[] = {"\\", ":", "<", ">", "/", "|", "\"", "*", "?", "'"};
constexpr int kEscapedCount = 10;
} // namespace

QString SettingsManager::escapeFileName(const QString &text)
{
    QString name = text;
    // "a:b" becomes "a-2-b". The codes hold only dashes and digits, which are not in the table, so
    // no later pass escapes them again.
    for (int i = 0; i < kEscapedCount; ++i)
        name.replace(QString::fromLatin1(kEscapedCharacters[i]), QStringLiteral("-%1-").arg(i + 1));
    name.replace(QLatin1String("  "), QLatin1String("_"));
    // Control characters (a NUL would cut the path short) have no code of
    // their own; like two spaces they become "_".
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    // "." and ".." name folders, never files.
    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('_'));
    return name;
}

QString SettingsManager::presetFileName(const QString &category, const QString &name)
{
    const QString trimmed = name.trimmed();
    const QString joined = category.isEmpty() ? trimmed : category + QLatin1String("__") + trimmed;
    return escapeFileName(joined + QLatin1String(".r1o"));
}

QString SettingsManager::presetFolder(const QString &baseFolder, const QString &filterFolder,
                                      const QString &modeFolder, bool recent)
{
    const QString start = baseFolder + QLatin1Char('/') + filterFolder + QLatin1Char('/');
    if (recent)
        return start + recentlyUsedFolderName() + QLatin1Char('/');
    // A mode folder named like the filter folder adds no second level: base/A/ and not base/A/A/.
    const QString mode = modeFolder == filterFolder ? QString() : modeFolder;
    return mode.isEmpty() ? start : start + mode + QLatin1Char('/');
}

QString SettingsManager::presetFilePath(const QString &category, const QString &name,
                                        const QString &baseFolder, const QString &filterFolder,
                                        const QString &modeFolder, bool recent)
{
    return presetFolder(baseFolder, filterFolder, modeFolder, recent) + presetFileName(category, name);
}

QString SettingsManager::presetDisplayName(const QString &fileText)
{
    static const QRegularExpression label(QStringLiteral("^[^:]*: "));
    QString name = fileText;
    const QRegularExpressionMatch match = label.match(name);
    if (match.hasMatch())
        name.remove(match.capturedStart(), match.capturedLength());
    const int separator = name.indexOf(QLatin1String("__"));
    if (separator >= 0)
        name.replace(separator, 2, QStringLiteral(" > "));
    // Restored last, so that an escaped colon cannot end a label above: "Soft__Glow-5-2" shows as
    // "Soft > Glow/2". A "_" that replaced two spaces stays.
    for (int i = 0; i < kEscapedCount; ++i)
        name.replace(QStringLiteral("-%1-").arg(i + 1), QString::fromLatin1(kEscapedCharacters[i]));
    return name;
}

QString SettingsManager::unescapeFileName(const QString &stored)
{
    return presetDisplayName(stored);
}

QString SettingsManager::settingKey(const QString &relativePath, bool user, bool recent)
{
    return ((user || recent) ? QLatin1Char('<') : QLatin1Char('>')) + relativePath;
}

QString SettingsManager::recentlyUsedFolderName()
{
    return QStringLiteral("Recently Used");
}
