#pragma once

#include <QString>

#include <functional>

namespace amplon {

// A preset choice in memory: its kind, the file it names (base name and
// preset folder) and the name shown. Its descriptor ("Factory: Name") is
// what a group reports as its parameter.
class PresetEntry
{
public:
    // The kinds, as the descriptors' prefixes name them.
    enum Kind
    {
        Factory = 0,
        User = 1,
        CustomFactory = 2,
        Custom = 3
    };

    PresetEntry() = default;
    PresetEntry(int kind, QString const& folder, QString const& name);

    QString Descriptor() const;
    // The name shown for a preset of a kind, as a listing of the folders
    // knows it.
    using NameLookup = std::function<QString(int kind, QString const& presetName)>;
    // Words after the prefix become the preset name, joined by single
    // spaces; an unknown prefix makes the entry custom. The name shown
    // comes from nameOf where given, else from the file.
    void SetFromDescriptor(QString const& folder, QString const& descriptor, NameLookup const& nameOf = {});
    QString DisplayName();
    bool IsCustom();
    QString MenuTitle();
    QString ComboText();
    // The name in the entry's preset file; "Custom" when it cannot be read.
    QString LookupDisplayName() const;
    QString FilePath() const;
    // Enters Custom, keeping the last non-custom kind and name.
    void MakeCustom(QString const& name);

    static QString customWord();
    // Descriptors longer than this are no descriptor of ours.
    static constexpr int kLongestDescriptor = 4096;

    int kind = Custom;
    int previousKind = Custom;
    QString displayName;
    QString previousDisplayName;
    QString presetName = QStringLiteral("Custom");
    QString presetFolder;
};

} // namespace amplon
