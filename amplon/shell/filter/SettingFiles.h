#pragma once

#include <QString>

#include "FilterParameters.h"

class QWidget;

namespace amplon {

// Where a setting's ".r1o" file lies and the file steps every saving,
// replacing and deleting place shares, with their messages.
class SettingFiles
{
public:
    // category + "__" + trimmed name + ".r1o" (no category: the name alone),
    // with the characters file systems refuse replaced by "-1-" ... "-10-"
    // and two spaces by "_".
    static QString settingFileName(QString const& category, QString const& name);
    // folder/modeName/settingFileName.
    static QString settingFilePath(QString const& category, QString const& name, QString const& folder,
                                   QString const& modeName);
    // Whether path, followed through links, lies inside folder (or a folder
    // below it). A path that does not exist yet counts by its folder.
    static bool isInsideFolder(QString const& path, QString const& folder);
    // True when no file is left at path; otherwise says so.
    static bool deleteSettingFile(QWidget* parent, QString const& path);
    // Asks before an existing file is replaced; false only for No.
    static bool confirmReplace(QWidget* parent, QString const& path, QString const& name);
    // "SEna", "SEca", "SEde" and the default locale's entries of their maps.
    static void setSettingTexts(FilterParameters& parameters, QString const& name, QString const& category,
                                QString const& description);
    // Writes parameters to path whole (a file there is replaced only once
    // the new one is complete), then removes oldPath when it is another
    // file. A failed write says "The file could not be written." and leaves
    // every file as it was.
    static bool writeReplacing(QWidget* parent, QString const& path, FilterParameters const& parameters,
                               QString const& modeName, QString const& oldPath = QString());
};

} // namespace amplon
