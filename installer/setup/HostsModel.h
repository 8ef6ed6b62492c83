#pragma once

#include "HostFolders.h"
#include "InstallerHostModel.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

// The installer's host list: the host image editors found in the host
// folders (paths files first, those of the maker's support folder before
// the preferences folder's, then the year-numbered versions' settings
// folders), the photo-library host, and the custom row while the user
// has one.
class HostsModel
{
public:
    HostsModel() = default;
    explicit HostsModel(const HostFolders& folders) { discover(folders); }

    void discover(const HostFolders& folders);

    // The installed rows, by displaySortOrder (rows of equal keys keep the
    // list's order).
    QList<InstallerHostModel*> foundHosts() const;
    QList<InstallerHostModel*> selectedHosts() const;
    // Of the found host editors, the newest; the first of equal versions,
    // and never one of version 0 (the Elements line). Null when none.
    InstallerHostModel* newestVudivoder() const;

    InstallerHostModel* addHostAtRuntime(std::unique_ptr<InstallerHostModel> host);
    void removeHostAtRuntime(InstallerHostModel* host);

    // What an install does for a host row: the filter plug-ins go into its
    // plug-in folder and the installer's application-folder items into its
    // application folder; the photo-library host's items into its folder.
    static QString installNote(const InstallerHostModel& host);

    // What discovery met: "Found path file ...", unreadable paths files.
    QStringList messages() const { return messages_; }

private:
    void note(const QString& text);

    std::vector<std::unique_ptr<InstallerHostModel>> hosts_;
    QStringList messages_;
};
