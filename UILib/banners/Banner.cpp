/*
 * Lays out a banner as a row of contents above a horizontal divider and tracks whether it is
 * shown. setBannerShown() is the path that keeps flag, visibility and signal together; calling
 * show() or hide() directly would leave the flag and the listeners behind.
 */
#include "Banner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

Banner::Banner(const QString& name)
    : name_(name)
    , rowLayout_(new QHBoxLayout)
    , divider_(new QFrame(this))
{
    rowLayout_->setSpacing(4);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    divider_->setFrameShape(QFrame::HLine);
    divider_->setFrameShadow(QFrame::Sunken);
    divider_->setProperty("HorizontalDivider", true);
    // Hidden explicitly, so showing the banner does not bring the line up with it.
    divider_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(rowLayout_, 0);
    layout->addWidget(divider_);
}

void Banner::setBannerShown(bool shown)
{
    if (shown == shown_)
        return;
    // Stored before the signal goes out, because listeners read bannerShown() while handling it.
    shown_ = shown;
    setVisible(shown);
    emit bannerShownChanged(shown);
}

void Banner::setDividerVisible(bool visible)
{
    divider_->setVisible(visible);
}

bool Banner::dividerVisible() const
{
    // Asks for the line's own state; isVisible() would also be false whenever a parent is hidden.
    return !divider_->isHidden();
}

void Banner::addVerticalDivider()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("VerticalDivider", true);
    rowLayout_->addWidget(line);
}

QToolButton* Banner::addLaterButton()
{
    auto* later = new QToolButton(this);
    later->setText(tr("Later"));
    later->setObjectName(QStringLiteral("laterButton"));
    later->setProperty("Link", true);
    connect(later, &QToolButton::clicked, this, [this] { setBannerShown(false); });
    rowLayout_->addWidget(later);
    return later;
}
