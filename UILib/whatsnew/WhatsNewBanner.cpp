/*
 * Sets up a one-row banner with two link-style buttons; each hides the banner, and either way the
 * newest version ends up stored as seen.
 */
#include "WhatsNewBanner.h"

#include "WhatsNewDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVariant>

WhatsNewBanner::WhatsNewBanner(const QString& productName)
    : Banner(QStringLiteral("whatsNewBanner"))
{
    rowLayout()->addWidget(new QLabel(QStringLiteral("See what's new in %1").arg(productName), this));
    rowLayout()->addStretch();
    auto* open = new QToolButton(this);
    open->setText(tr("What's New"));
    open->setObjectName(QStringLiteral("whatsNewButton"));
    open->setProperty("Link", true);
    connect(open, &QToolButton::clicked, this, [this] {
        // Comes first because showWhatsNew() blocks until the dialog is closed.
        setBannerShown(false);
        WhatsNewDialog::showWhatsNew(false, window());
    });
    rowLayout()->addWidget(open);
    addVerticalDivider();
    auto* close = new QToolButton(this);
    close->setText(tr("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("Link", true);
    connect(close, &QToolButton::clicked, this, [this] {
        setBannerShown(false);
        // No dialog is built on this path, so no dialog destructor records the version; this call
        // does it instead.
        WhatsNewDialog::markPanesSeen();
    });
    rowLayout()->addWidget(close);
    setBannerShown(false);
}
