// The Help menu's own commands: the introduction of the release and the
// update check the user asks for.
#include "LumivaneWindow.h"

#include "ActionCatalogue.h"
#include "Analytics.h"
#include "BFUpdater.h"
#include "Banner.h"
#include "BannerWidget.h"
#include "BaseGraphicsApplication.h"
#include "UpdateBanner.h"
#include "WhatsNewBanner.h"
#include "WhatsNewDialog.h"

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
