#include "HostsModel.h"

#include "LightRoomHostModel.h"
#include "SystemLog.h"
#include "VudivoderHostModel.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace {

// The names in a folder that hold both words; none when it cannot be listed.
QStringList namesWith(const QString& folder, const QString& word)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    entries.sort();
    for (const QString& name : entries)
        if (name.contains(word) && name.contains(QLatin1String("Adobe")))
            names << name;
    return names;
}

} // namespace

QString HostsModel::installNote(const InstallerHostModel& host)
{
    if (const auto* lightRoom = dynamic_cast<const LightRoomHostModel*>(&host))
        return QStringLiteral("%1: the installer's items for it go into %2, with its plug-in package")
            .arg(host.hostName(), lightRoom->userFolder());
    if (host.plugInPath().isEmpty())
        return QStringLiteral("%1: this host has no plug-in folder, so there is nothing to install for it")
            .arg(host.hostName());
    if (host.appPath().isEmpty())
        return QStringLiteral("%1: the filter plug-ins go into %2").arg(host.hostName(), host.plugInPath());
    return QStringLiteral("%1: the filter plug-ins go into %2, the installer's items for its application folder "
                          "into %3")
        .arg(host.hostName(), host.plugInPath(), host.appPath());
}

void HostsModel::note(const QString& text)
{
    messages_ << text;
    SystemLog::Write(("lumivane-installer: " + text).toStdString());
}

void HostsModel::discover(const HostFolders& folders)
{
    QSet<unsigned> seen;
    const QString paths = QStringLiteral("Paths");
    for (const QString& folder : {folders.makerSupport, folders.preferences}) {
        for (const QString& name : namesWith(folder, paths)) {
            const QString file = folder + QLatin1Char('/') + name;
            note(QStringLiteral("Found path file %1").arg(file));
            auto host = std::make_unique<VudivoderHostModel>(VudivoderHostModel::fromPathsFile(file, folders));
            for (const QString& message : host->messages())
                note(message);
            // The Elements line and versions before 6 take no plug-ins of ours.
            if (host->isElements() || !host->hostIsAtLeastVersionCS(6))
                continue;
            seen.insert(*host->vudivoderVersionFromDisplayName());
            hosts_.push_back(std::move(host));
        }
    }
    for (const QString& name : namesWith(folders.preferences, QStringLiteral("Settings"))) {
        const QString hostName = QString(name).remove(QStringLiteral(" Settings"));
        // Only year-numbered versions are found this way: an older name is
        // passed over before its paths file is looked for, which could cost
        // seconds of retries when missing.
        const unsigned version = VudivoderHostModel::isElements(hostName) ? 0 : VudivoderHostModel::version(hostName);
        if (version < 2019 || seen.contains(version))
            continue;
        seen.insert(version);
        hosts_.push_back(std::make_unique<VudivoderHostModel>(VudivoderHostModel::fromHostName(hostName, folders)));
    }
    auto lightRoom = std::make_unique<LightRoomHostModel>(QStringLiteral("Adobe Lightroom Classic"),
                                                          folders.lightRoomPresets);
    // A row that would take nothing is not offered.
    if (lightRoom->hostIsInstalled() && !folders.lightRoomItems)
        note(QStringLiteral("%1 is not offered: this installer brings nothing for it (no items for its folder, no "
                            "plug-in package)").arg(lightRoom->hostName()));
    else
        hosts_.push_back(std::move(lightRoom));
}

QList<InstallerHostModel*> HostsModel::foundHosts() const
{
    QList<InstallerHostModel*> found;
    for (const auto& host : hosts_)
        if (host->hostIsInstalled())
            found << host.get();
    std::stable_sort(found.begin(), found.end(), [](const InstallerHostModel* a, const InstallerHostModel* b) {
        return a->displaySortOrder() < b->displaySortOrder();
    });
    return found;
}

QList<InstallerHostModel*> HostsModel::selectedHosts() const
{
    QList<InstallerHostModel*> selected;
    for (InstallerHostModel* host : foundHosts())
        if (host->hostIsSelected())
            selected << host;
    return selected;
}

InstallerHostModel* HostsModel::newestVudivoder() const
{
    InstallerHostModel* newest = nullptr;
    unsigned best = 0;
    for (InstallerHostModel* host : foundHosts()) {
        const std::optional<unsigned> version = host->vudivoderVersionFromDisplayName();
        if (version && *version > best) {
            best = *version;
            newest = host;
        }
    }
    return newest;
}

InstallerHostModel* HostsModel::addHostAtRuntime(std::unique_ptr<InstallerHostModel> host)
{
    hosts_.push_back(std::move(host));
    return hosts_.back().get();
}

void HostsModel::removeHostAtRuntime(InstallerHostModel* host)
{
    hosts_.erase(std::remove_if(hosts_.begin(), hosts_.end(), [host](const auto& h) { return h.get() == host; }),
                 hosts_.end());
}
