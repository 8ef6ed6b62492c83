/*
 * Shows the manager's compute devices as check boxes while the page is visible and drops them when
 * it hides. A click goes to the manager by device id, and the manager's two signals bring
 * updateControls back to redraw the boxes from the manager's state. The boxes thus mirror the
 * manager and hold no choice of their own. populated_ says whether the boxes and the signal
 * connections exist: showing sets it, hiding clears it and undoes what showing did.
 */
#include "GPUPreferences.h"

#include "GPUManager.h"
#include "LvPushButton.h"
#include "PreferencesPaneLayout.h"
#include "RamCacheClearing.h"
#include "WindowUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Each box carries its device's id under this property, so a click or a redraw finds the device by
// id and not by its row.
const char* const kDeviceId = "deviceId";

} // namespace

GPUPreferences::GPUPreferences(GPUManager* manager, QWidget* parent) : PreferencesPane(parent), manager_(manager)
{
    setObjectName(QStringLiteral("GPUPreferences"));
    setWindowTitle(QStringLiteral("GPU"));
    resize(256, 333);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(7);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PreferencesPaneLayout::sectionLabel(tr("Enabled GPUs"), this));

    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(12);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // The boxes get a widget and layout of their own, so that removeDeviceBoxes can clear that
    // layout without touching the button and labels below.
    auto* deviceHolder = new QWidget(holder);
    deviceHolder->setObjectName(QStringLiteral("deviceHolder"));
    deviceLayout_ = new QVBoxLayout(deviceHolder);
    deviceLayout_->setObjectName(QStringLiteral("deviceLayout"));
    deviceLayout_->setSpacing(0);
    deviceLayout_->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(deviceHolder);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    autoDetectButton_ = new LvPushButton(tr("Auto Detect"), holder);
    autoDetectButton_->setObjectName(QStringLiteral("autoDetectButton"));
    autoDetectButton_->setFlat(true);
    buttonRow->addWidget(autoDetectButton_);
    buttonRow->addStretch(1);
    holderLayout->addLayout(buttonRow);

    headlineLabel_ = new QLabel(holder);
    headlineLabel_->setObjectName(QStringLiteral("headlineLabel"));
    headlineLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    headlineLabel_->setWordWrap(true);
    holderLayout->addWidget(headlineLabel_);

    stackedWidget_ = new QStackedWidget(holder);
    stackedWidget_->setObjectName(QStringLiteral("stackedWidget"));
    // Page order matters: this empty page is index 0 and the detail page index 1, and hideEvent
    // and autoDetect switch by those numbers.
    auto* emptyPage = new QWidget(stackedWidget_);
    emptyPage->setObjectName(QStringLiteral("emptyPage"));
    (new QVBoxLayout(emptyPage))->addStretch(1);
    stackedWidget_->addWidget(emptyPage);
    auto* detailPage = new QWidget(stackedWidget_);
    detailPage->setObjectName(QStringLiteral("detailPage"));
    auto* detailLayout = new QVBoxLayout(detailPage);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    auto* detailRow = new QHBoxLayout;
    moreDetailButton_ = new LvPushButton(tr("More Detail"), detailPage);
    moreDetailButton_->setObjectName(QStringLiteral("moreDetailButton"));
    moreDetailButton_->setFlat(true);
    moreDetailButton_->setCheckable(true);
    moreDetailButton_->setFocusPolicy(Qt::NoFocus);
    moreDetailButton_->setProperty("LeftExpander", true);
    moreDetailButton_->setProperty("Header", true);
    detailRow->addWidget(moreDetailButton_);
    detailRow->addStretch(1);
    detailLayout->addLayout(detailRow);
    textBrowser_ = new QTextBrowser(detailPage);
    textBrowser_->setObjectName(QStringLiteral("textBrowser"));
    detailLayout->addWidget(textBrowser_, 1);
    // Takes up the free height while the text browser is hidden, which keeps the button at the
    // top; with the browser shown, its stretch of 1 wins over this 0.
    detailLayout->addStretch(0);
    stackedWidget_->addWidget(detailPage);
    holderLayout->addWidget(stackedWidget_, 1);
    layout->addWidget(holder, 1);

    stackedWidget_->setCurrentIndex(0);
    // The button starts unchecked and toggled fires only on a change, so the browser must be
    // hidden by hand once for the two to agree.
    textBrowser_->hide();
    connect(moreDetailButton_, &QPushButton::toggled, textBrowser_, &QWidget::setVisible);
    connect(autoDetectButton_, &QPushButton::clicked, this, &GPUPreferences::autoDetect);
}

void GPUPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    if (populated_ || !manager_)
        return;
    headlineLabel_->clear();
    textBrowser_->setPlainText(QString());
    buildDeviceBoxes();
    // Set before updateControls, which returns at once while it is false.
    populated_ = true;
    updateControls();
    connect(manager_, &GPUManager::deviceEnabledChanged, this, &GPUPreferences::updateControls);
    connect(manager_, &GPUManager::managerEnabledChanged, this, &GPUPreferences::updateControls);
}

void GPUPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    if (!populated_)
        return;
    // Drops both of the manager's connections to this page; the next show makes them anew, so they
    // don't pile up.
    disconnect(manager_, nullptr, this, nullptr);
    removeDeviceBoxes();
    headlineLabel_->clear();
    textBrowser_->clear();
    // Unchecking also hides the text browser through the toggled connection, so the next show
    // starts folded.
    if (moreDetailButton_->isChecked())
        moreDetailButton_->setChecked(false);
    stackedWidget_->setCurrentIndex(0);
    populated_ = false;
}

void GPUPreferences::buildDeviceBoxes()
{
    for (int index = 0; index < manager_->deviceCount(); ++index) {
        auto* box = new QCheckBox(manager_->deviceName(index), this);
        box->setProperty(kDeviceId, manager_->deviceId(index));
        deviceLayout_->addWidget(box);
        // clicked fires for the user's clicks, not for setChecked. With toggled, the redraw in
        // updateControls would write the manager's own state back to it and empty the cache.
        connect(box, &QCheckBox::clicked, this, &GPUPreferences::onDeviceClicked);
        deviceCheckBoxes_.append(box);
    }
}

void GPUPreferences::removeDeviceBoxes()
{
    deviceCheckBoxes_.clear();
    clearLayout(deviceLayout_);
}

void GPUPreferences::updateControls()
{
    if (!manager_ || !populated_)
        return;
    // A device came or went while the page was shown: the boxes no longer
    // match the manager's list, so they are built again rather than left to
    // stand for the wrong devices.
    if (deviceCheckBoxes_.size() != manager_->deviceCount()) {
        removeDeviceBoxes();
        buildDeviceBoxes();
    }
    for (QCheckBox* box : qAsConst(deviceCheckBoxes_)) {
        box->setChecked(manager_->isDeviceEnabled(box->property(kDeviceId).toString()));
        // With the manager switched off the boxes turn grey but still show each device's own
        // setting.
        box->setEnabled(manager_->managerEnabled());
    }
}

void GPUPreferences::onDeviceClicked(bool checked)
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box || !manager_)
        return;
    manager_->setDeviceEnabled(box->property(kDeviceId).toString(), checked);
    clearImageRamCache();
}

void GPUPreferences::autoDetect()
{
    if (!manager_)
        return;
    QString headline;
    QString details;
    manager_->autoDetect(headline, details);
    headlineLabel_->setText(headline);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the diagnostics would
    // stay as text.
    textBrowser_->setPlainText(QStringLiteral("%1\n%2").arg(GPUManager::systemDiagnostics(), details));
    stackedWidget_->setCurrentIndex(1);
    clearImageRamCache();
    // Boxes follow the manager's signals; a detection that changed nothing
    // still shows the manager's state.
    updateControls();
}
