/*
 * Turns a stored descriptor such as "User: Glow" into a kind and a file's base name, and back. The
 * name shown is found on demand: DisplayName keeps what LookupDisplayName reads through FilePath,
 * so the methods built on it may touch the disk while no name is known. MakeCustom remembers the
 * kind and shown name it replaces, while presetName goes on naming the file the choice came from.
 */
#include "PresetEntry.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "GeneralFilter.h"
#include "FilterParameters.h"
#include "SettingFiles.h"
#include "SettingsFile.h"

namespace amplon {

namespace {

// Indexed by kind, so the order must follow the enum; the table in SetFromDescriptor has its own
// order and maps through kinds.
QString const kPrefixes[] = {QStringLiteral("Factory: "), QStringLiteral("User: "), QStringLiteral("Custom_Factory: "),
                             QStringLiteral("Custom: ")};

} // namespace

PresetEntry::PresetEntry(int entryKind, QString const& folder, QString const& name)
    : kind(entryKind), previousKind(entryKind), presetName(name), presetFolder(folder)
{
}

QString PresetEntry::customWord()
{
    return QCoreApplication::translate("PresetEntry", "Custom");
}

QString PresetEntry::Descriptor() const
{
    return kind >= 0 && kind <= 3 ? kPrefixes[kind] + presetName : presetName;
}

void PresetEntry::SetFromDescriptor(QString const& folder, QString const& descriptor, NameLookup const& nameOf)
{
    // An empty descriptor stops with this state: Factory, no names.
    kind = Factory;
    displayName.clear();
    presetName.clear();
    presetFolder = folder;
    if (descriptor.isEmpty())
        return;
    // Descriptors come from stored parameters: a huge one is nobody's.
    QString const text = descriptor.left(kLongestDescriptor);
    static QRegularExpression const space(QStringLiteral("\\s+"));
    QStringList const words = text.split(space);
    // Leading white space makes the first word empty. " User:  Soft   Glow" splits into an empty
    // word, User:, Soft and Glow, which gives kind User and the name Soft Glow.
    int first = 0;
    while (first < words.size() && words[first].isEmpty())
        ++first;
    static QString const heads[] = {QStringLiteral("Factory:"), QStringLiteral("User:"), QStringLiteral("Custom:"),
                                    QStringLiteral("Custom_Factory:")};
    static int const kinds[] = {Factory, User, Custom, CustomFactory};
    int matched = -1;
    for (int i = 0; i < 4 && first < words.size(); ++i)
        if (words[first] == heads[i])
            matched = kinds[i];
    if (matched < 0)
    {
        // kind was set to Factory above, so previousKind becomes Factory; the name Custom set next
        // marks that no preset stands behind it.
        MakeCustom(customWord());
        presetName = QStringLiteral("Custom");
        return;
    }
    kind = matched;
    // The name: the next word, then a space and each word after it; white
    // space at the end leaves one space.
    if (first + 1 < words.size())
    {
        presetName = words[first + 1];
        for (int i = first + 2; i < words.size(); ++i)
            presetName += QLatin1Char(' ') + words[i];
    }
    displayName = nameOf ? nameOf(kind, presetName) : LookupDisplayName();
}

void PresetEntry::MakeCustom(QString const& name)
{
    // A second call while custom changes just the shown name; the remembered kind and name stay
    // those of the first.
    if (kind != Custom)
    {
        previousKind = kind;
        previousDisplayName = displayName;
    }
    kind = Custom;
    displayName = name;
}

QString PresetEntry::DisplayName()
{
    if (displayName.isEmpty())
        displayName = LookupDisplayName();
    return displayName;
}

bool PresetEntry::IsCustom()
{
    if (kind == CustomFactory || kind == Custom)
        return true;
    // A Factory or User entry whose name came out as the custom word, as for an unreadable file,
    // counts as custom too.
    return DisplayName() == customWord();
}

QString PresetEntry::MenuTitle()
{
    return IsCustom() ? QCoreApplication::translate("PresetEntry", "%1 (*modified)").arg(DisplayName()) : DisplayName();
}

QString PresetEntry::ComboText()
{
    QString const name = DisplayName();
    return IsCustom() && name != customWord() ? name + QLatin1Char('*') : name;
}

QString PresetEntry::FilePath() const
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
        return QString();
    QString root;
    if (kind == Factory || kind == CustomFactory)
        root = general->factorySettingsFolder();
    else if (kind == User || kind == Custom)
        root = general->userSettingsFolder();
    else
        return QString();
    if (root.isEmpty())
        return QString();
    QString const path = SettingFiles::settingFilePath(QString(), presetName, root, presetFolder);
    // A name from stored parameters stays inside its folder.
    if (!SettingFiles::isInsideFolder(path, root + QLatin1Char('/') + presetFolder))
        return QString();
    return path;
}

QString PresetEntry::LookupDisplayName() const
{
    QString name = customWord();
    QString const path = FilePath();
    FilterParameters parameters;
    if (!path.isEmpty() && SettingsFile::readSettingsFileParameters(path, parameters))
    {
        // A failed header read gives an empty name, not the custom word, so DisplayName looks
        // again at its next call.
        QString category, description;
        if (!SettingsFile::readSettingsFileHeader(path, presetFolder, name, category, description))
            name.clear();
    }
    return name;
}

} // namespace amplon
