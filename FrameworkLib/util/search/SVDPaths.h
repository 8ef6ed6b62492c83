#pragma once

#include "SearchValueData.h"

#include <QSet>
#include <QStringList>

// Folder paths the property folder is compared with by `stringMode`,
// combined by `setMode`. Paths compare as the file system names them:
// letter case counts; a trailing "/" does not. Payload: the set-mode
// letter, ":", the string-mode letter, "/", then the paths joined by TAB.
class SVDPaths : public SearchValueData
{
public:
    SVDPaths();
    SVDPaths(const QStringList& paths, SetMatchMode setMode, StringMatchMode stringMode);

    bool isEmpty() const override { return paths.isEmpty(); }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    // Whether the folder `s` passes `mode` against the criterion path `p`.
    static bool matchPath(const QString& s, const QString& p, StringMatchMode mode);

    QStringList paths;
    QSet<QString> folders;
    SetMatchMode setMode = SetMatchMode::All;
    StringMatchMode stringMode = StringMatchMode::StartsWith;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDPaths>(*this); }
};
