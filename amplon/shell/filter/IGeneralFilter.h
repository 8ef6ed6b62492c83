#pragma once

#include <QObject>
#include <QString>

#include "FilterParameters.h"

namespace amplon {

// What the rest of the application asks of the general filter, as an
// interface a QObject cast finds by the name "IGeneralFilter".
class IGeneralFilter
{
public:
    virtual ~IGeneralFilter() = default;

    virtual int loadSettingAndNotify(FilterParameters const& values) = 0;
    virtual FilterParameters parametersToSave() const = 0;
    virtual void parametersFromSettingsText(FilterParameters& values, QString const& text) const = 0;
    virtual QString displayName() const = 0;
    virtual QString fullProductName() const = 0;
    virtual QString newLayerName() const = 0;
    virtual QString factorySettingsFolder() const = 0;
    virtual QString userSettingsFolder() const = 0;
    // The filter's answer to its plain query at operation (1 .. 10, 14) of
    // those the general filter passes on: 1, 4, 5, 6, 14, 3 and 2; 0 for
    // any other.
    virtual int filterQuery(int operation) const = 0;
    virtual int newLayerMode() const = 0;
};

} // namespace amplon

Q_DECLARE_INTERFACE(amplon::IGeneralFilter, "IGeneralFilter")
