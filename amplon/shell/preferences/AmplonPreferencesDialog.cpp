#include "AmplonPreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include "GeneralFilter.h"
#include "IHostAdapter.h"

namespace amplon {

AmplonPreferencesDialog::AmplonPreferencesDialog(QWidget* parent) : PreferencesDialog(parent)
{
    duplicateBox = new QCheckBox(tr("Duplicate Before Resizing (Vudivoder only)"), this);
    duplicateBox->setToolTip(tr("When resizing, save the new file out to a different name to avoid overwriting"));
    GeneralFilter const* general = GeneralFilter::instance();
    if (general && general->hostAdapter && general->hostAdapter->isStandalone())
        duplicateBox->setEnabled(false);
    auto* group = new QGroupBox(tr("Amplon"), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(duplicateBox);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Crop Mode: "), group);
    cropModeBox = new QComboBox(group);
    cropModeBox->addItems({tr("Smart Crop"), tr("Center Crop")});
    QString const tip = tr("Smart crop will position the crop area over an interesting part of the image. Center crop "
                           "will always position the crop area in the middle of the image.");
    label->setToolTip(tip);
    cropModeBox->setToolTip(tip);
    row->addWidget(label);
    row->addWidget(cropModeBox);
    row->addStretch();
    layout->addLayout(row);
    settingsLayout()->addWidget(group);
    // The enlargement draws no progressive preview, writes no layers and
    // shows no transparency; their stored values stay as they were loaded.
    progressivePreviewBox->hide();
    transparencyGroup->hide();
    newLayerBox->hide();
}

void AmplonPreferencesDialog::LoadExtraSettings(QSettings& settings)
{
    loadedDuplicate = settings.value(QStringLiteral("Duplicate"), false).toBool();
    duplicateBox->setChecked(loadedDuplicate);
    // The window centres the crop for any mode but 0: a stored mode of
    // neither kind shows as the centre crop it is.
    loadedCropMode = settings.value(QStringLiteral("Crop Mode"), 0).toInt() == 0 ? 0 : 1;
    cropModeBox->setCurrentIndex(loadedCropMode);
    progressivePreviewBox->setChecked(false);
    progressivePreviewBox->setEnabled(false);
}

void AmplonPreferencesDialog::SaveExtraSettings(QSettings& settings)
{
    // Only what the user changed: a stored value the boxes show as it acts
    // stays as it was.
    if (duplicateBox->isChecked() != loadedDuplicate)
        settings.setValue(QStringLiteral("Duplicate"), duplicateBox->isChecked());
    if (cropModeBox->currentIndex() != loadedCropMode)
        settings.setValue(QStringLiteral("Crop Mode"), cropModeBox->currentIndex());
}

} // namespace amplon
