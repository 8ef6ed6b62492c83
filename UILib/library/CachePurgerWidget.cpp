/*
 * Shows a grid of check boxes, one row per product and one column per cache, and purges the
 * checked ones. The list, the sizes and the purging state arrive as signals from the CachePurger,
 * and setCachePurger also reads them once so that the widget starts in step. Each size change
 * decides anew whether a box may be checked, and changes to boxes or purging state end in
 * updatePurgeButton. The click handler only starts purges; their results come back through the
 * same signals.
 */
#include "CachePurgerWidget.h"

#include "LvPushButton.h"

#include "BusyNotification.h"
#include "CachePurger.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

CachePurgerWidget::CachePurgerWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CachePurgerWidget"));
    resize(200, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* versions = new QWidget(this);
    versions->setObjectName(QStringLiteral("versionHolder"));
    versionLayout_ = new QGridLayout(versions);
    versionLayout_->setObjectName(QStringLiteral("versionLayout"));
    versionLayout_->setContentsMargins(8, 0, 0, 0);
    versionLayout_->setSpacing(4);
    layout->addWidget(versions);
    auto* controls = new QWidget(this);
    // The fixed height keeps the row steady when the busy indicator or the failure text appears.
    controls->setObjectName(QStringLiteral("controlsHolder"));
    controls->setMinimumHeight(40);
    controls->setMaximumHeight(40);
    controlsLayout_ = new QHBoxLayout(controls);
    controlsLayout_->setObjectName(QStringLiteral("controlsLayout"));
    controlsLayout_->setContentsMargins(0, 0, 0, 0);
    controlsLayout_->setSpacing(0);
    purgeButton_ = new LvPushButton(tr("Purge"), controls);
    purgeButton_->setObjectName(QStringLiteral("purgeButton"));
    purgeButton_->setFlat(true);
    purgeButton_->setToolTip(tr("Delete all files in the cache locations selected above"));
    controlsLayout_->addWidget(purgeButton_);
    // The spacer has index 1 in this row; the busy indicator is later inserted at that index,
    // between button and spacer.
    controlsLayout_->addItem(new QSpacerItem(119, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    failed_ = new QLabel(controls);
    failed_->setObjectName(QStringLiteral("failedLabel"));
    failed_->hide();
    controlsLayout_->addWidget(failed_);
    layout->addWidget(controls);
    connect(purgeButton_, &QPushButton::clicked, this, &CachePurgerWidget::onPurgeButtonClicked);
    updatePurgeButton();
}

void CachePurgerWidget::setCachePurger(CachePurger* purger)
{
    if (!purger || purger_)
        return;
    // The purger and the running product must be set before the list is built, since filling the
    // boxes uses both to decide which may be checked.
    purger_ = purger;
    runningProduct_ = purger->runningProduct();
    onProductListChanged(purger->productList());
    connect(purger, &CachePurger::productListChanged, this, &CachePurgerWidget::onProductListChanged);
    connect(purger, &CachePurger::usageCalculated, this, &CachePurgerWidget::onUsageCalculated);
    // Picks up a purge that was already running when the purger was set.
    onPurgingChanged(purger->isPurging());
    connect(purger, &CachePurger::purgingChanged, this, &CachePurgerWidget::onPurgingChanged);
    // A purge that failed is said, not shown as done: the box keeps the size
    // that is left.
    connect(purger, &CachePurger::purgeFailed, this, [this](const QString& product, const QString& whichFolder) {
        // There is one label for all failures, so a later one replaces the text of an earlier one.
        failed_->setText(tr("%1 of %2 could not be emptied")
                             .arg(whichFolder == QLatin1String(CachePurger::Catalog) ? tr("The metadata cache")
                                                                                     : tr("The render cache"),
                                  product));
        failed_->show();
    });
}

// Null for a product or folder that has no box.
QCheckBox* CachePurgerWidget::checkBox(const QString& product, const QString& whichFolder) const
{
    return boxes_.value(product).value(whichFolder);
}

QString CachePurgerWidget::formatUsage(qint64 usage) const
{
    if (usage < 0)
        return tr("Calculating...");
    if (usage == 0)
        return tr("Empty");
    return CachePurger::sizeText(usage, locale());
}

void CachePurgerWidget::onProductListChanged(const QStringList& productList)
{
    // Filling each box calls updatePurgeButton; the flag holds those calls back until the grid is
    // complete.
    rebuilding_ = true;
    // The map is emptied before the boxes are deleted, so no lookup can return a deleted box.
    boxes_.clear();
    products_.clear();
    // A layout item does not own its widget, so both are deleted here.
    while (QLayoutItem* item = versionLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* holder = versionLayout_->parentWidget();
    versionLayout_->addWidget(new QLabel(tr("Render Cache"), holder), 0, 1);
    versionLayout_->addWidget(new QLabel(tr("Metadata Cache"), holder), 0, 2);
    int row = 1;
    for (const QString& product : productList) {
        versionLayout_->addWidget(new QLabel(product, holder), row, 0);
        // Spaces become underscores for the object name: "Lumivane X7" gives
        // "CacheCheckBoxLumivane_X7".
        const QString suffix = QString(product).replace(QLatin1Char(' '), QLatin1Char('_'));
        int column = 1;
        for (const char* folder : { CachePurger::RenderCache, CachePurger::Catalog }) {
            auto* box = new QCheckBox(holder);
            box->setObjectName(QLatin1String(folder == CachePurger::Catalog ? "DBCheckBox" : "CacheCheckBox") + suffix);
            versionLayout_->addWidget(box, row, column++);
            // Must come before onUsageCalculated below, which finds the box through this map.
            boxes_[product].insert(QLatin1String(folder), box);
            // clicked is sent for the user's clicks but not for setChecked, so code that clears a
            // box has to update the button itself.
            connect(box, &QCheckBox::clicked, this, &CachePurgerWidget::updatePurgeButton);
            onUsageCalculated(product, QLatin1String(folder), purger_ ? purger_->usage(product, QLatin1String(folder)) : -1);
        }
        products_ << product;
        ++row;
    }
    versionLayout_->setColumnStretch(0, 1);
    rebuilding_ = false;
    updatePurgeButton();
}

// Also runs after a purge: a size of 0 then disables and unchecks the box.
void CachePurgerWidget::onUsageCalculated(const QString& product, const QString& whichFolder, qlonglong usage)
{
    QCheckBox* box = checkBox(product, whichFolder);
    if (!box)
        return;
    box->setText(formatUsage(usage));
    // The open catalog is never offered, nor a cache with nothing in it,
    // nor one the purger would refuse (a link to another folder).
    const bool openCatalog = product == runningProduct_ && whichFolder == QLatin1String(CachePurger::Catalog);
    // A size of -1 still counts as offered, so a cache can be checked while it is being measured.
    const bool offered = usage != 0 && !openCatalog && (!purger_ || purger_->canPurge(product, whichFolder));
    box->setEnabled(offered);
    // An empty cache gets no tooltip, since its text already says "Empty".
    if (openCatalog)
        box->setToolTip(tr("Cannot delete the metadata cache while %1 is running").arg(runningProduct_));
    else
        box->setToolTip(offered || usage == 0 ? QString() : tr("This folder is not purged here"));
    // Disabling a box does not clear its check, and a check left behind would keep the Purge
    // button enabled.
    if (!offered)
        box->setChecked(false);
    updatePurgeButton();
}

void CachePurgerWidget::onPurgingChanged(bool purging)
{
    // Without this a repeated true would add a second busy indicator and lose the pointer to the
    // first.
    if (purging == purging_)
        return;
    purging_ = purging;
    if (purging) {
        busy_ = new BusyNotification(this);
        controlsLayout_->insertWidget(1, busy_);
    } else {
        delete busy_;
        busy_ = nullptr;
    }
    updatePurgeButton();
}

// A running purge outranks the check boxes: the button stays disabled until it ends, then follows
// whether anything is checked.
void CachePurgerWidget::updatePurgeButton()
{
    if (rebuilding_)
        return;
    if (purging_) {
        purgeButton_->setText(tr("Purging..."));
        purgeButton_->setEnabled(false);
        return;
    }
    purgeButton_->setText(tr("Purge"));
    bool any = false;
    for (const auto& folders : qAsConst(boxes_))
        for (QCheckBox* box : folders)
            any = any || box->isChecked();
    purgeButton_->setEnabled(any);
}

void CachePurgerWidget::onPurgeButtonClicked()
{
    if (!purger_)
        return;
    // A message from the previous purge would otherwise seem to belong to this one.
    failed_->hide();
    // Goes through products_ because the hash of boxes has no fixed order. purgeCache tests each
    // folder again, so a box checked earlier does not decide alone.
    for (const QString& product : qAsConst(products_)) {
        for (const char* folder : { CachePurger::Catalog, CachePurger::RenderCache }) {
            QCheckBox* box = checkBox(product, QLatin1String(folder));
            if (box && box->isChecked())
                purger_->purgeCache(product, QLatin1String(folder));
        }
    }
}
