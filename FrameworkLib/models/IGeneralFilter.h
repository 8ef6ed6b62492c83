#pragma once

#include <QString>

#include <memory>

class Filter;

// The process-wide general filter service as the rest of the program uses it:
// product and filter names, the shared and user folders, the current setting
// and a few forwarded filter queries. The service registers itself while it
// lives; current() is null before start-up and after shut-down.
class IGeneralFilter
{
public:
    virtual ~IGeneralFilter() = default;

    // The product's one-word name.
    virtual QString productShortName() const = 0;
    // The filter's identifier text.
    virtual QString filterIdentifier() const = 0;
    // The window title of the current setting; empty without one.
    virtual QString currentSettingTitle() const = 0;
    // The product folder below the system-wide support folder; empty when it
    // did not exist at start.
    virtual QString sharedDataFolder() const = 0;
    // The product folder below the user folder, created when missing.
    virtual QString userContentFolder() const = 0;

    // Forwarded filter queries.
    virtual int constantQueryA() const = 0;
    virtual int constantQueryB() const = 0;
    virtual bool allowsCmykColorEntry() const = 0;
    virtual bool constantQueryF() const = 0;
    virtual int constantQueryC() const = 0;
    virtual int constantQueryE() const = 0;
    virtual int constantQueryL() const = 0;

    // The filter's answer for the current edit's filter mode.
    virtual int filterModeCode() const = 0;
    // What a host's plug-in puts on a new layer it makes for the result: the
    // filter's name, a second descriptor text and the current setting's title.
    virtual QString newLayerPrimaryText() const { return QString(); }
    virtual QString newLayerSecondaryText() const { return QString(); }
    virtual QString newLayerDisplayText() const { return QString(); }
    // The whole-edit filter; null when the service holds none.
    virtual std::shared_ptr<Filter> filter() const { return nullptr; }

    static IGeneralFilter *current();

protected:
    // Set by the service's constructor and cleared by its destructor.
    static void setCurrent(IGeneralFilter *service);
};
