#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The dialogs a preset group box runs to save, rename and delete its user
// presets. The group boxes sit below the dialogs' library, so the program
// installs an implementation at start; without one the commands refuse and
// log why.
class PresetGroupboxDialogs
{
public:
    virtual ~PresetGroupboxDialogs() = default;

    // The edit preset dialog over the group's user categories (a category
    // is required; "Recently Used" is refused): true when accepted, with the
    // three texts replaced by the user's.
    virtual bool editDetails(QWidget* parent, const QStringList& categories, QString& name, QString& category,
                             QString& description) = 0;
    // True when nothing is at the path or the user agrees to replace it.
    virtual bool confirmReplace(QWidget* parent, const QString& path, const QString& name) = 0;
    // Moves the file to the trash; false (after telling the user) when it
    // is still there.
    virtual bool deleteFile(QWidget* parent, const QString& path) = 0;

    static PresetGroupboxDialogs* installed();
    // Not owned; null removes it.
    static void install(PresetGroupboxDialogs* dialogs);
};
