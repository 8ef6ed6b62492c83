/*
 * Holds the current parameter set and merges settings into it, finds the folders they are stored
 * in, and publishes itself so that free functions can reach the host adapter. Construction fills
 * in the defaults, registers the object and installs the colour hooks; destruction takes them
 * back. A setting comes in through loadSettingAndNotify, which has loadSetting merge it into
 * currentParameters and then signals. createGeneralFilter and destroyGeneralFilter make and delete
 * the object from outside.
 */
#include "GeneralFilter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <exception>

#include "AdapterColourHost.h"
#include "BFColorConverter.h"
#include "ConvertColorThroughHost.h"
#include "CreateFilter.h"
#include "FilterParameterRegistry.h"
#include "IHostAdapter.h"
#include "ParameterKeys.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"

namespace amplon {

namespace {

// Does not own the filter: the constructor stores the pointer and the destructor clears it.
std::atomic<GeneralFilter*> registered{nullptr};

} // namespace

// currentFilter must not be null, as it is used at once; createGeneralFilter checks that. The
// adapter is only borrowed: the destructor does not delete it.
GeneralFilter::GeneralFilter(IHostAdapter* adapter, std::shared_ptr<Filter> currentFilter)
    : hostAdapter(adapter), filter(std::move(currentFilter))
{
    filter->setDefaultParameters(currentParameters);
    registered.store(this);
    // Colour controls take the host's colours and picker from the adapter.
    ColourHost::install(std::make_shared<AdapterColourHost>());
    // The imaging core's colour conversions go to the host as well.
    BFColorConverter::install(&convertColorThroughHost);
}

GeneralFilter::~GeneralFilter()
{
    GeneralFilter* self = this;
    // Only the registered filter takes the hooks down: if B was made after A, destroying A finds B
    // here and leaves B's registration and hooks in place. On failure the exchange writes the
    // value it found into self, hence the local copy of this.
    if (registered.compare_exchange_strong(self, nullptr))
    {
        ColourHost::install(nullptr);
        BFColorConverter::install(nullptr);
    }
}

GeneralFilter* GeneralFilter::instance()
{
    return registered.load();
}

QString GeneralFilter::displayName() const
{
    return filter->factoryValue != 0 ? QCoreApplication::translate("QObject", "Unknown")
                                     : QCoreApplication::translate("GeneralFilter", "Amplon");
}

QString GeneralFilter::fullProductName() const
{
    return filter->fullProductName();
}

// Operation 14 asks the filter for Answer(15), while 7 is not in the list and gives 0.
int GeneralFilter::filterQuery(int operation) const
{
    // The filter numbers its queries from 2, after its destructor.
    for (int passed : {1, 4, 5, 6, 14, 3, 2})
        if (operation == passed)
            return filter->Answer(operation + 1);
    return 0;
}

int GeneralFilter::newLayerMode() const
{
    return filter->newLayerMode();
}

QString GeneralFilter::newLayerName() const
{
    return filter->newLayerName(currentParameters);
}

int GeneralFilter::loadSetting(FilterParameters const& values)
{
    // Work goes on in a copy, so a refused or unreadable file returns before currentParameters is
    // touched.
    FilterParameters applied = values;
    bool const reference = values.size() == 4 && values.contains(keys::SettingCategory) &&
                           values.contains(keys::SettingUserMade) && values.contains(keys::SettingName);
    if (reference)
    {
        bool const user = values.value(keys::SettingUserMade).toBool();
        QString const base = user ? userSettingsFolder() : factorySettingsFolder();
        // The texts come from the host's stored parameters: the name is made
        // as when saving, and must stay inside its folder.
        QString const path =
            SettingFiles::settingFilePath(values.value(keys::SettingCategory).toString(),
                                          values.value(keys::SettingName).toString(), base, filter->filterName());
        if (base.isEmpty() || !SettingFiles::isInsideFolder(path, base))
        {
            qWarning().noquote() << "A stored setting outside the settings folders was refused:" << path;
            return -1;
        }
        if (!SettingsFile::readSettingsFileParameters(path, applied))
            return -1;
        // Put in after the file is read, so the flag that chose the folder wins over one from the
        // file.
        applied.insert(keys::SettingUserMade, user);
    }
    // The values are merged: a parameter that applied does not name keeps its current value.
    FilterParameterRegistry const& registry = FilterParameterRegistry::Instance();
    for (auto it = applied.constBegin(); it != applied.constEnd(); ++it)
    {
        if (it.value().type() == QVariant::String && registry.parameterType(it.key()) == QMetaType::QVariantMap)
            currentParameters.insert(it.key(), mapFromSettingText(it.value().toString()));
        else
            currentParameters.insert(it.key(), it.value());
    }
    return 0;
}

// Signals after loadSetting has finished, so a directly connected slot sees the whole new set; a
// failed load gives no signal.
int GeneralFilter::loadSettingAndNotify(FilterParameters const& values)
{
    int const result = loadSetting(values);
    if (result == 0)
        emit newSettingLoaded();
    return result;
}

FilterParameters GeneralFilter::parametersToSave() const
{
    return FilterParameterRegistry::Instance().FilteredCopy(currentParameters);
}

void GeneralFilter::parametersFromSettingsText(FilterParameters& values, QString const& text) const
{
    SettingsFile::readSettingsTextParameters(values, text);
}

QString GeneralFilter::factorySettingsFolder() const
{
    return factorySettingsBase();
}

QString GeneralFilter::factorySettingsBase()
{
    // The program's own, installed with it as <prefix>/share/amplon3: in a
    // user's own prefix the user's settings lie in <prefix>/share too, so
    // it has a name of its own.
    QFileInfo const program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    // With the program at /opt/a/bin/x this looks in /opt/a/share. An unreadable link gives an
    // empty path, and the search goes on in the system's folders.
    QFileInfo const own(program.absolutePath() + QStringLiteral("/../share/") + ProductIdentity::applicationIdentifier());
    if (!program.filePath().isEmpty() && own.isDir())
        return QDir::cleanPath(own.absoluteFilePath());
    QString const product = productSubfolder();
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first entry is the user's own folder; the built-in settings lie
    // in the system's.
    if (!folders.isEmpty())
        folders.removeFirst();
    for (QString const& folder : folders)
    {
        QFileInfo const info(folder + QLatin1Char('/') + product);
        if (info.isDir())
            return info.absoluteFilePath();
    }
    return QString();
}

QString GeneralFilter::productSubfolder()
{
    return ProductIdentity::companyFolderName() + QLatin1Char('/') + ProductIdentity::productFolderName();
}

QString GeneralFilter::userSettingsFolder() const
{
    return userSettingsBase();
}

// Asking for the folder creates it, with its missing parents; mkpath also succeeds when it is
// there already.
QString GeneralFilter::userSettingsBase()
{
    QString const home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        return QString();
    QString const folder = home + QLatin1Char('/') + productSubfolder();
    if (!QDir().mkpath(folder))
        return QString();
    return QFileInfo(folder).absoluteFilePath();
}

Vector2<int> GeneralFilter::outputSize() const
{
    IntRect const area = hostAdapter ? hostAdapter->layerArea() : IntRect();
    Vector2<int> out;
    filter->outputSize(2, currentParameters, Vector2<int>(area.right - area.left, area.bottom - area.top), out);
    return out;
}

QVariantMap mapFromSettingText(QString const& text)
{
    QStringList const parts = text.split(QStringLiteral(" -=- "));
    QVariantMap map;
    if (parts.size() < 3)
        return map;
    // "Size -=- 12 -=- int" gives Size as the int 12. With seven parts the loop runs at 0 and 3
    // and drops the seventh. A repeated name keeps its last value.
    for (int i = 0; i + 2 < parts.size(); i += 3)
    {
        QVariant value(parts.at(i + 1));
        int const type = QMetaType::type(parts.at(i + 2).toLatin1().constData());
        // A type name Qt does not know leaves the value as text.
        if (type != QMetaType::UnknownType && value.canConvert(type))
            value.convert(type);
        map.insert(parts.at(i), value);
    }
    return map;
}

// The int is ignored. The caller owns the result and gives it back through destroyGeneralFilter.
GeneralFilter* createGeneralFilter(IHostAdapter* adapter, int)
{
    try
    {
        std::shared_ptr<Filter> filter = CreateFilter();
        if (!filter)
            return nullptr;
        return new GeneralFilter(adapter, std::move(filter));
    }
    catch (std::exception const& e)
    {
        qWarning().noquote() << "The general filter could not be made:" << e.what();
        return nullptr;
    }
    catch (...)
    {
        // Nothing may leave for the host, whatever was thrown.
        qWarning().noquote() << "The general filter could not be made: an unknown error";
        return nullptr;
    }
}

void destroyGeneralFilter(IGeneralFilter* filter)
{
    delete filter;
}

} // namespace amplon
