#pragma once

#include "Filter.h"
#include "IGeneralFilter.h"
#include "MediaItemsPoolClient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class MediaItemsPool;

// The process-wide service through which the application reaches its
// whole-image filter. The application object creates it at start-up on the
// main thread and deletes it at shut-down; while it lives it is
// IGeneralFilter::current(). It owns the filter, knows the product's shared
// and user folders and answers which setting is current.
class GeneralFilter : public QObject, public IGeneralFilter, public MediaItemsPoolClient
{
public:
    using FilterFactory = std::function<FilterPtr(int)>;

    // Creates the whole-edit filter (createFilter) and has it register its
    // parameters.
    explicit GeneralFilter(int value);
    // The same with another filter factory.
    GeneralFilter(int value, const FilterFactory &factory);
    ~GeneralFilter() override;

    FilterPtr filter() const override { return m_filter; }

    QString productShortName() const override;
    QString filterIdentifier() const override;
    // In plug-in mode the first item of the "Default" pool names the setting;
    // otherwise the main window's current edit. Empty without either.
    QString currentSettingTitle() const override;
    QString sharedDataFolder() const override { return m_sharedDataFolder; }
    QString userContentFolder() const override;

    int constantQueryA() const override { return m_filter->ConstantQueryA(); }
    int constantQueryB() const override { return m_filter->ConstantQueryB(); }
    bool allowsCmykColorEntry() const override { return m_filter->AllowsCmykColorEntry(); }
    bool constantQueryF() const override { return m_filter->ConstantQueryF(); }
    int constantQueryC() const override { return m_filter->ConstantQueryC(); }
    int constantQueryE() const override { return m_filter->ConstantQueryE(); }
    int constantQueryL() const override { return m_filter->ConstantQueryL(); }

    // The filter's mode answer for "FiMO" of the current edit (plug-in mode:
    // the first pool item's; 0 and a default edit when there is none).
    int filterModeCode() const override;
    // The filter's name, the filter's identifier and the current setting's
    // title, for a new layer in the host.
    QString newLayerPrimaryText() const override { return m_filter->FilterName(); }
    QString newLayerSecondaryText() const override { return filterIdentifier(); }
    QString newLayerDisplayText() const override { return currentSettingTitle(); }

    // The product folder's path relative to a support folder.
    static QString productFolderName();

private:
    // The edit that names the current setting; false when there is none.
    bool currentParameters(MediaParams &params) const;
    MediaItemsPool &defaultPool() const;

    mutable std::unique_ptr<MediaItemsPool> m_pool;
    FilterPtr m_filter;
    QString m_sharedDataFolder;
};
