/*
 * Builds setting file paths and carries out the steps on those files that may have to speak to the
 * user. The path functions only compute or look, while deleting, confirming and writing report
 * through ShellMessages. writeReplacing leaves the XML to SettingsFile and a leftover old file to
 * deleteSettingFile. It replaces without asking, so confirmReplace has to come first where a
 * question is wanted.
 */
#include "SettingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QObject>
#include <QVariantMap>

#include "ParameterKeys.h"
#include "SettingsFile.h"
#include "ShellMessages.h"

namespace amplon {

QString SettingFiles::settingFileName(QString const& category, QString const& name)
{
    QString const trimmed = name.trimmed();
    QString text = category.isEmpty() ? trimmed + QStringLiteral(".r1o")
                                      : category + QStringLiteral("__") + trimmed + QStringLiteral(".r1o");
    // Applied in this order to the whole text, category included: category "X" and name "a/b  c"
    // give "X__a-5-b_c.r1o".
    static char const* const replacements[][2] = {
        {"\\", "-1-"}, {":", "-2-"}, {"<", "-3-"}, {">", "-4-"},  {"/", "-5-"},  {"|", "-6-"},
        {"\"", "-7-"}, {"*", "-8-"}, {"?", "-9-"}, {"'", "-10-"}, {"  ", "_"},
    };
    for (auto const& r : replacements)
        text.replace(QLatin1String(r[0]), QLatin1String(r[1]));
    return text;
}

QString SettingFiles::settingFilePath(QString const& category, QString const& name, QString const& folder,
                                      QString const& modeName)
{
    return folder + QLatin1Char('/') + modeName + QLatin1Char('/') + settingFileName(category, name);
}

bool SettingFiles::isInsideFolder(QString const& path, QString const& folder)
{
    QString const base = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, and nothing counts as inside
    // such a folder.
    if (base.isEmpty())
        return false;
    QFileInfo const info(path);
    QString const parent = info.absoluteDir().canonicalPath();
    if (parent.isEmpty())
        return false;
    QString const full = info.exists() ? info.canonicalFilePath() : parent + QLatin1Char('/') + info.fileName();
    // The added slash keeps "/a/bc" from counting as inside "/a/b".
    return full.startsWith(base + QLatin1Char('/'));
}

bool SettingFiles::deleteSettingFile(QWidget* parent, QString const& path)
{
    QFileInfo const info(path);
    // exists() follows links, so a dangling link needs the second test to count as still there.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isFile() && QFile::remove(path))
        return true;
    ShellMessages::critical(parent, QObject::tr("The file '%1' could not be deleted.\n Please make sure it is writable "
                                                "and that is not opened by another process.")
                                        .arg(path));
    return false;
}

bool SettingFiles::confirmReplace(QWidget* parent, QString const& path, QString const& name)
{
    if (!QFileInfo::exists(path))
        return true;
    return ShellMessages::confirm(
        parent, QObject::tr(" '%1' already exists. Would you like to replace it? This operation cannot be undone").arg(name));
}

void SettingFiles::setSettingTexts(FilterParameters& parameters, QString const& name, QString const& category,
                                   QString const& description)
{
    parameters.insert(keys::SettingName, name);
    parameters.insert(keys::SettingCategory, category);
    parameters.insert(keys::SettingDescription, description);
    QString const locale = QLocale().name();
    auto set = [&](int key, QString const& text) {
        // The map is taken out, extended and put back, so the entries of other languages stay.
        QVariantMap map = parameters.value(key).toMap();
        map.insert(locale, text);
        parameters.insert(key, map);
    };
    set(keys::SettingNames, name);
    set(keys::SettingCategories, category);
    set(keys::SettingDescriptions, description);
}

bool SettingFiles::writeReplacing(QWidget* parent, QString const& path, FilterParameters const& parameters,
                                  QString const& modeName, QString const& oldPath)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!SettingsFile::writeSettingsFile(path, parameters, modeName))
    {
        ShellMessages::critical(parent, QObject::tr("The file could not be written."));
        return false;
    }
    // Absolute paths are compared so that a relative spelling of the same file does not delete
    // what was just written. A false from here means the old file stayed although the new one is
    // in place.
    if (!oldPath.isEmpty() && QFileInfo(oldPath).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        return deleteSettingFile(parent, oldPath);
    return true;
}

} // namespace amplon
