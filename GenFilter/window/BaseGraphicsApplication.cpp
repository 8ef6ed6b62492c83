/*
 * Brings up the process-wide application object and answers questions about it: product names,
 * folders, help addresses, locale, style and the main window. The constructor does the start-up
 * work in a fixed order, since settings need the names, translations need the search path and the
 * chosen locale. Much of the rest forwards to shared tables and free functions, so callers need
 * only this class. Style changes arrive later through a signal and run the same path as the first
 * styling.
 */
#include "BaseGraphicsApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QWidget>

#include <utility>

#include "AppEnvironment.h"
#include "BFDebugUtil.h"
#include "BuiltInResources.h"
#include "ContextGrabberTable.h"
#include "DesktopUrlOpener.h"
#include "Exporter.h"
#include "FactoryDataReport.h"
#include "HelpPageAddresses.h"
#include "HiDpiPixmap.h"
#include "Importer.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "LumivaneWindow.h"
#include "OwnFile.h"
#include "PresetNameTexts.h"
#include "PrivateFiles.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "SingleRegion.h"
#include "StandaloneHostAdapter.h"
#include "StyleManager.h"
#include "UserInterfaceSession.h"
#include "WindowUtils.h"

namespace {

// Has to equal one of the names built in initProductNames(), or the major version comes out as 0.
// It is also the last part of the user and support folder paths, so a change here makes the
// program look in other folders.
const char kCurrentProductName[] = "Lumivane X7";
const char kOrganizationDomain[] = "lumivanesoftware.com";

} // namespace

BaseGraphicsApplication::BaseGraphicsApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    initProductNames();
    // A QSettings made without arguments finds its store by these names, so they are set before
    // anything reads settings, such as chooseLocale() below. The -1 lies outside the version range
    // and selects the current product, which gives the application name "lumivanex7".
    QCoreApplication::setOrganizationName(companyFolderName(-1));
    QCoreApplication::setOrganizationDomain(QLatin1String(kOrganizationDomain));
    QCoreApplication::setApplicationName(settingsApplicationName(-1));
    // What the About box, the catalog and the scanner record as the version.
    QCoreApplication::setApplicationVersion(productBuildNumber());
    SharedSettings::initialize();
    initStyleManager(userProductFolder());
    // Makes "AppData:" usable as a path prefix. loadTranslations() looks for its files under it,
    // so this has to come earlier.
    QDir::addSearchPath(QStringLiteral("AppData"), applicationSupportProductFolder());
    LogToConsole(FactoryDataReport::lineFor(applicationSupportProductFolder()));
    // Sets the default locale that loadTranslations() then reads through QLocale(); swapped, the
    // translations would follow the system's locale instead of the chosen one.
    chooseLocale();
    loadTranslations();

    // Opened applications get the children's environment.
    DesktopUrlOpener::install();
    exporter_ = std::make_shared<Exporter>();
    importer_ = std::make_shared<Importer>();
    showOriginalActivated_ = false;
    // No window exists yet, so this is the application's ratio, the highest among the screens.
    // updateDevicePixelRatio() replaces it with the main window's own.
    devicePixelRatio_ = static_cast<float>(QGuiApplication::devicePixelRatio());
    setHiDpiPixmapRatio(devicePixelRatio_);
    readStartModifiers();
    // The desktop takes the icon from the installed .desktop entry; the
    // windows carry the same one.
    setWindowIcon(applicationIcon());
}

// The style manager is destroyed in the body, while the QApplication base still exists.
BaseGraphicsApplication::~BaseGraphicsApplication()
{
    destroyStyleManager();
}

// Null when there is no application object yet, or when it is of another class, such as a plain
// QApplication.
BaseGraphicsApplication* BaseGraphicsApplication::app()
{
    return qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
}

// Fills both name lists so that version n sits at index n - 1, from "Lumivane X" for 1 to
// "Lumivane X9" for 9. Clearing first keeps a second call from doubling the entries.
void BaseGraphicsApplication::initProductNames()
{
    productNames_.clear();
    for (int version = 1; version <= 9; ++version)
        productNames_.append(version == 1 ? QStringLiteral("Lumivane X") : QStringLiteral("Lumivane X%1").arg(version));
    // "Lumivane X7" is found at index 6, giving 7. A name not in the list gives -1 + 1 = 0, which
    // productNameForVersion() treats as out of range and answers with the current name.
    productMajorVersion_ = productNames_.indexOf(QLatin1String(kCurrentProductName)) + 1;
    compactProductNames_.clear();
    for (const QString& name : productNames_)
        compactProductNames_.append(compactName(name));
}

// Versions 1 to 9 map to their names; any other number, -1 included, means the current product.
QString BaseGraphicsApplication::productNameForVersion(int version) const
{
    if (version >= 1 && version <= productNames_.size())
        return productNames_.at(version - 1);
    return QLatin1String(kCurrentProductName);
}

QString BaseGraphicsApplication::compactProductNameForVersion(int version) const
{
    if (version >= 1 && version <= compactProductNames_.size())
        return compactProductNames_.at(version - 1);
    return compactName(QLatin1String(kCurrentProductName));
}

QString BaseGraphicsApplication::settingsApplicationName(int version) const
{
    return compactProductNameForVersion(version);
}

// Keeps ASCII letters and digits only, so spaces, punctuation and accented letters drop out:
// "Lumivane X7" becomes "lumivanex7". The result is part of where settings are stored, so a change
// of rule would lose sight of existing ones.
QString BaseGraphicsApplication::compactName(const QString& name)
{
    QString compact;
    for (QChar c : name) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            compact += c;
    }
    return compact.toLower();
}

QString BaseGraphicsApplication::productDisplayName() const
{
    return productNameForVersion(productMajorVersion_);
}

// Besides standing in the legal notice, this is the stem of the translation file names, so it has
// to match the installed files and stay untranslated.
QString BaseGraphicsApplication::productWord()
{
    return QStringLiteral("Lumivane");
}

QString BaseGraphicsApplication::companyFolderName(int version)
{
    // The leading :: picks the free function. Without it the call would find this member again and
    // recurse without end.
    return ::companyFolderName(version);
}

QString BaseGraphicsApplication::companyFolderNameForVersion(int version)
{
    return ::companyFolderNameForVersion(version);
}

QString BaseGraphicsApplication::userFolder()
{
    return ::userFolder();
}

void BaseGraphicsApplication::setUserFolder(const QString& path)
{
    QSettings().setValue(QLatin1String(SettingsKey::UserFolder), path);
}

QString BaseGraphicsApplication::userProductFolder()
{
    return userFolder() + QLatin1Char('/') + companyFolderName(-1) + QLatin1Char('/') +
           QLatin1String(kCurrentProductName);
}

QString BaseGraphicsApplication::applicationSupportProductFolder()
{
    // The install prefix's data folder (the build's for a program of the
    // build tree), where the program's factory data lie: the one folder every
    // part of the program takes them from.
    return AppEnvironment::instance().systemApplicationSupportPath() + QLatin1Char('/') + companyFolderName(-1)
           + QLatin1Char('/') + QLatin1String(kCurrentProductName);
}

QString BaseGraphicsApplication::defaultCompanyDataFolder()
{
    return userApplicationSupportFolder() + QDir::separator() + companyFolderName(-1);
}

// Ends with a separator, unlike the other folder functions here, so a file name can be appended
// directly.
QString BaseGraphicsApplication::defaultProductDataFolder()
{
    return defaultCompanyDataFolder() + QDir::separator() + QLatin1String(kCurrentProductName) + QDir::separator();
}

QIcon BaseGraphicsApplication::applicationIcon()
{
    QIcon icon;
    for (const char* file : {"res:app_128.png", "res:app_48.png", "res:app_24.png", "res:app_16.png"})
        icon.addFile(QLatin1String(file), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

QString BaseGraphicsApplication::legalNotice() const
{
    // __DATE__ reads "Mmm dd yyyy": the notice carries the build's year.
    const QString year = QStringLiteral(__DATE__).right(4);
    // One arg() call with three values fills all places in a single pass, so a percent sign inside
    // a value is not taken for another place. %2 and %3 each appear twice and are both filled.
    return tr("Copyright \u00a9 %1 %2. All rights reserved. %3 and the %3 logo are trademarks of %2.")
        .arg(year, companyFolderName(-1), productWord());
}

QString BaseGraphicsApplication::supportUrl() const
{
    return HelpPageAddresses::support();
}

QString BaseGraphicsApplication::tutorialUrl() const
{
    return HelpPageAddresses::tutorials();
}

QString BaseGraphicsApplication::keyboardShortcutsUrl() const
{
    return HelpPageAddresses::keyboardShortcuts();
}

QString BaseGraphicsApplication::manualUrl() const
{
    return HelpPageAddresses::manual();
}

QString BaseGraphicsApplication::captureTimeFormatHelpUrl() const
{
    return HelpPageAddresses::captureTimeFormats();
}

QString BaseGraphicsApplication::selectionHelpUrl() const
{
    return HelpPageAddresses::selecting();
}

QString BaseGraphicsApplication::customPresetName() const
{
    return PresetNameTexts::custom();
}

QString BaseGraphicsApplication::newPresetName() const
{
    return PresetNameTexts::newPreset();
}

// Takes a hold on the shared resources that unregisterResources() gives back, so the calls belong
// in pairs.
void BaseGraphicsApplication::registerResources()
{
    BuiltInResources::acquire();
}

void BaseGraphicsApplication::unregisterResources()
{
    // Unregisters them once no other user (the style manager, a widget)
    // still holds them.
    BuiltInResources::release();
}

// The user's setting wins, then the first system interface language, then the default locale. With
// "de_DE" set and "fr-FR" first in the list, the result is German. A name Qt does not recognise
// yields the C locale.
QLocale BaseGraphicsApplication::localeToUse(const QStringList& systemUiLanguages, const QString& localeSetting)
{
    if (!localeSetting.isEmpty())
        return QLocale(localeSetting);
    if (!systemUiLanguages.isEmpty())
        return QLocale(systemUiLanguages.first());
    return QLocale();
}

// Gives one spelling for comparisons and the log: "en_US" becomes "en-us".
QString BaseGraphicsApplication::normalizedLocaleName(const QLocale& locale)
{
    return locale.name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Only US English does without translation files. British English, "en-gb", still looks for them.
bool BaseGraphicsApplication::wantsTranslations(const QLocale& locale)
{
    return normalizedLocaleName(locale) != QLatin1String("en-us");
}

void BaseGraphicsApplication::chooseLocale()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    const QString chosen = settings.value(QStringLiteral("Locale")).toString();
    settings.endGroup();
    // Affects only QLocale objects built by default afterwards, so the lines below already see the
    // new choice.
    QLocale::setDefault(localeToUse(QLocale::system().uiLanguages(), chosen));
    // Presets, filters and the preset manifest follow the chosen locale, not the system's.
    AppEnvironment::instance().setLocaleName(QLocale().name());
    LogToConsoleIfDebug(QStringLiteral("Application locale: %1").arg(normalizedLocaleName(QLocale())));
}

void BaseGraphicsApplication::loadTranslations()
{
    if (!wantsTranslations(QLocale()))
        return;
    const QString folder = QStringLiteral("AppData:/");
    const QString separator = QStringLiteral("_");
    // For de_DE this tries Lumivane_de_DE.qm, then Lumivane_de.qm, in the support folder.
    // installTranslator() keeps only the pointer, which is why the translators are members. Only
    // the application's own texts count for translated_; the two Qt files below are optional.
    if (appTranslator_.load(QLocale(), productWord(), separator, folder) && installTranslator(&appTranslator_))
        translated_ = true;
    if (qtTranslator_.load(QLocale(), QStringLiteral("qt"), separator, folder))
        installTranslator(&qtTranslator_);
    if (qtBaseTranslator_.load(QLocale(), QStringLiteral("qtbase"), separator, folder))
        installTranslator(&qtBaseTranslator_);
}

bool BaseGraphicsApplication::asksForSafeMode(Qt::KeyboardModifiers modifiers, int debugLevel)
{
    return modifiers.testFlag(Qt::ShiftModifier) || debugLevel >= 3;
}

bool BaseGraphicsApplication::asksForDebugMenu(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::AltModifier);
}

// True means the file is there to be logged to. An existing log is left untouched; a new one is
// created first, then opened and given a single space, so it is not empty. An empty path or a
// failed create, open or write gives false.
bool BaseGraphicsApplication::createConsoleLogFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    // The log names the user's folders and files.
    if (!PrivateFiles::createFile(path))
        return false;
    QFile file(path);
    if (!OwnFile::open(file, QIODevice::WriteOnly))
        return false;
    return file.write(" ") == 1;
}

void BaseGraphicsApplication::readStartModifiers()
{
    // Asks for the keys held at this moment. keyboardModifiers() reports what the last handled
    // events said, and no event loop has run yet during construction.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    DebugUtil& debug = DebugUtil::instance();
    // Shift or a debug level of 3 or more is enough, tested before the level is raised below. Alt
    // is tested separately, so holding both keys sets both requests.
    if (asksForSafeMode(modifiers, debug.DebugLevel())) {
        safeModeRequested_ = true;
        // A file that cannot be created is not reported; the level still rises.
        if (createConsoleLogFile(QString::fromStdString(ConsoleLogFilePath())))
            debug.OpenConsoleLogIfExists();
        debug.RaiseDebugLevel(1);
    }
    if (asksForDebugMenu(modifiers))
        debugMenuRequested_ = true;
}

void BaseGraphicsApplication::updateDevicePixelRatio()
{
    // Without a main window the earlier ratio stays in force.
    if (QMainWindow* window = mainWindow())
    {
        devicePixelRatio_ = static_cast<float>(window->devicePixelRatio());
        setHiDpiPixmapRatio(devicePixelRatio_);
    }
}

QPoint BaseGraphicsApplication::nearestPointOnScreen(const QPoint& p)
{
    // One rule for every menu: the widgets below the application use it directly.
    return nearestPointOnAScreen(p);
}

void BaseGraphicsApplication::setShowOriginalActivated(bool activated)
{
    // Only a real change goes further, so a slot that sets the same value again does not start a
    // loop of signals.
    if (showOriginalActivated_ == activated)
        return;
    showOriginalActivated_ = activated;
    // Both the member and the shared flag are updated before the signal, so its receivers read the
    // new state from either.
    SingleRegion::setShowOriginalActive(activated);
    emit ShowOriginalActivatedChanged(activated);
}

ContextGrabber* BaseGraphicsApplication::contextGrabber(const QString& context) const
{
    return ContextGrabberTable::instance().grabber(context);
}

void BaseGraphicsApplication::setContextGrabber(ContextGrabber* grabber)
{
    ContextGrabberTable::instance().setGrabber(grabber);
}

int BaseGraphicsApplication::removeContextGrabber(const QString& context)
{
    return ContextGrabberTable::instance().removeGrabber(context);
}

bool BaseGraphicsApplication::exportItems(const QList<MediaItemPtr>& items)
{
    // The local copy keeps the exporter alive until the call returns, even if the member is
    // replaced meanwhile. exportItemsForHost() does the same and differs only in the flag it
    // passes.
    const std::shared_ptr<Exporter> keep = exporter_;
    if (!keep) {
        LogToConsole(QStringLiteral("BaseGraphicsApplication::exportItems: no exporter"));
        return false;
    }
    return keep->exportItems(items, false);
}

bool BaseGraphicsApplication::exportItemsForHost(const QList<MediaItemPtr>& items)
{
    const std::shared_ptr<Exporter> keep = exporter_;
    if (!keep) {
        LogToConsole(QStringLiteral("BaseGraphicsApplication::exportItemsForHost: no exporter"));
        return false;
    }
    return keep->exportItems(items, true);
}

Qt::WindowFlags BaseGraphicsApplication::mainWindowFlags() const
{
    return Qt::Window;
}

// The returned share owns the window even when a parent is given: dropping the last copy deletes
// it, and Qt then takes it off the parent's list of children.
std::shared_ptr<QMainWindow> BaseGraphicsApplication::createMainWindow(QWidget* parent, int windowType)
{
    // The browser and the editing window are one window in this program;
    // any other type gets the window without the editing panels.
    FilterWindow* window = nullptr;
    if (windowType == DefaultWindowType || windowType == EditingWindowType)
        window = new LumivaneWindow(parent, nullptr);
    else
        window = new FilterWindow(parent, nullptr);
    IHostAdapter* adapter = hostAdapter();
    // winId() creates the native window if there is none yet, so there is a handle to work on
    // before the window is shown. Without an adapter the button stays.
    if (adapter && adapter->launchMode() != IHostAdapter::Standalone)
        removeMiniaturizeButton(window->winId());
    // A parent may delete the window first; the guard keeps the share from
    // deleting it a second time.
    QPointer<QMainWindow> guard(window);
    return std::shared_ptr<QMainWindow>(window, [guard](QMainWindow*) { delete guard.data(); });
}

// Returns null here, so callers have to test the result, as updateDevicePixelRatio() does.
QMainWindow* BaseGraphicsApplication::mainWindow() const
{
    return nullptr;
}

std::shared_ptr<QMainWindow> BaseGraphicsApplication::sharedMainWindow() const
{
    return std::shared_ptr<QMainWindow>();
}

void BaseGraphicsApplication::exitDelayed() {}

// May be called repeatedly: the style is applied each time, but the signal is connected once, as a
// second connection would run applyStyle() twice per change. If no manager exists yet, the flag
// stays false and a later call tries again.
void BaseGraphicsApplication::initApplicationStyle()
{
    applyStyle();
    if (!styleConnected_) {
        if (StyleManager* manager = StyleManager::instance()) {
            connect(manager, &StyleManager::styleChanged, this, &BaseGraphicsApplication::applyStyle);
            styleConnected_ = true;
        }
    }
}

void BaseGraphicsApplication::applyStyle()
{
    StyleManager* manager = StyleManager::instance();
    if (!manager) {
        LogToConsole(QStringLiteral("initApplicationStyle: no style manager"));
        return;
    }
    // The palette first: the sheet's rules then draw over the style's own
    // colours wherever they reach, and the rest keeps those colours.
    setPalette(manager->palette());
    setStyleSheet(manager->styleSheet());
    // A throwaway widget shows which font the sheet gives to plain widgets. It must be made after
    // the sheet is set and polished by hand, since it is never shown; the font then becomes the
    // application's, for code that asks the application instead of a widget.
    QWidget probe;
    probe.ensurePolished();
    setFont(probe.font());
}
