#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "Filter.h"
#include "IGeneralFilter.h"
#include "FilterParameters.h"
#include "SaveOptions.h"
#include "SizeChoice.h"

namespace amplon {

class IHostAdapter;

// The application's one general filter: the host adapter, the current
// filter (the enlargement) and its current parameter set, which the dialog
// edits and the renders read. Registered process-wide while it lives.
class GeneralFilter : public QObject, public IGeneralFilter
{
    Q_OBJECT
    Q_INTERFACES(amplon::IGeneralFilter)

public:
    GeneralFilter(IHostAdapter* adapter, std::shared_ptr<Filter> filter);
    ~GeneralFilter() override;

    // The registered one; null when there is none.
    static GeneralFilter* instance();

    // "Amplon", or "Unknown" when the filter's factory value is not 0.
    QString displayName() const override;
    QString fullProductName() const override;
    int filterQuery(int operation) const override;
    int newLayerMode() const override;
    QString newLayerName() const override;

    // Applies values to the current parameters. A map of exactly four
    // entries with "SEca", "SEus" and "SEna" names a stored setting, whose
    // file is read first; a map-typed value given as text (" -=- " triples)
    // becomes its map. -1, with the parameters unchanged, when the named
    // file cannot be read or lies outside its settings folder.
    virtual int loadSetting(FilterParameters const& values);
    int loadSettingAndNotify(FilterParameters const& values) override;
    // The current parameters without those never stored.
    FilterParameters parametersToSave() const override;
    void parametersFromSettingsText(FilterParameters& values, QString const& text) const override;
    // The built-in settings' base (read-only: the program's own,
    // <prefix>/share/amplon3 beside <prefix>/bin, else among the XDG data
    // folders after the user's; empty when none holds one) and the user's
    // own (created when missing; empty when it cannot be).
    QString factorySettingsFolder() const override;
    QString userSettingsFolder() const override;
    // The same two, of no instance: for work off the GUI thread.
    static QString factorySettingsBase();
    static QString userSettingsBase();
    // Where both settings folders end: the maker's folder and the product
    // with its version, "Brackenfold/Amplon 3".
    static QString productSubfolder();
    // The output size of the host's current layer area with the current
    // parameters.
    virtual Vector2<int> outputSize() const;

    IHostAdapter* hostAdapter;
    std::shared_ptr<Filter> filter;
    FilterParameters currentParameters;
    // The one setting the run was started with for all its images (a
    // settings file named on the command line): the window starts with it,
    // as chosen before the first image, in place of the last setting.
    // Empty when there is none.
    FilterParameters runSetting;
    SaveOptions saveOptions;
    SizeChoice sizeChoice;

signals:
    void newSettingLoaded();
};

// " -=- " triples (entry, value, type name) as a map; fewer than three
// parts give an empty map.
QVariantMap mapFromSettingText(QString const& text);

// A general filter with the enlargement filter for adapter; null (logged)
// when it cannot be made.
GeneralFilter* createGeneralFilter(IHostAdapter* adapter, int kind = 0);
// Deletes what createGeneralFilter made, whole; null is allowed.
void destroyGeneralFilter(IGeneralFilter* filter);

} // namespace amplon
