#pragma once

#include <QString>

#include <optional>

// One row of the installer's host list: a host image editor found on this
// computer, the photo-library host, or the plug-in folder the user names.
class InstallerHostModel
{
public:
    virtual ~InstallerHostModel() = default;

    virtual QString hostName() const = 0;
    // The host's application folder; empty where the row has none.
    virtual QString appPath() const { return QString(); }
    // The folder that receives the filter plug-ins; empty where the row takes none.
    virtual QString plugInPath() const { return QString(); }
    // Only installed rows are offered.
    virtual bool hostIsInstalled() const = 0;
    // The list is sorted by this key, smallest first.
    virtual quint64 displaySortOrder() const = 0;
    // The host editor's version for the external-editor table (0 for the
    // Elements line); none for the rows that are no host editor.
    virtual std::optional<unsigned> vudivoderVersionFromDisplayName() const { return std::nullopt; }

    bool hostIsSelected() const { return selected_; }
    void setHostIsSelected(bool selected) { selected_ = selected; }

protected:
    explicit InstallerHostModel(bool selected) : selected_(selected) {}

private:
    bool selected_;
};
