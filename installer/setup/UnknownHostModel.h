#pragma once

#include "InstallerHostModel.h"

// The custom row: a plug-in folder the user chooses, always offered, last
// in the list and not selected until chosen.
class UnknownHostModel : public InstallerHostModel
{
public:
    explicit UnknownHostModel(const QString& plugInPath) : InstallerHostModel(false), plugInPath_(plugInPath) {}

    QString hostName() const override;
    QString plugInPath() const override { return plugInPath_; }
    void setPlugInPath(const QString& path) { plugInPath_ = path; }
    bool hostIsInstalled() const override { return true; }
    quint64 displaySortOrder() const override { return 6000; }

private:
    QString plugInPath_;
};
