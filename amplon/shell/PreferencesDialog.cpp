#include "PreferencesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QTextBrowser>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QStackedLayout>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "ColorControl.h"
#include "Filter.h"
#include "GeneralFilter.h"
#include "ParameterColour.h"
#include "ParameterKeys.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"

namespace amplon {

namespace {

QString FilterGroup()
{
    GeneralFilter const* general = GeneralFilter::instance();
    return QStringLiteral("FilterDialog/") + (general ? general->filter->FilterName() : QStringLiteral("Amplon"));
}

QString const kCheckerColour1 = QStringLiteral("RGB: 204 204 204 ");
QString const kCheckerColour2 = QStringLiteral("RGB: 255 255 255 ");
int const kCheckerSize = 8;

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

    auto* transparency = new QGroupBox(tr("Transparency Settings"), this);
    auto* transparencyLayout = new QVBoxLayout(transparency);
    auto* styleRow = new QHBoxLayout;
    QString const styleTip = tr("Changes the way the background is drawn on images with transparency");
    auto* styleLabel = new QLabel(tr("Style: "), transparency);
    styleLabel->setToolTip(styleTip);
    styleBox = new QComboBox(transparency);
    styleBox->setObjectName(QStringLiteral("styleBox"));
    styleBox->setToolTip(styleTip);
    styleBox->addItems({tr("None"), tr("Black Matte"), tr("Gray Matte"), tr("White Matte"), tr("Custom Matte")});
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(styleBox);
    styleRow->addStretch(1);
    transparencyLayout->addLayout(styleRow);
    auto* pages = new QStackedLayout;
    checkerboardGroup = new QGroupBox(tr("Checkerboard"), transparency);
    auto* grid = new QGridLayout(checkerboardGroup);
    checkerColour1 = new ColorControl(1, tr("Color 1"), tr("Color 1"), false);
    checkerColour2 = new ColorControl(2, tr("Color 2"), tr("Color 2"), false);
    for (ColorControl* colour : {checkerColour1, checkerColour2})
        colour->layout()->setContentsMargins(3, 1, 3, 1);
    grid->addWidget(checkerColour1, 0, 0);
    grid->addWidget(checkerColour2, 1, 0);
    grid->setColumnMinimumWidth(1, 30);
    auto* sizeRow = new QHBoxLayout;
    QString const sizeTip = tr("Size of squares in checkerboard pattern");
    auto* sizeLabel = new QLabel(tr("Grid Size (pixels)"), checkerboardGroup);
    sizeLabel->setToolTip(sizeTip);
    checkerSizeBox = new QSpinBox(checkerboardGroup);
    checkerSizeBox->setObjectName(QStringLiteral("checkerSizeBox"));
    checkerSizeBox->setRange(2, 30);
    checkerSizeBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    checkerSizeBox->setToolTip(sizeTip);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(checkerSizeBox);
    sizeRow->addStretch(1);
    grid->addLayout(sizeRow, 0, 2);
    resetCheckerboardButton = new QPushButton(tr("Reset to Default"), checkerboardGroup);
    resetCheckerboardButton->setObjectName(QStringLiteral("resetCheckerboardButton"));
    resetCheckerboardButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resetCheckerboardButton->setToolTip(tr("Reset the checkerboard parameters to the factory default"));
    grid->addWidget(resetCheckerboardButton, 1, 2);
    matteGroup = new QGroupBox(tr("Matte Color"), transparency);
    auto* matteLayout = new QHBoxLayout(matteGroup);
    matteColour = new ColorControl(3, tr("Color"), tr("Custom Matte Color"), false);
    matteColour->layout()->setContentsMargins(3, 1, 3, 1);
    matteLayout->addWidget(matteColour);
    matteLayout->addStretch(1);
    pages->addWidget(checkerboardGroup);
    for (int i = 1; i <= 3; ++i)
        pages->addWidget(new QWidget(transparency));
    pages->addWidget(matteGroup);
    transparencyLayout->addLayout(pages);
    mainLayout->addWidget(transparency);
    connect(styleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), pages, &QStackedLayout::setCurrentIndex);
    connect(styleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PreferencesDialog::UpdateUI);
    for (ColorControl* colour : {checkerColour1, checkerColour2, matteColour})
    {
        connect(this, &PreferencesDialog::setBackgroundColor, colour, &ColorControl::SetValueWithKey);
        connect(colour, &ParameterControl::ValueChanged, this, &PreferencesDialog::UpdateUI);
    }
    connect(resetCheckerboardButton, &QPushButton::clicked, this, &PreferencesDialog::ResetCheckerboardToDefaults);

    auto* misc = new QGroupBox(tr("Miscellaneous"), this);
    auto* miscLayout = new QVBoxLayout(misc);
    newLayerBox = new QCheckBox(tr("Output in New Layer"), misc);
    networkBox = new QCheckBox(tr("Allow network connection"), misc);
    miscLayout->addWidget(newLayerBox);
    miscLayout->addWidget(networkBox);
    auto* importRow = new QHBoxLayout;
    importButton = new QPushButton(tr("Import"), misc);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setToolTip(tr("Import user settings from the previous version"));
    importStatus = new QLabel(misc);
    importRow->addWidget(importButton);
    importRow->addWidget(importStatus, 1);
    miscLayout->addLayout(importRow);
    connect(importButton, &QPushButton::clicked, this, &PreferencesDialog::doUpdate);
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
    importStatus->setText(tr("Import user settings from the previous version."));
    settings.beginGroup(QStringLiteral("FilterDialog"));
    emit setBackgroundColor(3, settings.value(QStringLiteral("Custom Matte Color"), QStringLiteral("RGB: 0 255 255 ")));
    emit setBackgroundColor(1, settings.value(QStringLiteral("Preview Checkerboard Color 1"), kCheckerColour1));
    emit setBackgroundColor(2, settings.value(QStringLiteral("Preview Checkerboard Color 2"), kCheckerColour2));
    // A stored style that names none reads as the default; a size out of
    // range is held in it.
    int const style = settings.value(QStringLiteral("Preview Matte"), 0).toInt();
    styleBox->setCurrentIndex(style >= 0 && style < styleBox->count() ? style : 0);
    checkerSizeBox->setValue(settings.value(QStringLiteral("Preview Checkerboard Size"), kCheckerSize).toInt());
    newLayerBox->setChecked(settings.value(QStringLiteral("Output On New Layer"), true).toBool());
    LoadExtraSettings(settings);
    settings.endGroup();
    UpdateUI();
}

void PreferencesDialog::SaveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("Favor Speed Factor"), speedSlider->value());
    settings.setValue(QStringLiteral("RSSFeed/Allow Network Connection"), networkBox->isChecked());
    settings.setValue(FilterGroup() + QStringLiteral("/Use Progressive Preview"), progressivePreviewBox->isChecked());
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.setValue(QStringLiteral("Custom Matte Color"), matteColour->color().text());
    settings.setValue(QStringLiteral("Preview Checkerboard Color 1"), checkerColour1->color().text());
    settings.setValue(QStringLiteral("Preview Checkerboard Color 2"), checkerColour2->color().text());
    settings.setValue(QStringLiteral("Preview Matte"), styleBox->currentIndex());
    settings.setValue(QStringLiteral("Preview Checkerboard Size"), checkerSizeBox->value());
    settings.setValue(QStringLiteral("Output On New Layer"), newLayerBox->isChecked());
    SaveExtraSettings(settings);
    settings.endGroup();
}

void PreferencesDialog::FillBackgroundStyleImages()
{
    QImage base(16, 16, QImage::Format_RGB32);
    base.fill(Qt::black);
    {
        QPainter p(&base);
        p.fillRect(QRect(1, 1, 14, 14), Qt::white);
        p.fillRect(QRect(2, 2, 12, 12), Qt::black);
    }
    auto refilled = [&base](QColor const& inner) {
        QImage icon = base.copy();
        QPainter(&icon).fillRect(QRect(2, 2, 12, 12), inner);
        return icon;
    };
    QColor const first = checkerColour1->color().toQColor();
    QColor const second = checkerColour2->color().toQColor();
    // Two squares of colour 2 on colour 1: a checkerboard of two by two.
    QImage none = refilled(first);
    {
        QPainter p(&none);
        p.fillRect(QRect(QPoint(2, 2), QPoint(7, 7)), second);
        p.fillRect(QRect(QPoint(8, 8), QPoint(13, 13)), second);
    }
    QImage const icons[] = {none, base, refilled(Qt::gray), refilled(Qt::white),
                            refilled(matteColour->color().toQColor())};
    styleBox->setIconSize(QSize(16, 16));
    for (int i = 0; i < 5 && i < styleBox->count(); ++i)
        styleBox->setItemIcon(i, QIcon(QPixmap::fromImage(icons[i])));
}

void PreferencesDialog::UpdateUI()
{
    FillBackgroundStyleImages();
    int const style = styleBox->currentIndex();
    checkerboardGroup->setEnabled(style == 0);
    checkerboardGroup->setVisible(style == 0);
    matteGroup->setEnabled(style == 4);
    matteGroup->setVisible(style == 4);
}

void PreferencesDialog::ResetCheckerboardToDefaults()
{
    emit setBackgroundColor(1, kCheckerColour1);
    emit setBackgroundColor(2, kCheckerColour2);
    checkerSizeBox->setValue(kCheckerSize);
    UpdateUI();
}

void PreferencesDialog::doUpdate()
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general || !general->filter)
    {
        qWarning("No filter: there are no previous settings to import.");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool added = false;
    QString report;
    for (QString const& name : general->filter->FilterNames())
        added = importPreviousSettings(name, report) || added;
    QSettings().setValue(QStringLiteral("FilterDialog/User Settings Imported"), true);
    QApplication::restoreOverrideCursor();
    if (!report.isEmpty())
    {
        QDialog shown(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        shown.setObjectName(QStringLiteral("importReport"));
        shown.setWindowTitle(ProductIdentity::productFamilyName());
        auto* column = new QVBoxLayout(&shown);
        auto* ok = new QPushButton(tr("OK"), &shown);
        connect(ok, &QPushButton::clicked, &shown, &QDialog::accept);
        column->addWidget(ok, 0, Qt::AlignRight);
        auto* text = new QTextBrowser(&shown);
        text->setReadOnly(true);
        text->setHtml(report);
        text->setMinimumWidth(450);
        column->addWidget(text);
        shown.exec();
    }
    if (added)
        emit newUserSettingsAdded();
}

bool PreferencesDialog::importPreviousSettings(QString const& folderName, QString& report)
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general || !general->filter)
        return false;
    Filter& filter = *general->filter;
    bool const alreadyImported = QSettings().value(QStringLiteral("FilterDialog/User Settings Imported"), false).toBool();
    // What an old setting leaves out is the factory default's.
    ParameterMap base;
    filter.DefaultParameters(base);
    QString const factory = general->factorySettingsFolder();
    if (!factory.isEmpty())
    {
        ParameterMap neutral;
        QString const path = factory + QLatin1Char('/') + filter.FilterName() + QLatin1Char('/') +
                             SettingFiles::settingFileName(QString(), tr("Factory Default"));
        if (QFile::exists(path) && SettingsFile::readSettingsFileParameters(path, neutral))
            for (auto it = neutral.constBegin(); it != neutral.constEnd(); ++it)
                base.insert(it.key(), it.value());
    }
    QDir const source(filter.LegacySettingsFolder());
    QStringList const files = source.entryList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Name);
    QString const target = general->userSettingsFolder() + QLatin1Char('/') + filter.FilterName();
    QString const locale = QLocale::system().name();
    QString failed, upgraded;
    for (QString const& file : files)
    {
        // The old folder names its files: shown as text, never as markup.
        QString const entry = QLatin1Char(' ') + file.toHtmlEscaped() + QStringLiteral("<br>");
        QDir().mkpath(target);
        QFile in(source.filePath(file));
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        {
            failed += entry;
            continue;
        }
        QString const text = QString::fromUtf8(in.readAll());
        ParameterMap values = base;
        QString messages;
        if (!filter.readSettingsText(text, values, messages))
        {
            failed += entry;
            continue;
        }
        QString const name = values.value(keys::SettingNames).toMap().value(locale).toString();
        QString const category = values.value(keys::SettingCategories).toMap().value(locale).toString();
        QString const out = target + QLatin1Char('/') + SettingFiles::settingFileName(category, name);
        // One imported before, or made since, stays as it is.
        if (QFile::exists(out))
            continue;
        if (SettingFiles::isInsideFolder(out, target) &&
            SettingsFile::writeSettingsFile(out, values, filter.FilterName()))
            upgraded += entry;
        else
            failed += entry;
    }
    QString const heading = tr("<p style=\"font-size : large;\">Results for folder \"%1\":</p>").arg(folderName.toHtmlEscaped());
    if (!failed.isEmpty())
        report += heading +
                  (alreadyImported
                       ? tr("<p style=\"font-size : large;\">The following settings could not be upgraded:</p><br>%1<br>")
                       : tr("<p style=\"font-size : large;\">The automated settings upgrader failed on the following "
                            "settings:</p><br>%1<br>"))
                      .arg(failed);
    if (!upgraded.isEmpty())
        report += heading +
                  (alreadyImported
                       ? tr("<p style=\"font-size : large;\">The following settings were upgraded successfully:</p><br>%1<br>")
                       : tr("<p style=\"font-size : large;\">The following settings were automatically upgraded:</p><br>%1<br>"))
                      .arg(upgraded);
    else if (alreadyImported)
        report += heading + tr("<p style=\"font-size : large;\">No new settings were found.</p>");
    return !upgraded.isEmpty();
}

void PreferencesDialog::OnOk()
{
    SaveSettings();
    accept();
}

} // namespace amplon
