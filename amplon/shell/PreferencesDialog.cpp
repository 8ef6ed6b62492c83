/*
 * Builds the preferences dialog, moves its values between the controls and QSettings, and imports
 * setting files of the previous version. The constructor only creates and connects the controls;
 * LoadSettings has to be called to fill them, and nothing is stored until OnOk runs SaveSettings.
 * Changes of style or colour lead to UpdateUI, which redraws the style icons and shows the group
 * that fits the style. The import is separate from OK and Cancel: it writes files and its own mark
 * at once, and reports through rich text gathered over all folders.
 */
#include "PreferencesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QStackedLayout>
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

#include "CheckerboardDefaults.h"
#include "ColorControl.h"
#include "GeneralFilter.h"
#include "ParameterKeys.h"
#include "ProductIdentity.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "ParameterColour.h"

namespace amplon {

namespace {

QString FilterGroup()
{
    // The filter's name is part of the settings key, so each filter keeps its own value. With no
    // general filter registered, the key falls back to the fixed name.
    GeneralFilter const* general = GeneralFilter::instance();
    return QStringLiteral("FilterDialog/") + (general ? general->filter->filterName() : QStringLiteral("Amplon"));
}

// Set after the first import. It does not block a later one; it only changes how the report is
// worded.
QString const kImportedKey = QStringLiteral("FilterDialog/User Settings Imported");

// A setting is a few kilobytes; anything far larger is no setting of ours.
constexpr qint64 kLargestSettingFile = 4 * 1024 * 1024;

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // LoadSettings is left to the caller: during construction a virtual call would reach this
    // class's empty LoadExtraSettings rather than a subclass's.
    setWindowTitle(tr("Preferences"));
    auto* outer = new QVBoxLayout(this);
    // Kept apart from the outer layout so that whatever a subclass adds through MainLayout still
    // lands above the OK and Cancel buttons.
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
    // The order is a contract: the index is what gets stored, and it also selects the page and the
    // icon. New styles must not be put in between.
    styleBox->addItems({tr("None"), tr("Black Matte"), tr("Gray Matte"), tr("White Matte"), tr("Custom Matte")});
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(styleBox);
    styleRow->addStretch(1);
    transparencyLayout->addLayout(styleRow);
    auto* pages = new QStackedLayout;
    checkerboardGroup = new QGroupBox(tr("Checkerboard"), transparency);
    auto* grid = new QGridLayout(checkerboardGroup);
    // The numbers 1, 2 and, for the matte below, 3 are the keys that setBackgroundColor sends
    // along with a colour; they have to match the ones used in LoadSettings and
    // ResetCheckerboardToDefaults.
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
    // The range also guards loading: a stored size of 100 is shown as 30, and 0 as 2.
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
    // Three blank pages for the fixed mattes, which have nothing to adjust. They make the page
    // index equal the style index: 0 is the checkerboard, 4 the custom matte.
    for (int i = 1; i <= 3; ++i)
        pages->addWidget(new QWidget(transparency));
    pages->addWidget(matteGroup);
    transparencyLayout->addLayout(pages);
    mainLayout->addWidget(transparency);
    // Connected only now, when the controls that UpdateUI reads exist; filling the box above
    // already changed its index. The page switch is connected first, so it runs before UpdateUI
    // sets the groups' visibility.
    connect(styleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), pages, &QStackedLayout::setCurrentIndex);
    connect(styleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PreferencesDialog::UpdateUI);
    for (ColorControl* colour : {checkerColour1, checkerColour2, matteColour})
    {
        // One signal serves all three controls, each of which receives every colour with its key.
        // A changed colour comes back through UpdateUI because the style icons are painted from
        // these controls.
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
    // FilterGroup gives a full path from the root, so this has to be read before beginGroup;
    // inside the group the key would start with "FilterDialog/FilterDialog/".
    progressivePreviewBox->setChecked(settings.value(FilterGroup() + QStringLiteral("/Use Progressive Preview"), true).toBool());
    importStatusLabel->setText(tr("Import user settings from the previous version."));
    settings.beginGroup(QStringLiteral("FilterDialog"));
    // From here on the keys are relative to the group, and LoadExtraSettings below relies on that
    // too. The three colours travel as text, the form in which SaveSettings stores them.
    emit setBackgroundColor(3, settings.value(QStringLiteral("Custom Matte Color"), QStringLiteral("RGB: 0 255 255 ")));
    emit setBackgroundColor(1,
                            settings.value(QStringLiteral("Preview Checkerboard Color 1"), CheckerboardDefaults::colour1()));
    emit setBackgroundColor(2,
                            settings.value(QStringLiteral("Preview Checkerboard Color 2"), CheckerboardDefaults::colour2()));
    // A stored style that names none reads as the default; a size out of
    // range is held in it.
    int const style = settings.value(QStringLiteral("Preview Matte"), 0).toInt();
    styleBox->setCurrentIndex(style >= 0 && style < styleBox->count() ? style : 0);
    checkerSizeBox->setValue(
        settings.value(QStringLiteral("Preview Checkerboard Size"), CheckerboardDefaults::kSize).toInt());
    newLayerBox->setChecked(settings.value(QStringLiteral("Output On New Layer"), true).toBool());
    LoadExtraSettings(settings);
    settings.endGroup();
    // Called explicitly because setting the style to the index it already has emits no signal,
    // which would leave the icons and groups as they were.
    UpdateUI();
}

void PreferencesDialog::SaveSettings()
{
    // Mirrors LoadSettings key for key: the first three keys are written from the root and the
    // rest inside the group. A key changed in one of the two methods must change in the other, or
    // the stored value is no longer found.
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
    // Has to stay before endGroup, so that a subclass's keys land in the same group from which
    // LoadExtraSettings reads them.
    SaveExtraSettings(settings);
    settings.endGroup();
}

void PreferencesDialog::FillBackgroundStyleImages()
{
    // The common frame: a black edge one pixel wide, a white ring at pixels 1 and 14, and a black
    // inside from 2 to 13. Unchanged, it serves as the icon for the black matte.
    QImage base(16, 16, QImage::Format_RGB32);
    base.fill(Qt::black);
    {
        // The braces end the painter before the image is copied; an image should not be copied
        // while it is being painted on.
        QPainter p(&base);
        p.fillRect(QRect(1, 1, 14, 14), Qt::white);
        p.fillRect(QRect(2, 2, 12, 12), Qt::black);
    }
    // Returns a copy of the frame with its 12 x 12 inside filled. The temporary painter is gone at
    // the end of its statement, before the icon is returned.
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
        // A QRect made from two points includes both corners, so 2 to 7 and 8 to 13 are six pixels
        // each and together fill the inside exactly.
        p.fillRect(QRect(QPoint(2, 2), QPoint(7, 7)), second);
        p.fillRect(QRect(QPoint(8, 8), QPoint(13, 13)), second);
    }
    // In the order of the style box's entries, as the loop below pairs them by index.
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
    // Styles 1 to 3 leave both groups disabled and hidden. For 0 and 4 the visible group is the
    // page that the stacked layout has just selected.
    checkerboardGroup->setEnabled(style == 0);
    checkerboardGroup->setVisible(style == 0);
    matteGroup->setEnabled(style == 4);
    matteGroup->setVisible(style == 4);
}

void PreferencesDialog::ResetCheckerboardToDefaults()
{
    // Goes the same way as loading, through the signal, so the controls take the defaults as they
    // take stored colours.
    emit setBackgroundColor(1, CheckerboardDefaults::colour1());
    emit setBackgroundColor(2, CheckerboardDefaults::colour2());
    checkerSizeBox->setValue(CheckerboardDefaults::kSize);
    UpdateUI();
}

void PreferencesDialog::OnOk()
{
    SaveSettings();
    accept();
}

void PreferencesDialog::doUpdate()
{
    // The filter supplies the folder names, so without one there is nothing to look through; the
    // import is then not marked as done.
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
    {
        qWarning() << "The previous version's settings cannot be imported: there is no general filter.";
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString report;
    bool added = false;
    // The call stands on the left of the || so that it runs for each folder. The other way round,
    // the first folder with a new setting would stop the rest from being imported.
    for (QString const& folderName : general->filter->settingsFolderNames())
        added = importPreviousSettings(folderName, report) || added;
    // Marked after the loop, because importPreviousSettings reads this key to choose its wording;
    // set earlier, a first import would be reported as a repeated one.
    QSettings().setValue(kImportedKey, true);
    // Restored before the report opens, or the wait cursor would stay over a dialog that waits for
    // the user.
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
    // Emitted once, after the report is closed, however many folders and settings were added.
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
    // The base is layered: the filter's defaults first, then the factory default preset over them
    // where that file exists, and finally, in the loop, the values of each old file.
    filter.setDefaultParameters(base);
    QString const factory = general->factorySettingsFolder();
    if (!factory.isEmpty())
    {
        // Read into a copy, so a preset that fails halfway leaves the filter's defaults as they
        // were.
        ParameterMap withDefault = base;
        QString const path =
            SettingFiles::settingFilePath(QString(), ProductIdentity::factoryDefaultPresetName(), factory, modeName);
        if (QFileInfo(path).isFile() && SettingsFile::readSettingsFileParameters(path, withDefault))
            base = withDefault;
    }

    QDir const source(filter.previousVersionFolder(folderName));
    // A missing folder counts as an empty one. Sorting by name fixes the outcome when two old
    // files lead to the same target: the first is written, the second then finds it there and is
    // skipped.
    QStringList const names =
        source.exists() ? source.entryList({QStringLiteral("*.r1o")}, QDir::Files, QDir::Name) : QStringList();
    QString const userBase = general->userSettingsFolder();
    QString const targetFolder = userBase + QLatin1Char('/') + modeName;
    QString failed;
    QString upgraded;
    for (QString const& name : names)
    {
        // A line of the report. The name is escaped because the report is shown as HTML, where a
        // character such as & would otherwise be taken as markup.
        QString const entry = QLatin1Char(' ') + name.toHtmlEscaped() + QStringLiteral("<br>");
        // Tested per file, so the user's folder is created only when there is something to import.
        // With no user folder, each file found is listed as failed.
        if (userBase.isEmpty() || !QDir().mkpath(targetFolder))
        {
            failed += entry;
            continue;
        }
        // The old file is only read: it stays where it is, whatever happens.
        QFile file(source.filePath(name));
        // The size is checked before opening, so that readAll below never loads a huge file into
        // memory.
        if (file.size() > kLargestSettingFile || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        {
            failed += entry;
            continue;
        }
        QString const text = QString::fromUtf8(file.readAll());
        file.close();
        // A fresh copy for each file: a value that one setting holds must not carry over into the
        // next.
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
        // Names and categories are maps from locale to text. On a system running as "de_DE", a
        // file that names only "en_US" gives an empty name here and goes through the lookup below.
        QVariantMap const settingNames = values.value(keys::SettingNames).toMap();
        QString settingName = settingNames.value(locale).toString();
        QString category = values.value(keys::SettingCategories).toMap().value(locale).toString();
        // A setting saved in another language keeps the name it shows in
        // the lists, rather than a hidden file of no name.
        if (!settingNames.contains(locale))
        {
            // Resolved on a copy, so values, which is written out later, keeps its texts in all
            // languages as the old file had them.
            ParameterMap shown = values;
            if (SettingsFile::resolveSettingTexts(shown))
            {
                settingName = shown.value(keys::SettingName).toString();
                category = shown.value(keys::SettingCategory).toString();
            }
        }
        // The new file is named after the setting and its category, not after the old file, so a
        // renamed old file still leads to the same target.
        QString const target = SettingFiles::settingFilePath(category, settingName, userBase, modeName);
        QFileInfo const existing(target);
        // exists() follows links and is false for one whose target is gone; isSymLink() catches
        // that case, so such a link is not written through. A skipped file appears in neither
        // list, which is why a repeated import does not report it again.
        if (existing.exists() || existing.isSymLink())
            continue;
        // Category and name come from the old file's contents and form part of the path, so the
        // result is checked to lie in the filter's own folder before anything is written.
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
    // Nothing is appended when a first import finds no files, and doUpdate then shows no dialog. A
    // repeated import always says something, so the user sees that the button did its work.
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
    // Failures do not count against the result: one imported setting among several failed ones
    // still gives true.
    return !upgraded.isEmpty();
}

} // namespace amplon
