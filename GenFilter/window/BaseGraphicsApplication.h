#pragma once

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

#include "MediaItem.h"

class CameraProfileManager;
class ContextGrabber;
class Exporter;
class IHostAdapter;
class Importer;
class LensProfileManager;
class QAction;
class QMainWindow;
class QWidget;

// The QApplication of every launch of the main program. It knows the product's
// identity across major versions, prepares what must exist before any window
// (settings names, shared settings, style manager, locale and translations),
// reads the modifier keys held at start and offers small application-wide
// services. Exactly one instance exists; others reach it through app().
//
// The main window is typed as QMainWindow; createMainWindow gives the editing
// window, which holds the catalog browser too.
class BaseGraphicsApplication : public QApplication
{
    Q_OBJECT

public:
    // Bits of launchOptions().
    enum LaunchOption
    {
        NoFileReconciler = 1,
        NoFolderScanner = 2,
        ShowDatabaseFolders = 4
    };

    // Window types of createMainWindow that ask for the full editing window.
    static constexpr int DefaultWindowType = -1;
    static constexpr int EditingWindowType = 100;

    BaseGraphicsApplication(int& argc, char** argv);
    ~BaseGraphicsApplication() override;

    // The running instance; null when the QApplication is of another class.
    static BaseGraphicsApplication* app();

    // Product identity.
    QString productNameForVersion(int version) const;
    QString compactProductNameForVersion(int version) const;
    QString settingsApplicationName(int version) const;
    static QString compactName(const QString& name);
    QString productDisplayName() const;
    static QString productWord();
    int productMajorVersion() const { return productMajorVersion_; }
    // Appended to the version in the About box (a pre-release tag); empty in
    // a release, where Check for Updates asks the update service.
    QString versionSuffix() const { return versionSuffix_; }
    void setVersionSuffix(const QString& suffix) { versionSuffix_ = suffix; }
    static QString companyFolderName(int version);
    static QString companyFolderNameForVersion(int version);

    // Folders. userProductFolder has no trailing separator;
    // defaultProductDataFolder ends with one.
    static QString userFolder();
    static void setUserFolder(const QString& path);
    static QString userProductFolder();
    static QString applicationSupportProductFolder();
    static QString defaultCompanyDataFolder();
    static QString defaultProductDataFolder();

    static QIcon applicationIcon();
    // The rights and trademark notice of the About box: the build's year,
    // the company and the product word filled in.
    QString legalNotice() const;
    QString supportUrl() const;
    QString tutorialUrl() const;
    QString keyboardShortcutsUrl() const;
    QString manualUrl() const;
    QString captureTimeFormatHelpUrl() const;
    QString selectionHelpUrl() const;
    QString customPresetName() const;
    QString newPresetName() const;
    static void registerResources();
    static void unregisterResources();

    // The locale the application takes: the first UI language of the system,
    // replaced by the "Locale" setting when that is not empty.
    static QLocale localeToUse(const QStringList& systemUiLanguages, const QString& localeSetting);
    // A locale's name as the application environment keeps it: lower case,
    // "-" in place of "_" ("en-us").
    static QString normalizedLocaleName(const QLocale& locale);
    // Translations are loaded for every locale but "en-us".
    static bool wantsTranslations(const QLocale& locale);

    // What the keys held at start ask for: Shift (or a console debug level of
    // 3 or more, left by several unclean runs) asks for safe mode, Alt for the
    // Debug menu.
    static bool asksForSafeMode(Qt::KeyboardModifiers modifiers, int debugLevel);
    static bool asksForDebugMenu(Qt::KeyboardModifiers modifiers);
    // Creates a missing console log file holding one space, so that the
    // console log is written from now on; false when it could not be created.
    static bool createConsoleLogFile(const QString& path);

    // Application services.
    float devicePixelRatio() const { return devicePixelRatio_; }
    void updateDevicePixelRatio();
    // Where a menu asked for at p opens: p on a screen, else the nearest
    // point on one. The widgets' context menus and pop-ups (colour labels,
    // rotators, thumbnails, the preview, keywords, presets, masks) sit below
    // the application object and call the same rule, nearestPointOnAScreen.
    static QPoint nearestPointOnScreen(const QPoint& p);

    bool isShowOriginalActivated() const { return showOriginalActivated_; }
    void setShowOriginalActivated(bool activated);

    // Grabbers are not owned. A grabber goes in under its own context name,
    // replacing the context's earlier one; the table is the one grabbers
    // register themselves in.
    ContextGrabber* contextGrabber(const QString& context) const;
    void setContextGrabber(ContextGrabber* grabber);
    int removeContextGrabber(const QString& context);

    // The export calls return false when no run was started.
    std::shared_ptr<Exporter> exporter() const { return exporter_; }
    std::shared_ptr<Importer> importer() const { return importer_; }
    bool exportItems(const QList<MediaItemPtr>& items);
    bool exportItemsForHost(const QList<MediaItemPtr>& items);

    int launchOptions() const { return launchOptions_; }
    void addLaunchOptions(int bits) { launchOptions_ |= bits; }

    bool isSafeModeRequested() const { return safeModeRequested_; }
    bool isDebugMenuRequested() const { return debugMenuRequested_; }
    bool isTranslated() const { return translated_; }

    void requestRestart() { restartRequested_ = true; }
    bool isRestartRequested() const { return restartRequested_; }
    void requestShutdownCleaning() { shutdownCleaningRequested_ = true; }
    bool isShutdownCleaningRequested() const { return shutdownCleaningRequested_; }
    void requestDebugSettingsCleaning() { debugSettingsCleaningRequested_ = true; }
    bool isDebugSettingsCleaningRequested() const { return debugSettingsCleaningRequested_; }

    // Virtual operations, in the order the subclasses rely on.
    virtual Qt::WindowFlags mainWindowFlags() const;
    // Window type -1 or 100 asks for the editing window, anything else for the
    // browser window; the editing window is both.
    virtual std::shared_ptr<QMainWindow> createMainWindow(QWidget* parent, int windowType);
    virtual QMainWindow* mainWindow() const;
    virtual std::shared_ptr<QMainWindow> sharedMainWindow() const;
    virtual IHostAdapter* hostAdapter() const = 0;
    // The camera profiles the raw reader looks cameras up in.
    virtual CameraProfileManager* cameraProfileManager() const = 0;
    virtual LensProfileManager* lensProfileManager() const = 0;
    virtual QAction* backgroundActivityAction() const = 0;
    virtual QString init2TestRecord() const = 0;
    virtual void setInit2TestRecord(const QString& record) = 0;

public slots:
    virtual void exitDelayed();
    // Applies the style manager's style sheet and the font it gives a plain
    // widget, now and on every style change.
    void initApplicationStyle();

signals:
    void ShowOriginalActivatedChanged(bool showOriginalActivated);

private:
    void initProductNames();
    void chooseLocale();
    void loadTranslations();
    void readStartModifiers();
    void applyStyle();

    QTranslator appTranslator_;
    bool translated_ = false;
    QTranslator qtTranslator_;
    QTranslator qtBaseTranslator_;
    bool showOriginalActivated_ = false;
    float devicePixelRatio_ = 1.0f;
    std::shared_ptr<Exporter> exporter_;
    std::shared_ptr<Importer> importer_;
    bool safeModeRequested_ = false;
    bool debugMenuRequested_ = false;
    QStringList productNames_;
    int productMajorVersion_ = 0;
    QString versionSuffix_;
    QStringList compactProductNames_;
    int launchOptions_ = 0;
    bool restartRequested_ = false;
    bool shutdownCleaningRequested_ = false;
    bool debugSettingsCleaningRequested_ = false;
    bool styleConnected_ = false;
};
