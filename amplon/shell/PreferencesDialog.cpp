#include "PreferencesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "GeneralFilter.h"

namespace amplon {

namespace {

QString FilterGroup()
{
    GeneralFilter const* general = GeneralFilter::instance();
    return QStringLiteral("FilterDialog/") + (general ? general->filter->FilterName() : QStringLiteral("Amplon"));
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Preferences"));
    auto* outer = new QVBoxLayout(this);
    mainLayout = new QVBoxLayout;
    outer->addLayout(mainLayout);

    auto* performance = new QGroupBox(tr("Performance"), this);
    auto* performanceLayout = new QVBoxLayout(performance);
    auto* speedRow = new QHBoxLayout;
    speedSlider = new QSlider(Qt::Horizontal, performance);
    speedSlider->setRange(0, 100);
    speedSlider->setToolTip(tr("How much memory renders may use: more is faster"));
    speedRow->addWidget(new QLabel(tr("Less memory"), performance));
    speedRow->addWidget(speedSlider, 1);
    speedRow->addWidget(new QLabel(tr("Faster"), performance));
    performanceLayout->addLayout(speedRow);
    progressivePreviewBox = new QCheckBox(tr("Use progressive preview"), performance);
    performanceLayout->addWidget(progressivePreviewBox);
    mainLayout->addWidget(performance);

    auto* misc = new QGroupBox(tr("Miscellaneous"), this);
    auto* miscLayout = new QVBoxLayout(misc);
    newLayerBox = new QCheckBox(tr("Output in New Layer"), misc);
    networkBox = new QCheckBox(tr("Allow network connection"), misc);
    miscLayout->addWidget(newLayerBox);
    miscLayout->addWidget(networkBox);
    mainLayout->addWidget(misc);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PreferencesDialog::LoadSettings()
{
    QSettings settings;
    // Stored values out of their range are held in it.
    speedSlider->setValue(std::clamp(settings.value(QStringLiteral("Favor Speed Factor"), 50).toInt(), 0, 100));
    networkBox->setChecked(settings.value(QStringLiteral("RSSFeed/Allow Network Connection"), true).toBool());
    progressivePreviewBox->setChecked(settings.value(FilterGroup() + QStringLiteral("/Use Progressive Preview"), true).toBool());
    settings.beginGroup(QStringLiteral("FilterDialog"));
    newLayerBox->setChecked(settings.value(QStringLiteral("Output On New Layer"), true).toBool());
    LoadExtraSettings(settings);
    settings.endGroup();
}

void PreferencesDialog::SaveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("Favor Speed Factor"), speedSlider->value());
    settings.setValue(QStringLiteral("RSSFeed/Allow Network Connection"), networkBox->isChecked());
    settings.setValue(FilterGroup() + QStringLiteral("/Use Progressive Preview"), progressivePreviewBox->isChecked());
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.setValue(QStringLiteral("Output On New Layer"), newLayerBox->isChecked());
    SaveExtraSettings(settings);
    settings.endGroup();
}

void PreferencesDialog::OnOk()
{
    SaveSettings();
    accept();
}

} // namespace amplon
