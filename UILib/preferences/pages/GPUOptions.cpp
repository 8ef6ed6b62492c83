/*
 * Shows a check box for each GPU device with its algorithms indented below, and applies the
 * choices when the dialog is accepted. The constructor reads the current state from the manager
 * and tags each box with the ids it stands for; onAccepted() reads those tags to write the state
 * back. Until then the manager is left unchanged, so cancelling needs no undo. The window geometry
 * and the cache choice are kept in the "GPUOptions" settings group.
 */
#include "GPUOptions.h"

#include "GPUManager.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "RamCacheClearing.h"
#include "TaskTracker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Names of the dynamic properties that tie a box to its device and algorithm. The constructor sets
// them and onAccepted() reads them; under a differing name property() would give an invalid value,
// not an error.
const char* const kDeviceId = "deviceId";
const char* const kAlgorithmId = "algorithmId";
const QString kTask = QStringLiteral("Set GPU Options");

// Enters the group on the caller's object and returns it, so that a setValue() can follow
// directly. Each caller passes a fresh local object, so the group is entered once per object.
NativeSettings& group(NativeSettings& settings)
{
    settings.beginGroup(QStringLiteral("GPUOptions"));
    return settings;
}

} // namespace

GPUOptions::GPUOptions(GPUManager* manager, QWidget* parent) : QDialog(parent), manager_(manager)
{
    setObjectName(QStringLiteral("GPUOptions"));
    setWindowTitle(tr("GPU Options"));
    setMinimumSize(350, 250);
    resize(350, 250);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(8);
    auto* scrollArea = new QScrollArea(holder);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollArea->setProperty("Preferences", true);
    auto* contents = new QWidget(scrollArea);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(4, 4, 4, 4);
    auto* settingsHolder = new QWidget(contents);
    settingsHolder->setObjectName(QStringLiteral("settingsHolder"));
    settingsLayout_ = new QVBoxLayout(settingsHolder);
    settingsLayout_->setSpacing(4);
    settingsLayout_->setContentsMargins(0, 0, 0, 0);
    contentsLayout->addWidget(settingsHolder);
    contentsLayout->addStretch(1);
    scrollArea->setWidget(contents);
    holderLayout->addWidget(scrollArea, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 0);
    clearRAMCache_ = new QCheckBox(tr("Clear RAM Cache"), holder);
    clearRAMCache_->setObjectName(QStringLiteral("clearRAMCacheCheckBox"));
    // The choice used when no usable value is stored.
    clearRAMCache_->setChecked(true);
    buttons->addWidget(clearRAMCache_);
    buttons->addStretch(1);
    cancelButton_ = new LvPushButton(tr("Cancel"), holder);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setFlat(true);
    buttons->addWidget(cancelButton_);
    okButton_ = new LvPushButton(tr("OK"), holder);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setFlat(true);
    okButton_->setDefault(true);
    buttons->addWidget(okButton_);
    holderLayout->addLayout(buttons);
    layout->addWidget(holder);

    NativeSettings settings;
    group(settings);
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    // Without a stored geometry, or with one that Qt rejects, the size hint is used but no side
    // goes below the minimum: a hint of 300 by 400 gives 350 by 400.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(sizeHint().expandedTo(minimumSize()));
    // A stored value that is not a truth value reads as the form's choice.
    const QVariant stored = settings.value(QStringLiteral("clearRAMCache"));
    // Just "true" and "false" count, in any letter case. A stored "False" unticks the box, while a
    // stored "1" converts to bool but fails the text test and leaves the box ticked.
    if (stored.isValid() && stored.canConvert<bool>()) {
        const QString text = stored.toString().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            clearRAMCache_->setChecked(text == QLatin1String("true"));
    }

    // Without a manager no device boxes are made, and the dialog still offers the cache choice.
    const int devices = manager_ ? manager_->deviceCount() : 0;
    for (int index = 0; index < devices; ++index) {
        const QString id = manager_->deviceId(index);
        auto* device = new QCheckBox(manager_->deviceName(index), settingsHolder);
        device->setChecked(manager_->isDeviceEnabled(id));
        // The id is kept on the box itself, so applying the choices does not depend on the manager
        // still listing devices in the same order.
        device->setProperty(kDeviceId, id);
        settingsLayout_->addWidget(device);
        deviceCheckBoxes_.append(device);
        for (int algorithm = 0; algorithm < manager_->algorithmCount(); ++algorithm) {
            const int number = manager_->algorithmId(algorithm);
            auto* row = new QWidget(settingsHolder);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            rowLayout->addSpacing(20);
            auto* box = new QCheckBox(manager_->algorithmName(algorithm), row);
            box->setChecked(manager_->isAlgorithmEnabled(id, number));
            // An unsupported algorithm stays visible but greyed out. It still shows its stored
            // state, and that state is written back with the rest on OK.
            box->setEnabled(manager_->isAlgorithmSupported(id, number));
            box->setProperty(kDeviceId, id);
            box->setProperty(kAlgorithmId, number);
            rowLayout->addWidget(box);
            rowLayout->addStretch(1);
            settingsLayout_->addWidget(row);
            algorithmCheckBoxes_.append(box);
        }
    }

    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    // Tied to accepted, so the choices are applied after OK but not after Cancel or Escape.
    connect(this, &QDialog::accepted, this, &GPUOptions::onAccepted);
}

// Saves the geometry whenever the dialog is destroyed, so a new size is remembered after Cancel
// too.
GPUOptions::~GPUOptions()
{
    NativeSettings settings;
    group(settings).setValue(QStringLiteral("geometry"), saveGeometry());
}

void GPUOptions::onAccepted()
{
    // Asked once and kept, so a started task is also finished even if tracking is switched off in
    // between.
    const bool timing = TaskTracker::isEnabled();
    if (timing)
        TaskTracker::instance()->startTask(kTask);
    if (manager_) {
        // Every box is written, changed or not. The devices go first, then the algorithms of each
        // device.
        for (QCheckBox* box : qAsConst(deviceCheckBoxes_))
            manager_->setDeviceEnabled(box->property(kDeviceId).toString(), box->isChecked());
        for (QCheckBox* box : qAsConst(algorithmCheckBoxes_))
            manager_->setAlgorithmEnabled(box->property(kDeviceId).toString(), box->property(kAlgorithmId).toInt(),
                                          box->isChecked());
    }
    // Comes after the manager has the new choices, and inside the timed task, so the measured time
    // includes the clearing.
    if (clearRAMCache_->isChecked())
        clearImageRamCache();
    if (timing)
        TaskTracker::instance()->finishTask(kTask);
    NativeSettings settings;
    // The choice is stored on acceptance alone; a tick changed before Cancel is forgotten.
    group(settings).setValue(QStringLiteral("clearRAMCache"), clearRAMCache_->isChecked());
}
