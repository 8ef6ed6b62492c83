// The Help menu's own commands: the introduction of the release, the
// update check the user asks for and the web pages it opens.
#include "LumivaneWindow.h"

#include "ActionCatalogue.h"
#include "Analytics.h"
#include "BFUpdater.h"
#include "Banner.h"
#include "BannerWidget.h"
#include "BaseGraphicsApplication.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "PlatformHelpers.h"
#include "PreferencesManager.h"
#include "UpdateBanner.h"
#include "WhatsNewBanner.h"
#include "WhatsNewDialog.h"
#include "WindowPreferences.h"

#include <QPointer>
#include <QUrl>

void LumivaneWindow::ShowWhatsNew()
{
    WhatsNewDialog::showWhatsNew(true, this);
    // The banner's invitation is answered once the user has looked: after
    // the dialog, so that start-up checks that ran while it was open (it is
    // modal, not a wait) do not bring the banner back.
    if (BannerWidget* banners = bannerWidget())
        if (auto* banner = qobject_cast<WhatsNewBanner*>(banners->banner(QStringLiteral("whatsNewBanner"))))
            banner->setBannerShown(false);
}

void LumivaneWindow::OnHelpMenuCheckUpdates()
{
    Analytics::track(QStringLiteral("Help"), QStringLiteral("Check for Updates"));
    // A pre-release build is not offered releases: its testers download
    // the next one themselves.
    auto* app = BaseGraphicsApplication::app();
    if (app && !app->versionSuffix().isEmpty()) {
        m_actions->context().openUrl(ActionCatalogue::helpAddress(QStringLiteral("download")));
        return;
    }
    BannerWidget* banners = bannerWidget();
    auto* banner = qobject_cast<UpdateBanner*>(banners ? banners->banner(QStringLiteral("updateBanner")) : nullptr);
    auto* updater = new BFUpdater(banner, true);
    updater->setParent(this);
    updater->setDialogParent(this);
    updater->GetUpdateDetails();
}

void LumivaneWindow::openAddress(const QString& address, std::function<void(const QString& why)> otherwise)
{
    if (m_urlOpener) {
        m_urlOpener(address);
        return;
    }
    QPointer<LumivaneWindow> window(this);
    openUrlInDesktop(QUrl(address), [window, address, otherwise](bool opened, const QString& why) {
        if (opened)
            return;
        LogToConsole(QStringLiteral("[Warning] - Help: %1 could not be opened (%2)").arg(address, why));
        if (!window)
            return;
        if (otherwise) {
            otherwise(why);
            return;
        }
        LvMessageBox::warning(window, tr("Page Not Opened"),
                              tr("The page %1 could not be opened in a web browser: %2.").arg(address, why),
                              QMessageBox::Ok, QMessageBox::NoButton);
    });
}

void LumivaneWindow::showOwnShortcutList(const QString& why)
{
    LvMessageBox::information(this, tr("Keyboard Shortcuts"),
                              tr("The online list of keyboard shortcuts could not be opened in a web browser: %1.\n\n"
                                 "Preferences > Shortcuts shows the program's own list.")
                                  .arg(why));
    if (m_preferences && m_preferences->manager())
        m_preferences->manager()->showPreferences(QStringLiteral("Shortcuts"));
}
