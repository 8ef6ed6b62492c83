#pragma once

#include "PresetGroupboxDialogs.h"

// The preset group boxes' dialogs: the edit preset dialog prepared for a
// set's user presets, the replace question and the move to the trash.
class GroupPresetDialogs : public PresetGroupboxDialogs
{
public:
    bool editDetails(QWidget* parent, const QStringList& categories, QString& name, QString& category,
                     QString& description) override;
    bool confirmReplace(QWidget* parent, const QString& path, const QString& name) override;
    bool deleteFile(QWidget* parent, const QString& path) override;
};
