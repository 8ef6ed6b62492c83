#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "Filter.h"
#include "ParameterMap.h"
#include "SaveOptions.h"
#include "SizeChoice.h"

namespace amplon {

class IHostAdapter;

// The application's one general filter: the host adapter, the current
// filter (the enlargement) and its current parameter set, which the dialog
// edits and the renders read. Registered process-wide while it lives.
class GeneralFilter : public QObject
{
    Q_OBJECT

public:
    GeneralFilter(IHostAdapter* adapter, std::shared_ptr<Filter> filter);
    ~GeneralFilter() override;

    // The registered one; null when there is none.
    static GeneralFilter* instance();

    // "Amplon", or "Unknown" when the filter's factory value is not 0.
    QString filterName() const;
    QString filterTitle() const;
    int outputMode() const;
    QString settingsDescription() const;

    IHostAdapter* adapter;
    std::shared_ptr<Filter> filter;
    ParameterMap parameters;
    SaveOptions saveOptions;
    SizeChoice sizeChoice;

signals:
    void newSettingLoaded();
};

// A general filter with the enlargement filter for adapter; null (logged)
// when it cannot be made.
GeneralFilter* createGeneralFilter(IHostAdapter* adapter, int kind = 0);

} // namespace amplon
