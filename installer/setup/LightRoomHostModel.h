#pragma once

#include "InstallerHostModel.h"

// The photo-library host: no application or plug-in folder of its own,
// installed when its external-editor presets folder exists. Its user folder
// (the presets folder's parent) takes the installer's items for it.
class LightRoomHostModel : public InstallerHostModel
{
public:
    LightRoomHostModel(const QString& hostName, const QString& presetsFolder);

    QString hostName() const override { return name_; }
    QString userFolder() const { return userFolder_; }
    bool hostIsInstalled() const override { return installed_; }
    quint64 displaySortOrder() const override { return 5000; }

private:
    QString name_;
    QString userFolder_;
    bool installed_;
};
