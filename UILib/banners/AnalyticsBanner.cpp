/*
 * Offers the usage-data question as a banner and, on "More Info", runs a modal dialog that stores
 * the answer. The banner starts hidden and is hidden again when the dialog opens. "Later" only
 * hides it, so the settings change just when the dialog has been answered.
 */
#include "AnalyticsBanner.h"

#include "LvPushButton.h"
#include "SharedSettings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {

const char kFaqAddress[] = "https://www.lumivane.com/docs/product-improvement";

} // namespace

AnalyticsBanner::AnalyticsBanner()
    : Banner(QStringLiteral("analyticsBanner"))
{
    rowLayout()->addWidget(new QLabel(tr("Help us improve Lumivane"), this));
    rowLayout()->addStretch();
    auto* moreInfo = new QToolButton(this);
    moreInfo->setText(tr("More Info"));
    moreInfo->setObjectName(QStringLiteral("moreInfoButton"));
    moreInfo->setProperty("Link", true);
    connect(moreInfo, &QToolButton::clicked, this, &AnalyticsBanner::showAnalyticsDialog);
    rowLayout()->addWidget(moreInfo);
    addVerticalDivider();
    addLaterButton();
    // The base class starts out as shown, so this call is a real change and hides the banner until
    // its host shows it.
    setBannerShown(false);
}

void AnalyticsBanner::showAnalyticsDialog()
{
    setBannerShown(false);
    // Customised hints with only the title leave out the close button. The dialog lives on the
    // stack, so its child widgets and shortcuts go with it on return.
    QDialog dialog(nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setObjectName(QStringLiteral("analyticsDialog"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(tr("Would you like to participate in our Product Improvement Program?"), &dialog);
    heading->setProperty("Section", true);
    layout->addWidget(heading);
    auto* text = new QLabel(&dialog);
    text->setWordWrap(true);
    text->setOpenExternalLinks(true);
    text->setTextFormat(Qt::RichText);
    text->setText(tr("Clicking Accept allows us to collect anonymous information about how you use Lumivane Software "
                     "products. The data is used to analyze how our products are used so we can improve them to better "
                     "meet your needs. Please read our ") +
                  QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(kFaqAddress), tr("FAQ")) +
                  tr(" for more details and privacy information."));
    layout->addWidget(text);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* decline = new LvPushButton(tr("Decline"), &dialog);
    decline->setObjectName(QStringLiteral("declineButton"));
    auto* accept = new LvPushButton(tr("Accept"), &dialog);
    accept->setObjectName(QStringLiteral("acceptButton"));
    // Enter therefore accepts unless another button has the focus.
    accept->setDefault(true);
    buttons->addWidget(decline);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    connect(decline, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Neither Escape nor the Close key dismisses it: the user answers.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Close)}) {
        // The shortcut takes the key before the dialog's own handling, where Escape would reject.
        // Its slot merely asks for a repaint, so the key press has no other effect.
        auto* shortcut = new QShortcut(key, &dialog);
        connect(shortcut, &QShortcut::activated, &dialog, qOverload<>(&QWidget::update));
    }
    // Blocks until a button is clicked: Accept gives true and Decline gives false. Both are
    // written, so a refusal is also on record.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.setValue(QStringLiteral("AnalyticsEnabled"), accepted);
    settings.remove(QStringLiteral("AnalyticsBannerTime"));
}
