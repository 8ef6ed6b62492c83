/*
 * Shows an update message whose wording is chosen by one of two setters, and passes a click on
 * "More Info" on as a signal. It starts hidden, and the message is empty until a setter runs.
 */
#include "UpdateBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVariant>

UpdateBanner::UpdateBanner()
    : Banner(QStringLiteral("updateBanner"))
    , message_(new QLabel(this))
{
    rowLayout()->addWidget(message_);
    rowLayout()->addStretch();
    auto* moreInfo = new QToolButton(this);
    moreInfo->setText(tr("More Info"));
    moreInfo->setObjectName(QStringLiteral("moreInfoButton"));
    moreInfo->setProperty("Link", true);
    connect(moreInfo, &QToolButton::clicked, this, &UpdateBanner::presentDialog);
    rowLayout()->addWidget(moreInfo);
    addVerticalDivider();
    addLaterButton();
    setBannerShown(false);
}

void UpdateBanner::setMinorUpdateText()
{
    message_->setText(tr("An update is available"));
}

void UpdateBanner::setMajorUpdateText()
{
    message_->setText(tr("A new major version is available"));
}

QString UpdateBanner::message() const
{
    // The label is the only store of the message, so this returns the translated text.
    return message_->text();
}
