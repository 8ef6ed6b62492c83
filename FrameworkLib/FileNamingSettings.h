#pragma once

#include <QString>

class QWidget;

// How exported files are named. Only the naming template is held so far.
class FileNamingSettings
{
public:
    FileNamingSettings() = default;

    QString namingTemplate;

    // False for an empty template unless allowEmpty is set; shows "Empty
    // Naming Template" on parent (when one is given) before refusing.
    bool validate(const QString& context, bool allowEmpty, QWidget* parent) const;
};
