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
    // The banner's invitation is answered once the user has looked.
    if (BannerWidget* banners = bannerWidget())
        if (auto* banner = qobject_cast<WhatsNewBanner*>(banners->banner(QStringLiteral("whatsNewBanner"))))
            banner->setBannerShown(false);
    WhatsNewDialog::showWhatsNew(true, this);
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
