#include "PreferencesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

#include "GeneralFilter.h"
#include "ParameterKeys.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"

namespace amplon {

namespace {

QString FilterGroup()
{
    GeneralFilter const* general = GeneralFilter::instance();
    return QStringLiteral("FilterDialog/") + (general ? general->filter->filterName() : QStringLiteral("Amplon"));
}

QString const kImportedKey = QStringLiteral("FilterDialog/User Settings Imported");

// A setting is a few kilobytes; anything far larger is no setting of ours.
constexpr qint64 kLargestSettingFile = 4 * 1024 * 1024;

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
    auto* importRow = new QHBoxLayout;
    auto* importButton = new QPushButton(tr("Import"), misc);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setToolTip(tr("Import user settings from the previous version"));
    importStatusLabel = new QLabel(misc);
    importRow->addWidget(importButton);
    importRow->addWidget(importStatusLabel, 1);
    miscLayout->addLayout(importRow);
    mainLayout->addWidget(misc);
    connect(importButton, &QPushButton::clicked, this, &PreferencesDialog::doUpdate);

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
    importStatusLabel->setText(tr("Import user settings from the previous version."));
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

void PreferencesDialog::doUpdate()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
    {
        qWarning() << "The previous version's settings cannot be imported: there is no general filter.";
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString report;
    bool added = false;
    for (QString const& folderName : general->filter->settingsFolderNames())
        added = importPreviousSettings(folderName, report) || added;
    QSettings().setValue(kImportedKey, true);
    QApplication::restoreOverrideCursor();
    if (!report.isEmpty())
    {
        QDialog box(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        box.setWindowTitle(ProductIdentity::productFamilyName());
        auto* layout = new QVBoxLayout(&box);
        auto* ok = new QPushButton(tr("OK"), &box);
        layout->addWidget(ok, 0, Qt::AlignRight);
        auto* text = new QTextBrowser(&box);
        text->setObjectName(QStringLiteral("importReport"));
        text->setReadOnly(true);
        text->setHtml(report);
        text->setMinimumWidth(450);
        text->setMinimumHeight(300);
        layout->addWidget(text);
        connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        box.exec();
    }
    if (added)
        emit newUserSettingsAdded();
}

bool PreferencesDialog::importPreviousSettings(QString const& folderName, QString& report)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
    {
        qWarning() << "The previous version's settings cannot be imported: there is no general filter.";
        return false;
    }
    Filter& filter = *general->filter;
    QString const modeName = filter.filterName();
    bool const alreadyImported = QSettings().value(kImportedKey, false).toBool();

    // What an old setting does not say is taken from the built-in default.
    ParameterMap base;
    filter.setDefaultParameters(base);
    QString const factory = general->factorySettingsFolder();
    if (!factory.isEmpty())
    {
        ParameterMap withDefault = base;
        QString const path =
            SettingFiles::settingFilePath(QString(), ProductIdentity::factoryDefaultPresetName(), factory, modeName);
        if (QFileInfo(path).isFile() && SettingsFile::readSettingsFileParameters(path, withDefault))
            base = withDefault;
    }

    QDir const source(filter.previousVersionFolder(folderName));
    QStringList const names =
        source.exists() ? source.entryList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Name) : QStringList();
    QString const userBase = general->userSettingsFolder();
    QString const targetFolder = userBase + QLatin1Char('/') + modeName;
    QString failed;
    QString upgraded;
    for (QString const& name : names)
    {
        QString const entry = QLatin1Char(' ') + name.toHtmlEscaped() + QStringLiteral("<br>");
        if (userBase.isEmpty() || !QDir().mkpath(targetFolder))
        {
            failed += entry;
            continue;
        }
        // The old file is only read: it stays where it is, whatever happens.
        QFile file(source.filePath(name));
        if (file.size() > kLargestSettingFile || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        {
            failed += entry;
            continue;
        }
        QString const text = QString::fromUtf8(file.readAll());
        file.close();
        ParameterMap values = base;
        QString messages;
        bool const ok = filter.readSettingsText(text, values, messages);
        filter.upgradeImportedSettings(values, folderName);
        if (!ok)
        {
            qInfo().noquote() << "The previous version's setting" << file.fileName() << "was not imported:" << messages.trimmed();
            failed += entry;
            continue;
        }
        QString const locale = QLocale::system().name();
        QVariantMap const settingNames = values.value(keys::SettingNames).toMap();
        QString settingName = settingNames.value(locale).toString();
        QString category = values.value(keys::SettingCategories).toMap().value(locale).toString();
        // A setting saved in another language keeps the name it shows in
        // the lists, rather than a hidden file of no name.
        if (!settingNames.contains(locale))
        {
            ParameterMap shown = values;
            if (SettingsFile::resolveSettingTexts(shown))
            {
                settingName = shown.value(keys::SettingName).toString();
                category = shown.value(keys::SettingCategory).toString();
            }
        }
        QString const target = SettingFiles::settingFilePath(category, settingName, userBase, modeName);
        QFileInfo const existing(target);
        if (existing.exists() || existing.isSymLink())
            continue;
        if (!SettingFiles::isInsideFolder(target, targetFolder))
        {
            failed += entry;
            continue;
        }
        if (SettingsFile::writeSettingsFile(target, values, modeName))
            upgraded += entry;
        else
            failed += entry;
    }

    QString const heading = tr("<p style=\"font-size : large;\">Results for folder \"%1\":</p>").arg(folderName.toHtmlEscaped());
    if (!failed.isEmpty())
    {
        report += heading;
        report += alreadyImported
                      ? tr("<p style=\"font-size : large;\">The following settings could not be upgraded:</p><br>%1<br>").arg(failed)
                      : tr("<p style=\"font-size : large;\">The automated settings upgrader failed on the following settings:</p><br>%1<br>")
                            .arg(failed);
    }
    if (!upgraded.isEmpty())
    {
        report += heading;
        report += alreadyImported
                      ? tr("<p style=\"font-size : large;\">The following settings were upgraded successfully:</p><br>%1<br>")
                            .arg(upgraded)
                      : tr("<p style=\"font-size : large;\">The following settings were automatically upgraded:</p><br>%1<br>")
                            .arg(upgraded);
    }
    else if (alreadyImported)
    {
        report += heading;
        report += tr("<p style=\"font-size : large;\">No new settings were found.</p>");
    }
    return !upgraded.isEmpty();
}

} // namespace amplon
