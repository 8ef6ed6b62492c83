#pragma once

#include "AbstractPropertyFilter.h"

#include <QString>

// Lets through the items of one folder, or with subfolders of the folder and
// every folder below it. Folders are told apart as the file system names
// them: by case.
class PathPropertyFilter : public AbstractPropertyFilter
{
public:
    PathPropertyFilter(const QString& folder, bool includeSubfolders);

    const QString& folder() const { return m_folder; }
    bool includeSubfolders() const { return m_includeSubfolders; }
    bool passes(const QString& itemFolder) const;

    bool isEqual(const AbstractPropertyFilter& other) const override;
    bool isSubsetOf(const AbstractPropertyFilter& other) const override;
    bool filtersOut(const QVariant& value) const override;

private:
    QString m_folder;
    bool m_includeSubfolders;
};
