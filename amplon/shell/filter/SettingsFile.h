#pragma once

#include <QString>

#include "FilterParameters.h"

class QXmlStreamReader;
class QXmlStreamWriter;

namespace amplon {

// Amplon 3's settings files (".r1o", XML): a setting's names, categories and
// descriptions per language and its parameters by four-character key.
// Files are written whole or not at all.
class SettingsFile
{
public:
    // The setting's name, category and description in the chosen language;
    // false for a file of another product or filter, another format
    // version, malformed XML or no usable language.
    static bool readSettingsFileHeader(QString const& path, QString const& filterName, QString& name,
                                       QString& category, QString& description);
    static bool readSettingsHeader(QXmlStreamReader& xml, QString const& filterName, QString& name,
                                   QString& category, QString& description);
    // Adds the file's parameters to parameters, each by its registered type.
    // A key that is not a number or malformed XML empties parameters.
    // The program's setting files (and the header's) are read only as
    // regular files of the user's or of the install's owner (root), never
    // through a link at their name; a file the user named (namedByUser) is
    // read as named.
    static bool readSettingsFileParameters(QString const& path, FilterParameters& parameters,
                                           bool namedByUser = false);
    static bool readSettingsParameters(QXmlStreamReader& xml, FilterParameters& parameters);
    static bool readSettingsTextParameters(FilterParameters& parameters, QString const& text);
    // "SEna", "SEca", "SEde" from the current locale, else en_US, else the
    // first language; false when there is none.
    static bool resolveSettingTexts(FilterParameters& parameters);
    // False when the file cannot be written; an existing file is then left
    // as it was.
    static bool writeSettingsFile(QString const& path, FilterParameters const& parameters, QString const& filterName);
    static QString writeSettingsXmlText(FilterParameters const& parameters);
    static void writeSettings(QXmlStreamWriter& xml, FilterParameters const& parameters, QString const& filterName,
                              bool leaveOutStateFlags);
};

} // namespace amplon
