#include "CameraPresetsPreferences.h"

#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "CameraPresetWidget.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

CameraPresetsPreferences::CameraPresetsPreferences(CameraPresetManager* cameraPresets, DCPPresetManager* dcpPresets,
                                                   LUTPresetManager* lutPresets, QWidget* parent)
    : PreferencesPane(parent), cameraPresets_(cameraPresets), dcpPresets_(dcpPresets), lutPresets_(lutPresets)
{
    setObjectName(QStringLiteral("CameraPresetsPreferences"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(8);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Camera Presets"), this);
    title->setProperty("Section", true);
    outer->addWidget(title);
    auto* info = new QLabel(tr("Configure presets to automatically apply to RAW images from the specified camera"), this);
    info->setProperty("Information", true);
    info->setWordWrap(true);
    outer->addWidget(info);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("cameraPresetHolder"));
    rulesLayout_ = new QVBoxLayout(holder);
    rulesLayout_->setObjectName(QStringLiteral("cameraPresetLayout"));
    rulesLayout_->setSpacing(8);
    rulesLayout_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder);
    conflictHolder_ = new QWidget(this);
    conflictHolder_->setObjectName(QStringLiteral("conflictHolder"));
    auto* conflictRow = new QHBoxLayout(conflictHolder_);
    conflictRow->setContentsMargins(16, 0, 0, 0);
    conflictLabel_ = new QLabel(conflictHolder_);
    conflictLabel_->setObjectName(QStringLiteral("conflictLabel"));
    conflictLabel_->setWordWrap(true);
    conflictRow->addWidget(conflictLabel_, 1);
    conflictHolder_->hide();
    outer->addWidget(conflictHolder_);
    auto* controls = new QHBoxLayout;
    auto* add = new LvPushButton(tr("Add Camera Preset"), this);
    add->setObjectName(QStringLiteral("addCameraPresetButton"));
    add->setFlat(true);
    controls->addWidget(add);
    controls->addStretch();
    auto* manageButton = new QToolButton(this);
    manageButton->setObjectName(QStringLiteral("manageButton"));
    manageButton->setText(tr("Manage Camera Presets..."));
    manageButton->setAutoRaise(true);
    manageButton->setProperty("Link", true);
    controls->addWidget(manageButton);
    connect(manageButton, &QToolButton::clicked, this, &CameraPresetsPreferences::manage);
    outer->addLayout(controls);
    outer->addStretch(1);
    connect(add, &QPushButton::clicked, this, &CameraPresetsPreferences::addCameraPreset);
    if (cameraPresets_) {
        connect(cameraPresets_, &PresetManager::presetAdded, this, &CameraPresetsPreferences::onPresetAdded);
        connect(cameraPresets_, &PresetManager::presetRemoved, this, &CameraPresetsPreferences::onPresetRemoved);
        connect(cameraPresets_, &PresetManager::saved, this, &CameraPresetsPreferences::checkClashingPresets);
    }
}

void CameraPresetsPreferences::setCurrentImageInfo(const QString& camera, const QString& serial, const QString& lens)
{
    camera_ = camera;
    serial_ = serial;
    lens_ = lens;
}

QList<CameraPresetWidget*> CameraPresetsPreferences::ruleWidgets() const
{
    QList<CameraPresetWidget*> widgets;
    for (int i = 0; i < rulesLayout_->count(); ++i) {
        if (auto* widget = qobject_cast<CameraPresetWidget*>(rulesLayout_->itemAt(i)->widget()))
            widgets.append(widget);
    }
    return widgets;
}

void CameraPresetsPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    if (!populated_) {
        loadCameraPresets();
        populated_ = true;
    }
}

void CameraPresetsPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    if (populated_) {
        clearCameraPresets();
        populated_ = false;
    }
}

void CameraPresetsPreferences::loadCameraPresets()
{
    if (!cameraPresets_)
        return;
    for (Preset* each : cameraPresets_->presets()) {
        if (auto* rule = qobject_cast<CameraPreset*>(each))
            rulesLayout_->addWidget(createPresetWidget(rule, false));
    }
    checkClashingPresets();
}

void CameraPresetsPreferences::clearCameraPresets()
{
    while (QLayoutItem* item = rulesLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

CameraPresetWidget* CameraPresetsPreferences::createPresetWidget(CameraPreset* preset, bool prefill)
{
    auto* widget = new CameraPresetWidget(dcpPresets_, lutPresets_, preset, this);
    widget->setCurrentImageInfo(camera_, serial_, lens_, prefill);
    connect(widget, &CameraPresetWidget::deleteRequested, this, [this, preset] { confirmRemoval(preset); });
    return widget;
}

void CameraPresetsPreferences::confirmRemoval(CameraPreset* preset)
{
    if (!cameraPresets_ || !cameraPresets_->presets().contains(preset))
        return;
    // A removed rule cannot be brought back, so the user says so first.
    const QString name = preset->presetName().isEmpty() ? tr("this camera preset") : QStringLiteral("'%1'").arg(preset->presetName());
    if (LvMessageBox::question(this, tr("Remove Camera Preset"),
                               tr("Are you sure you want to remove %1? This operation cannot be undone").arg(name),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    cameraPresets_->deletePreset(preset);
    cameraPresets_->save();
}

void CameraPresetsPreferences::addCameraPreset()
{
    if (!cameraPresets_)
        return;
    cameraPresets_->createPreset(true);
    cameraPresets_->save();
    const QList<CameraPresetWidget*> widgets = ruleWidgets();
    if (!widgets.isEmpty())
        widgets.last()->focusName();
}

void CameraPresetsPreferences::manage()
{
    QAction* action = cameraPresets_ ? cameraPresets_->manageAction() : nullptr;
    if (!action)
        return;
    action->trigger();
    // Names, order and deletions made in the dialog show at once.
    if (populated_) {
        clearCameraPresets();
        loadCameraPresets();
    }
}

void CameraPresetsPreferences::onPresetAdded(int index, Preset* preset)
{
    auto* rule = qobject_cast<CameraPreset*>(preset);
    // The editors exist only while the page is shown.
    if (!rule || !populated_)
        return;
    rulesLayout_->insertWidget(qBound(0, index, rulesLayout_->count()), createPresetWidget(rule, true));
    checkClashingPresets();
}

void CameraPresetsPreferences::onPresetRemoved(int index, const QUuid&)
{
    if (!populated_ || index < 0 || index >= rulesLayout_->count())
        return;
    if (QLayoutItem* item = rulesLayout_->takeAt(index)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    checkClashingPresets();
}

void CameraPresetsPreferences::checkClashingPresets()
{
    if (!cameraPresets_)
        return;
    QSet<QString> names;
    cameraPresets_->duplicatePresetNames(names);
    QStringList sorted = names.values();
    sorted.sort(Qt::CaseInsensitive);
    conflictLabel_->setText(tr("Some Camera Presets are duplicates (only one will be applied):") + QLatin1Char('\n')
                            + sorted.join(QStringLiteral(", ")));
    conflictHolder_->setVisible(!names.isEmpty());
}

bool CameraPresetsPreferences::validate()
{
    for (CameraPresetWidget* widget : ruleWidgets()) {
        if (widget->validate())
            continue;
        // Given up rather than fixed: the rule goes and the others are checked.
        if (widget->removalChosen() && cameraPresets_ && widget->preset()) {
            cameraPresets_->deletePreset(widget->preset());
            cameraPresets_->save();
            continue;
        }
        return false;
    }
    return true;
}
