/*
 * Stacks banners in a column, files them by name and recomputes the lines between them. Adding a
 * banner, taking one out or a change in its shown state leads to updateDividers(), which works
 * from the layout because the hash has no order.
 */
#include "BannerWidget.h"

#include "Banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {

// A banner whose row the host fills itself: the debug menu's test strip.
class TestBanner : public Banner
{
public:
    // Leaves the banner in its initial shown state, so it appears as soon as it is filed.
    explicit TestBanner(const QString& name)
        : Banner(name)
    {
        rowLayout()->addWidget(new QLabel(name, this));
        rowLayout()->addStretch();
        addLaterButton();
        addVerticalDivider();
        addLaterButton();
    }
};

} // namespace

BannerWidget::BannerWidget(QWidget* parent)
    : ClickableWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    setProperty("BannerWidget", true);
    layout_->setSpacing(4);
    layout_->setContentsMargins(4, 0, 4, 0);
}

BannerWidget::~BannerWidget()
{
    // Filed banners are ours; taken ones are their new owner's, even while
    // they are still our children.
    for (Banner* banner : qAsConst(banners_)) {
        // Without this, the deletion below would run the destroyed handler, which removes entries
        // from the hash this loop is walking.
        disconnect(banner, nullptr, this, nullptr);
        delete banner;
    }
    for (QObject* child : children()) {
        if (auto* taken = qobject_cast<Banner*>(child))
            taken->setParent(nullptr);
    }
}

void BannerWidget::addBanner(Banner* banner)
{
    if (!banner || banners_.contains(banner->name()))
        return;
    banners_.insert(banner->name(), banner);
    // The layout also makes the banner a child of this widget.
    layout_->addWidget(banner);
    connect(banner, &Banner::bannerShownChanged, this, &BannerWidget::updateDividers);
    // A banner deleted by someone else is forgotten, so the strip never
    // reaches it again.
    const QString name = banner->name();
    // The name is captured by value because the banner can no longer be asked for it at this
    // point. The pointer is only compared: if "a" was taken out and another banner filed as "a",
    // destroying the first must not unfile the second.
    connect(banner, &QObject::destroyed, this, [this, name, banner] {
        if (banners_.value(name) == banner)
            banners_.remove(name);
    });
    updateDividers();
}

Banner* BannerWidget::banner(const QString& name) const
{
    return banners_.value(name);
}

Banner* BannerWidget::takeBanner(const QString& name)
{
    Banner* banner = banners_.take(name);
    if (!banner)
        return nullptr;
    // Leaves the layout but keeps this widget as its parent until the caller gives it another.
    layout_->removeWidget(banner);
    updateDividers();
    return banner;
}

void BannerWidget::addTestBanner()
{
    static int counter = 0;
    addBanner(new TestBanner(QStringLiteral("test%1").arg(++counter)));
}

void BannerWidget::updateDividers()
{
    QList<Banner*> shown;
    for (int i = 0; i < layout_->count(); ++i) {
        auto* banner = qobject_cast<Banner*>(layout_->itemAt(i)->widget());
        if (banner && banner->bannerShown())
            shown << banner;
    }
    // Each shown banner except the last gets a line. With A, B and C filed and B hidden, the list
    // is A, C: A gets the line and C none.
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setDividerVisible(i + 1 < shown.size());
}
