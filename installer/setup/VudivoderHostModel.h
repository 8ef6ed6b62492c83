#pragma once

#include "HostFolders.h"
#include "InstallerHostModel.h"

#include <QByteArray>
#include <QStringList>

// One version of the host image editor, found by its paths file (which
// names its application and plug-in folders) or by its settings folder (the
// year-numbered versions, whose folders follow from the name). Every entry
// starts selected.
class VudivoderHostModel : public InstallerHostModel
{
public:
    // From a name: versions before 2019 read "<name> Paths" in the
    // preferences folder; later ones lie in the applications folder and
    // share one plug-in folder.
    static VudivoderHostModel fromHostName(const QString& name, const HostFolders& folders);
    // From a paths file: the name is the file's, without every " Paths".
    static VudivoderHostModel fromPathsFile(const QString& path, const HostFolders& folders);

    QString hostName() const override { return name_; }
    QString appPath() const override { return appPath_; }
    QString plugInPath() const override { return plugInPath_; }
    bool hostIsInstalled() const override { return installed_; }
    quint64 displaySortOrder() const override { return displaySortOrder(name_); }
    std::optional<unsigned> vudivoderVersionFromDisplayName() const override;

    unsigned version() const { return version(name_); }
    bool isElements() const { return isElements(name_); }
    bool hostIsAtLeastVersionCS(unsigned n) const { return version() >= n; }
    // What reading the paths file met ("Could not open paths file: ...").
    QStringList messages() const { return messages_; }

    // The version in a host's name: after " Elements", " CS", " CC" (7
    // without a year) or the product word; 0 when none is there.
    static unsigned version(const QString& name);
    // The part after the first "." of what follows " CC ": 2015.5 gives 5.
    static unsigned minorVersion(const QString& name);
    static bool isElements(const QString& name);
    // 3000 for the Elements line and 1000 otherwise, minus the version, in
    // 32-bit unsigned arithmetic: year-numbered versions wrap to just below
    // 2^32 and so sort after every other row, the newest first.
    static quint64 displaySortOrder(const QString& name);
    // A paths file: at least 8 bytes, the application folder up to the
    // first NUL byte and the plug-in folder up to the next (or the end).
    static bool parsePathsFile(const QByteArray& bytes, QString* appPath, QString* plugInPath);

private:
    explicit VudivoderHostModel(const QString& name) : InstallerHostModel(true), name_(name) {}
    void readPathsFile(const QString& path, const HostFolders& folders);
    void findApplication();

    QString name_;
    QString appPath_;
    QString plugInPath_;
    bool installed_ = false;
    QStringList messages_;
};
