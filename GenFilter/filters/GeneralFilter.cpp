/*
 * Sets up the whole-image filter, registers itself as the current service and answers queries
 * about the edit in use. The filter is created last, after resources, registration, shared folder
 * and colour hook are in place. The title and mode queries share one lookup of the current edit,
 * whose source depends on the launch mode.
 */
#include "GeneralFilter.h"

#include "AppEnvironment.h"
#include "BFColor.h"
#include "BuiltInResources.h"
#include "CreateFilter.h"
#include "EditParameterKeys.h"
#include "FilterHost.h"
#include "MediaItemsPool.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {
const QString kDefaultPool = QStringLiteral("Default");
} // namespace

GeneralFilter::GeneralFilter(int value)
    : GeneralFilter(value, &createFilter)
{
}

GeneralFilter::GeneralFilter(int value, const FilterFactory &factory)
{
    // The application's and the interface library's compiled-in resources.
    BuiltInResources::acquire();
    // Registered before the factory runs, so code called from there already finds this object as
    // current, though its filter is still null.
    setCurrent(this);

    const QString shared = AppEnvironment::instance().systemApplicationSupportPath()
                           + QLatin1Char('/') + productFolderName();
    // The member stays empty when there is no such folder.
    if (QFileInfo(shared).isDir())
        m_sharedDataFolder = QFileInfo(shared).absoluteFilePath();

    BFColor::convertHook = &BFColor::sameModelConvert;

    // A failed construction runs no destructor: give back what was taken.
    try {
        m_filter = factory ? factory(value) : FilterPtr();
        // An empty factory and one that returns null both end here, and take the same undo path as
        // an exception from the filter's set-up.
        if (!m_filter)
            throw std::runtime_error("GeneralFilter: no filter could be created");
        m_filter->InitializeParameters();
    } catch (...) {
        setCurrent(nullptr);
        BuiltInResources::release();
        throw;
    }
}

GeneralFilter::~GeneralFilter()
{
    // A later instance may have registered itself meanwhile; its registration must survive this
    // destructor.
    if (current() == this)
        setCurrent(nullptr);
    BuiltInResources::release();
}

QString GeneralFilter::productFolderName()
{
    return companyFolderNameForVersion(-1) + QLatin1Char('/') + productNameForVersion(-1);
}

QString GeneralFilter::productShortName() const
{
    return QStringLiteral("Lumivane");
}

QString GeneralFilter::filterIdentifier() const
{
    return QString::fromLatin1(m_filter->ProductIdentifier());
}

MediaItemsPool &GeneralFilter::defaultPool() const
{
    // Built on first use; the member is mutable so that const queries can do this.
    if (!m_pool)
        m_pool = std::make_unique<MediaItemsPool>(kDefaultPool);
    return *m_pool;
}

bool GeneralFilter::currentParameters(MediaParams &params) const
{
    if (FilterHost::currentLaunchMode() == FilterHost::PluginServer)
        return defaultPool().firstItemParameters(params);
    const std::shared_ptr<const MediaParams> current = FilterHost::currentMainWindowParameters();
    if (!current)
        return false;
    params = *current;
    return true;
}

QString GeneralFilter::currentSettingTitle() const
{
    MediaParams params;
    if (!currentParameters(params))
        return QString();
    return m_filter->windowTitle(params);
}

QString GeneralFilter::userContentFolder() const
{
    const QString path = userFolder() + QLatin1Char('/') + productFolderName();
    if (!QFileInfo(path).isDir())
        AppEnvironment::instance().makePath(path);
    return QFileInfo(path).absoluteFilePath();
}

int GeneralFilter::filterModeCode() const
{
    MediaParams params;
    int mode = 0;
    if (currentParameters(params)) {
        bool ok = false;
        mode = params.value(EditKey::FilterMode).toInt(&ok);
        if (!ok)
            mode = 0;
    }
    return m_filter->filterModeCode(mode, params);
}
