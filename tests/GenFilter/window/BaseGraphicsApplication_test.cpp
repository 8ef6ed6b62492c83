/*
 * These tests check the one application object of the running process: its names, folders,
 * settings flags, windows, help addresses and start options. They reach it through app(), or call
 * its static functions directly where no instance is needed. Because that object lives through the
 * whole run, a test that switches the original view, the user folder or the window flags sets it
 * back at its end, and the request flags are the exception. Expected texts and paths are literals,
 * so a change of product name or folder layout shows up here first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QMainWindow>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "BaseGraphicsApplication.h"
#include "BuiltInResources.h"
#include "ContextGrabber.h"
#include "HelpPageAddresses.h"
#include "LumivaneWindow.h"
#include "ProductFolders.h"
#include "RadialRegion.h"
#include "SegmentationPanel.h"
#include "StyleManager.h"
#include "TestGraphicsApplication.h"

namespace {

// Needs the application to exist before a test calls it. The check is an EXPECT because gtest's
// ASSERT macros return without a value and do not compile in a function that returns a reference.
BaseGraphicsApplication& app()
{
    BaseGraphicsApplication* a = BaseGraphicsApplication::app();
    EXPECT_NE(a, nullptr);
    return *a;
}

// Versions 1 to 9 name themselves, with 1 written without its digit. A number outside that range
// falls back to the current version, so 0, -1 and 10 all give "Lumivane X7".
TEST(BaseGraphicsApplication, ProductNamesByVersion)
{
    struct Case
    {
        int version;
        const char* name;
        const char* compact;
    } cases[] = {{1, "Lumivane X", "lumivanex"},   {2, "Lumivane X2", "lumivanex2"},
                 {3, "Lumivane X3", "lumivanex3"}, {7, "Lumivane X7", "lumivanex7"},
                 {9, "Lumivane X9", "lumivanex9"}, {0, "Lumivane X7", "lumivanex7"},
                 {-1, "Lumivane X7", "lumivanex7"}, {10, "Lumivane X7", "lumivanex7"}};
    for (const Case& c : cases) {
        EXPECT_EQ(app().productNameForVersion(c.version), c.name) << c.version;
        EXPECT_EQ(app().compactProductNameForVersion(c.version), c.compact) << c.version;
        // The settings name equals the compact name, which gives each version settings of its own:
        // lumivanex2 and lumivanex3 never share a store.
        EXPECT_EQ(app().settingsApplicationName(c.version), c.compact) << c.version;
    }
    EXPECT_EQ(app().productDisplayName(), "Lumivane X7");
    EXPECT_EQ(app().productMajorVersion(), 7);
    EXPECT_EQ(BaseGraphicsApplication::productWord(), "Lumivane");
    // Compacting lowers the case and drops spaces, brackets and punctuation, while letters and
    // digits stay.
    EXPECT_EQ(BaseGraphicsApplication::compactName("Lumivane X2 (beta)!"), "lumivanex2beta");
}

// The two functions change from the old company name to the new one at different versions: the
// first at 5, the second at 6. Version 5 is thus the row that tells them apart. -1 gets the new
// name from both although it lies below the thresholds, while 0 and -2 count as old versions.
TEST(BaseGraphicsApplication, CompanyNamesHaveTwoThresholds)
{
    struct Case
    {
        int version;
        const char* folderName;
        const char* folderNameForVersion;
    } cases[] = {{-1, "Lumivane Software", "Lumivane Software"}, {1, "Brackenfold", "Brackenfold"},
                 {4, "Brackenfold", "Brackenfold"},             {5, "Lumivane Software", "Brackenfold"},
                 {6, "Lumivane Software", "Lumivane Software"}, {0, "Brackenfold", "Brackenfold"},
                 {-2, "Brackenfold", "Brackenfold"}};
    for (const Case& c : cases) {
        EXPECT_EQ(BaseGraphicsApplication::companyFolderName(c.version), c.folderName) << c.version;
        EXPECT_EQ(BaseGraphicsApplication::companyFolderNameForVersion(c.version), c.folderNameForVersion)
            << c.version;
    }
}

// Nothing is set here: the names must already be in place once the application is constructed. A
// default-constructed QSettings finds its store by them, so a changed name would leave a user's
// stored settings unread.
TEST(BaseGraphicsApplication, SetsTheSettingsNamesAtConstruction)
{
    EXPECT_EQ(QCoreApplication::organizationName(), "Lumivane Software");
    EXPECT_EQ(QCoreApplication::applicationName(), "lumivanex7");
    EXPECT_FALSE(QCoreApplication::organizationDomain().isEmpty());
}

TEST(BaseGraphicsApplication, DataFolders)
{
    // The data folder ends with a separator, so a file name can be appended directly. The user
    // folder further down has none, and a caller must add it.
    const QString product = BaseGraphicsApplication::defaultProductDataFolder();
    EXPECT_TRUE(product.endsWith(QDir::separator()));
    EXPECT_TRUE(product.startsWith(BaseGraphicsApplication::defaultCompanyDataFolder()));
    EXPECT_TRUE(product.contains(QStringLiteral("Lumivane Software/Lumivane X7")));

    const QString user = BaseGraphicsApplication::userProductFolder();
    EXPECT_FALSE(user.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(user.endsWith(QStringLiteral("/Lumivane Software/Lumivane X7")));
    EXPECT_TRUE(BaseGraphicsApplication::applicationSupportProductFolder().endsWith(
        QStringLiteral("/Lumivane Software/Lumivane X7")));
    // The test run's home holds every per-user folder.
    EXPECT_TRUE(product.startsWith(TestGraphicsApplication::testHome()));

    // The user folder is static state shared by the whole run, so it is kept here and put back at
    // the end. The checks in between are EXPECTs, so a failing one still reaches the line that
    // restores it.
    const QString before = BaseGraphicsApplication::userFolder();
    BaseGraphicsApplication::setUserFolder(TestGraphicsApplication::testHome() + "/elsewhere");
    EXPECT_EQ(BaseGraphicsApplication::userProductFolder(),
              TestGraphicsApplication::testHome() + "/elsewhere/Lumivane Software/Lumivane X7");
    // The application's data (the catalog's "db", the cache, the reports)
    // stay in the user's data folder, whatever the User Folder.
    EXPECT_EQ(BaseGraphicsApplication::defaultProductDataFolder(), product);
    // The free functions must give the same path as the static member, or code using one would
    // look for files in another folder than code using the other.
    EXPECT_EQ(::defaultProductDataFolder(), product);
    EXPECT_EQ(::applicationDataProductFolder(), product);
    EXPECT_EQ(product, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Lumivane Software/Lumivane X7/"));
    BaseGraphicsApplication::setUserFolder(before);
}

TEST(BaseGraphicsApplication, ShowOriginalSignalsOnlyChanges)
{
    QSignalSpy spy(&app(), &BaseGraphicsApplication::ShowOriginalActivatedChanged);
    // The count below starts from the off state. Were the flag already on, the first call would be
    // a real change and emit.
    ASSERT_FALSE(app().isShowOriginalActivated());
    app().setShowOriginalActivated(false);
    EXPECT_EQ(spy.count(), 0);
    app().setShowOriginalActivated(true);
    app().setShowOriginalActivated(true);
    // Two calls with true give one signal, since the second changes nothing. This is an ASSERT
    // because the next line reads the first entry, which must exist.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    app().setShowOriginalActivated(false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(app().isShowOriginalActivated());
}

// The region is const and both calls pass the same arguments, so the result can differ only
// through the application's flag: 0 while the original shows, 1 for the centre handle once it is
// off again.
TEST(BaseGraphicsApplication, GradientRegionsHideTheirHandlesWhileTheOriginalShows)
{
    const IntRect image(0, 0, 300, 200);
    const RadialRegion region;
    const QPointF centre = region.centerInImage(image);
    app().setShowOriginalActivated(true);
    EXPECT_EQ(region.hitTest(centre, false, image, 1), 0);
    app().setShowOriginalActivated(false);
    EXPECT_EQ(region.hitTest(centre, false, image, 1), 1);
}

TEST(BaseGraphicsApplication, ContextGrabberTable)
{
    ContextGrabber first(nullptr, QStringLiteral("Preview"), nullptr);
    ContextGrabber second(nullptr, QStringLiteral("Preview"), nullptr);
    ContextGrabber browser(nullptr, QStringLiteral("Browser"), nullptr);
    // The return value is the number of entries removed, so an unknown name gives 0 and is no
    // error.
    EXPECT_EQ(app().removeContextGrabber("unknown"), 0);
    // Each grabber goes in under its own context name.
    app().setContextGrabber(&first);
    // A second grabber with the same context name replaces the first. The removal further down
    // returns 1, not 2, which confirms that one entry was held.
    app().setContextGrabber(&second);
    EXPECT_EQ(app().contextGrabber("Preview"), &second);
    EXPECT_EQ(app().contextGrabber("Browser"), nullptr);
    app().setContextGrabber(&browser);
    EXPECT_EQ(app().contextGrabber("Browser"), &browser);
    EXPECT_EQ(app().contextGrabber("Preview"), &second);
    // A null grabber carries no context name, so the call must leave the table as it was.
    app().setContextGrabber(nullptr);
    EXPECT_EQ(app().contextGrabber("Preview"), &second);
    EXPECT_EQ(app().removeContextGrabber("Preview"), 1);
    EXPECT_EQ(app().contextGrabber("Preview"), nullptr);
    EXPECT_EQ(app().removeContextGrabber("Browser"), 1);

    // A panel's grabber and the application ask one table.
    {
        ContextGrabber panel(nullptr, QStringLiteral("Delete"), nullptr);
        panel.grab();
        EXPECT_EQ(app().contextGrabber("Delete"), &panel);
    }
    // Leaving the block is enough to clear the entry: the grabber's destruction takes it out, so
    // the table keeps no pointer to a dead object.
    EXPECT_EQ(app().contextGrabber("Delete"), nullptr);
}

// registerResources and unregisterResources take and give back a use of the
// built-in resources; the style manager's use keeps them registered.
TEST(BaseGraphicsApplication, RegisterAndUnregisterResources)
{
    // The count is compared with its starting value, not with a fixed number, because other users
    // of the resources may hold uses of their own.
    const int before = BuiltInResources::uses();
    ASSERT_GE(before, 1);
    BaseGraphicsApplication::registerResources();
    EXPECT_EQ(BuiltInResources::uses(), before + 1);
    BaseGraphicsApplication::unregisterResources();
    EXPECT_EQ(BuiltInResources::uses(), before);
    // The style sheet can still be found after the unregister because the count went back to its
    // earlier value of at least 1 and not to zero.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/res/style.css")));
}

TEST(BaseGraphicsApplication, RequestFlagsOnlyGoFromFalseToTrue)
{
    // One application per run: the flags stay set for later tests (and
    // repeats), which do not read them. Each request sets only its own flag.
    const bool shutdownCleaningBefore = app().isShutdownCleaningRequested();
    app().requestDebugSettingsCleaning();
    EXPECT_TRUE(app().isDebugSettingsCleaningRequested());
    EXPECT_EQ(app().isShutdownCleaningRequested(), shutdownCleaningBefore);
    app().requestShutdownCleaning();
    app().requestRestart();
    EXPECT_TRUE(app().isShutdownCleaningRequested());
    EXPECT_TRUE(app().isRestartRequested());

    // The second call must add to the first, not replace it: together the options make 6, which is
    // bits 2 and 4 with bit 1 clear. The mask 7 keeps higher bits out of the comparison.
    app().addLaunchOptions(BaseGraphicsApplication::NoFolderScanner);
    app().addLaunchOptions(BaseGraphicsApplication::ShowDatabaseFolders);
    EXPECT_EQ(app().launchOptions() & 7, 6);
}

TEST(BaseGraphicsApplication, NoStartModifiersOnTheTestPlatform)
{
    EXPECT_FALSE(app().isDebugMenuRequested());
    // No translation is installed in the test home.
    EXPECT_FALSE(app().isTranslated());
}

TEST(BaseGraphicsApplication, NearestPointOnScreen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    const QRect g = screens.first()->geometry();
    const QPoint inside = g.center();
    EXPECT_EQ(BaseGraphicsApplication::nearestPointOnScreen(inside), inside);
    // With a second screen, a point beyond the first could lie on the other one and come back
    // unchanged, so the clamping is checked with a single screen only.
    if (screens.size() == 1) {
        const QPoint right(g.right() + 500, g.top() + 10);
        // QRect::right() is already the last column, and the result lies one pixel further in. On
        // a screen 800 wide starting at 0, right() is 799, so x = 1299 comes back as 798 while y
        // stays as it was.
        EXPECT_EQ(BaseGraphicsApplication::nearestPointOnScreen(right), QPoint(g.right() - 1, g.top() + 10));
        const QPoint aboveLeft(g.left() - 20, g.top() - 30);
        // Each coordinate is clamped on its own, and at the left and top the result is the exact
        // edge: on a screen starting at (0, 0), the point (-20, -30) gives (0, 0).
        EXPECT_EQ(BaseGraphicsApplication::nearestPointOnScreen(aboveLeft), g.topLeft());
    }
}

TEST(BaseGraphicsApplication, ExportOfNothingReportsNoRun)
{
    // With an exporter present, the false results below come from the empty list and not from a
    // missing exporter.
    ASSERT_TRUE(app().exporter());
    EXPECT_TRUE(app().importer());
    EXPECT_FALSE(app().exportItems({}));
    EXPECT_FALSE(app().exportItemsForHost({}));
}

// The default and editing types get the editing window; any other the
// window without its panels.
TEST(BaseGraphicsApplication, CreatesTheEditingWindowForItsTypesAndThePlainWindowForOthers)
{
    const struct
    {
        int type;
        bool editing;
    } cases[] = { { -1, true }, { 100, true }, { 0, false }, { 7, false } };
    for (const auto& c : cases) {
        std::shared_ptr<QMainWindow> window = app().createMainWindow(nullptr, c.type);
        ASSERT_TRUE(window) << c.type;
        // Both kinds are a FilterWindow, so this cast holds for every row. The cast to
        // LumivaneWindow on the next line is the one that tells the editing window from the plain
        // one.
        EXPECT_NE(qobject_cast<FilterWindow*>(window.get()), nullptr) << c.type;
        EXPECT_EQ(qobject_cast<LumivaneWindow*>(window.get()) != nullptr, c.editing) << c.type;
        if (c.editing) {
            EXPECT_EQ(window->windowTitle(), "Lumivane X7") << c.type;
        }
    }
    // Creating a window does not leave it behind as the application's main window: once the loop's
    // pointers have let go, both accessors are empty.
    EXPECT_EQ(app().mainWindow(), nullptr);
    EXPECT_FALSE(app().sharedMainWindow());
}

// Every main window takes its flags from the application: the base gives a
// plain top-level window, and a subclass's own flags reach both kinds.
TEST(BaseGraphicsApplication, MainWindowsTakeTheApplicationsWindowFlags)
{
    // The setter for the flags belongs to the test subclass, so the running application must be of
    // that type.
    auto* test = qobject_cast<TestGraphicsApplication*>(&app());
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(app().mainWindowFlags(), Qt::WindowFlags(Qt::Window));
    EXPECT_EQ(app().createMainWindow(nullptr, 0)->windowType(), Qt::Window);
    const Qt::WindowFlags own = Qt::Window | Qt::WindowStaysOnTopHint;
    test->setMainWindowFlags(own);
    // One type of each kind, -1 for the editing window and 0 for the plain one, since both have to
    // pass the flags on.
    for (int type : { -1, 0 }) {
        std::shared_ptr<QMainWindow> window = app().createMainWindow(nullptr, type);
        ASSERT_TRUE(window) << type;
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << type;
        // windowType() leaves out the hint bits, so it is still plain Qt::Window with the
        // stay-on-top hint set.
        EXPECT_EQ(window->windowType(), Qt::Window) << type;
    }
    // Clears the override, so that windows made by later tests get the base flags again.
    test->setMainWindowFlags(std::nullopt);
}

// The windows carry the program's icon, the one the desktop entry installs
// (48 pixels is the size the resources hold).
TEST(BaseGraphicsApplication, WindowsCarryTheApplicationIcon)
{
    const QIcon icon = BaseGraphicsApplication::applicationIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().contains(QSize(48, 48)));
    std::shared_ptr<QMainWindow> window = app().createMainWindow(nullptr, 0);
    ASSERT_TRUE(window);
    // A widget without an icon of its own reports the application's, so this holds whether the
    // window sets one or inherits it.
    EXPECT_FALSE(window->windowIcon().isNull());
}

// The panels below the application open its addresses: the file names'
// capture-time help and the selection help of the masks.
TEST(BaseGraphicsApplication, PanelsOpenTheApplicationsHelpAddresses)
{
    EXPECT_EQ(app().captureTimeFormatHelpUrl(), "https://www.lumivanesoftware.com/help/capture-time-formats");
    EXPECT_EQ(app().selectionHelpUrl(), "https://www.lumivanesoftware.com/help/selecting");
    // Compared with the application's values and not with literals: the panels must hand out the
    // same address as the application, not a copy that could drift from it.
    EXPECT_EQ(HelpPageAddresses::captureTimeFormats(), app().captureTimeFormatHelpUrl());
    EXPECT_EQ(HelpPageAddresses::selecting(), app().selectionHelpUrl());
    EXPECT_EQ(SegmentationPanel::helpAddress(), app().selectionHelpUrl());
}

// Without a main window there is nothing to read a new ratio from, so the update must keep the
// earlier value, and that value must be usable as a divisor.
TEST(BaseGraphicsApplication, DevicePixelRatioKeptWithoutMainWindow)
{
    const float before = app().devicePixelRatio();
    app().updateDevicePixelRatio();
    EXPECT_EQ(app().devicePixelRatio(), before);
    EXPECT_GT(before, 0.0f);
}

// The English texts can be compared literally because no translation is loaded in the test run.
TEST(BaseGraphicsApplication, TranslatableTexts)
{
    EXPECT_EQ(app().customPresetName(), "Custom");
    EXPECT_EQ(app().newPresetName(), "New Preset");
    EXPECT_TRUE(app().legalNotice().contains("Lumivane Software"));
    for (const QString& url : {app().supportUrl(), app().tutorialUrl(), app().keyboardShortcutsUrl(),
                               app().manualUrl(), app().captureTimeFormatHelpUrl(), app().selectionHelpUrl()})
        EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
}

} // namespace

namespace {

// The first system language is taken, de-DE ahead of en-US, until the setting names a locale: with
// fr_FR set, de-DE is passed over. The normalized form is lower case with a hyphen, so en_US
// becomes en-us.
TEST(BaseGraphicsApplication, LocaleSettingWinsOverTheSystemLanguage)
{
    EXPECT_EQ(BaseGraphicsApplication::localeToUse({"de-DE", "en-US"}, "").name(), "de_DE");
    EXPECT_EQ(BaseGraphicsApplication::localeToUse({"de-DE"}, "fr_FR").name(), "fr_FR");
    EXPECT_EQ(BaseGraphicsApplication::normalizedLocaleName(QLocale("en_US")), "en-us");
    EXPECT_FALSE(BaseGraphicsApplication::wantsTranslations(QLocale("en_US")));
    // The full locale decides, not the language alone: British English wants translations although
    // American English does not.
    EXPECT_TRUE(BaseGraphicsApplication::wantsTranslations(QLocale("en_GB")));
    EXPECT_TRUE(BaseGraphicsApplication::wantsTranslations(QLocale("ja_JP")));
}

TEST(BaseGraphicsApplication, ApplicationStyleFollowsTheStyleManager)
{
    StyleManager* manager = StyleManager::instance();
    ASSERT_NE(manager, nullptr);
    app().initApplicationStyle();
    EXPECT_EQ(app().styleSheet(), manager->styleSheet());
}

} // namespace

namespace {

// Safe mode is asked for by Shift, or by a second argument that has reached 3. With 2 it is not,
// and Alt does not help. The debug menu answers to Alt and Shift held together.
TEST(BaseGraphicsApplication, StartKeysAskForSafeModeAndDebugMenu)
{
    EXPECT_FALSE(BaseGraphicsApplication::asksForSafeMode(Qt::NoModifier, 0));
    EXPECT_TRUE(BaseGraphicsApplication::asksForSafeMode(Qt::ShiftModifier, 0));
    EXPECT_TRUE(BaseGraphicsApplication::asksForSafeMode(Qt::NoModifier, 3));
    EXPECT_FALSE(BaseGraphicsApplication::asksForSafeMode(Qt::AltModifier, 2));
    EXPECT_TRUE(BaseGraphicsApplication::asksForDebugMenu(Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_FALSE(BaseGraphicsApplication::asksForDebugMenu(Qt::ControlModifier));
}

TEST(BaseGraphicsApplication, ConsoleLogFileIsCreatedWithOneSpace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lumivane.log");
    ASSERT_TRUE(BaseGraphicsApplication::createConsoleLogFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(" "));
    // The same QFile is opened again below, and opening fails on a file that is still open.
    file.close();

    // An existing log is left as it is.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // WriteOnly has truncated the file, so the single space is gone and this line is the whole
    // content. The exact comparison below then shows that a second call neither empties the log
    // nor appends to it.
    file.write("earlier session\n");
    file.close();
    EXPECT_TRUE(BaseGraphicsApplication::createConsoleLogFile(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier session\n"));

    // Missing parent folders are not created: the call reports failure, as it does for a null
    // path.
    EXPECT_FALSE(BaseGraphicsApplication::createConsoleLogFile(dir.filePath("missing/folder/lumivane.log")));
    EXPECT_FALSE(BaseGraphicsApplication::createConsoleLogFile(QString()));
}

} // namespace
