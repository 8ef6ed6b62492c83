/*
 * Builds the preferences dialog from three group boxes and a column of buttons, and moves its
 * values between the widgets and QSettings. The widgets hold the only working copy: LoadSettings
 * fills them, OnOk writes them back before accepting, and Cancel writes nothing. The constructor
 * does not load, so LoadSettings has to run before OK can be pressed, or the widgets' initial
 * values would be stored. Colours go to their controls through the signal setBackgroundColor, and
 * changes of style or colour come back to UpdateUI, which redraws the icons and picks the group to
 * show. The import is separate from this and runs in one SettingsImportRun at a time.
 */
#include "PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "CheckerboardDefaults.h"
#include "ColorControl.h"
#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "IntSpinBox.h"
#include "ParameterColour.h"
#include "ProductIdentity.h"

namespace amplon {

namespace {

// Key prefix for values kept per filter: for a filter named "X" the progressive preview is stored
// under "FilterDialog/X/Use Progressive Preview". Without a general filter the name is "Amplon".
// The prefix already holds "FilterDialog", so use it only outside beginGroup("FilterDialog"),
// which would put that name in front twice.
QString FilterGroup()
{
    GeneralFilter const* general = GeneralFilter::instance();
    return QStringLiteral("FilterDialog/") + (general ? general->filter->filterName() : QStringLiteral("Amplon"));
}

// These bounds serve both the spin box's range and the clamp in LoadSettings, so a loaded size is
// one the box can show.
int const kLeastCheckerSize = 2;
int const kLargestCheckerSize = 30;
// Index of the custom matte, the last entry of the style box. The entries, the stacked pages, the
// icons and the tests in UpdateUI all count styles the same way and have to change together.
int const kLastStyle = 4;

// The margins of a colour control's row in the dialog.
void SetColourMargins(ColorControl* colour)
{
    colour->layout()->setContentsMargins(3, 1, 3, 1);
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Preferences"));
    auto* outer = new QHBoxLayout(this);
    // Ties the dialog's size to its layout's size hint: the user cannot resize it, and it adapts
    // when UpdateUI hides or shows a group or a subclass adds controls.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // Stored in a member because settingsLayout() hands it to subclasses; what they add after this
    // constructor lands below the three groups.
    settingsColumn = new QVBoxLayout;
    outer->addLayout(settingsColumn);
    settingsColumn->addWidget(buildPerformance());
    settingsColumn->addWidget(buildTransparency());
    settingsColumn->addWidget(buildMiscellaneous());

    auto* buttons = new QVBoxLayout;
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    okButton->setToolTip(tr("Close the dialog and apply changes"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setToolTip(tr("Close the dialog and discard changes"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &PreferencesDialog::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

PreferencesDialog::~PreferencesDialog() = default;

QGroupBox* PreferencesDialog::buildPerformance()
{
    auto* performance = new QGroupBox(tr("Performance"), this);
    auto* performanceLayout = new QVBoxLayout(performance);
    auto* speedRow = new QHBoxLayout;
    speedSlider = new QSlider(Qt::Horizontal, performance);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    // The same 0 to 100 that LoadSettings clamps the stored factor to.
    speedSlider->setRange(0, 100);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setTickInterval(25);
    speedSlider->setToolTip(tr("Favor Memory or Speed"));
    speedRow->addWidget(new QLabel(tr("Memory"), performance));
    speedRow->addWidget(speedSlider, 1);
    speedRow->addWidget(new QLabel(tr("Speed"), performance));
    performanceLayout->addLayout(speedRow);
    progressivePreviewBox = new QCheckBox(tr("Use progressive preview"), performance);
    progressivePreviewBox->setObjectName(QStringLiteral("progressivePreviewBox"));
    progressivePreviewBox->setToolTip(tr("Uncheck this box if you want to disable the progressive refinement in the preview"));
    performanceLayout->addWidget(progressivePreviewBox);
    return performance;
}

QGroupBox* PreferencesDialog::buildTransparency()
{
    transparencyGroup = new QGroupBox(tr("Transparency Settings"), this);
    transparencyGroup->setObjectName(QStringLiteral("transparencyGroup"));
    auto* transparencyLayout = new QVBoxLayout(transparencyGroup);
    auto* styleRow = new QHBoxLayout;
    QString const styleTip = tr("Changes the way the background is drawn on images with transparency");
    auto* styleLabel = new QLabel(tr("Style: "), transparencyGroup);
    styleLabel->setToolTip(styleTip);
    styleBox = new QComboBox(transparencyGroup);
    styleBox->setObjectName(QStringLiteral("styleBox"));
    styleBox->setToolTip(styleTip);
    // The position in this list, not the text, is what SaveSettings stores as "Preview Matte".
    // Reordering entries or inserting one before the end would change the meaning of values
    // already stored; the texts can be translated freely.
    styleBox->addItems({tr("None"), tr("Black Matte"), tr("Gray Matte"), tr("White Matte"), tr("Custom Matte")});
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(styleBox);
    styleRow->addStretch(1);
    transparencyLayout->addLayout(styleRow);
    // One page per style, so that the style box's index can drive the layout directly.
    auto* pages = new QStackedLayout;
    checkerboardGroup = new QGroupBox(tr("Checkerboard"), transparencyGroup);
    auto* grid = new QGridLayout(checkerboardGroup);
    // The numbers 1, 2 and, for the matte, 3 are the keys used when setBackgroundColor is emitted.
    // No parent is passed here; adding the controls to the group's layout gives them one.
    checkerColour1 = new ColorControl(1, tr("Color 1"), tr("Color 1"), false);
    checkerColour2 = new ColorControl(2, tr("Color 2"), tr("Color 2"), false);
    SetColourMargins(checkerColour1);
    SetColourMargins(checkerColour2);
    grid->addWidget(checkerColour1, 0, 0);
    grid->addWidget(checkerColour2, 1, 0);
    // Column 1 stays empty and serves as a gap of at least 30 pixels between the colours and the
    // size and reset controls.
    grid->setColumnMinimumWidth(1, 30);
    auto* sizeRow = new QHBoxLayout;
    QString const sizeTip = tr("Size of squares in checkerboard pattern");
    auto* sizeLabel = new QLabel(tr("Grid Size (pixels)"), checkerboardGroup);
    sizeLabel->setToolTip(sizeTip);
    checkerSizeBox = new IntSpinBox(checkerboardGroup);
    checkerSizeBox->setObjectName(QStringLiteral("checkerSizeBox"));
    checkerSizeBox->setRange(kLeastCheckerSize, kLargestCheckerSize);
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
    matteGroup = new QGroupBox(tr("Matte Color"), transparencyGroup);
    auto* matteLayout = new QHBoxLayout(matteGroup);
    matteColour = new ColorControl(3, tr("Color"), tr("Custom Matte Color"), false);
    SetColourMargins(matteColour);
    matteLayout->addWidget(matteColour);
    matteLayout->addStretch(1);
    pages->addWidget(checkerboardGroup);
    // Blank pages for the plain mattes, which have nothing to set. With kLastStyle at 4 the loop
    // adds pages 1, 2 and 3, so the matte group becomes page 4.
    for (int i = 1; i < kLastStyle; ++i)
        pages->addWidget(new QWidget(transparencyGroup));
    pages->addWidget(matteGroup);
    transparencyLayout->addLayout(pages);
    // Connected only now because adding items to an empty combo box selects the first one and
    // emits currentIndexChanged, while UpdateUI reads all three colour controls and both groups,
    // which did not exist then.
    connect(styleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), pages, &QStackedLayout::setCurrentIndex);
    connect(styleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PreferencesDialog::UpdateUI);
    // One signal feeds all three controls, each emission reaching every one of them with the key
    // that tells which is meant. In return, a colour changed in any control refreshes the style
    // icons through UpdateUI.
    for (ColorControl* colour : {checkerColour1, checkerColour2, matteColour})
    {
        connect(this, &PreferencesDialog::setBackgroundColor, colour, &ColorControl::SetValueWithKey);
        connect(colour, &ParameterControl::ValueChanged, this, &PreferencesDialog::UpdateUI);
    }
    connect(resetCheckerboardButton, &QPushButton::clicked, this, &PreferencesDialog::ResetCheckerboardToDefaults);
    return transparencyGroup;
}

QGroupBox* PreferencesDialog::buildMiscellaneous()
{
    auto* misc = new QGroupBox(tr("Miscellaneous"), this);
    auto* miscLayout = new QVBoxLayout(misc);
    newLayerBox = new QCheckBox(tr("Output in New Layer"), misc);
    newLayerBox->setObjectName(QStringLiteral("newLayerBox"));
    newLayerBox->setToolTip(tr("Draw the output on a new layer above the original"));
    // Only a host with layers can take the output on a new one; the stored
    // value is shown either way.
    GeneralFilter const* general = GeneralFilter::instance();
    newLayerBox->setEnabled(general && general->hostAdapter && general->hostAdapter->outputOnNewLayerAvailable());
    networkBox = new QCheckBox(tr("Allow network connection"), misc);
    networkBox->setObjectName(QStringLiteral("networkBox"));
    networkBox->setToolTip(tr("This program can use an internet connection to check\n for product updates and special offers"));
    miscLayout->addWidget(newLayerBox);
    miscLayout->addWidget(networkBox);
    auto* importRow = new QHBoxLayout;
    importButton = new QPushButton(tr("Import"), misc);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setToolTip(tr("Import user settings from the previous version"));
    importStatusLabel = new QLabel(misc);
    importStatusLabel->setObjectName(QStringLiteral("importStatusLabel"));
    importRow->addWidget(importButton);
    importRow->addWidget(importStatusLabel, 1);
    miscLayout->addLayout(importRow);
    connect(importButton, &QPushButton::clicked, this, &PreferencesDialog::doUpdate);
    return misc;
}

// Every key has a default, so a first run with nothing stored still fills each widget. The order
// matters around the group: keys outside it are written with their full path, those inside are
// relative to "FilterDialog".
void PreferencesDialog::LoadSettings()
{
    QSettings settings;
    // Stored values out of their range are held in it.
    speedSlider->setValue(std::clamp(settings.value(QStringLiteral("Favor Speed Factor"), 50).toInt(), 0, 100));
    // The slash puts the key in a group "RSSFeed" of its own, so it has to be read before
    // beginGroup, as does the key built with FilterGroup().
    networkBox->setChecked(settings.value(QStringLiteral("RSSFeed/Allow Network Connection"), true).toBool());
    progressivePreviewBox->setChecked(settings.value(FilterGroup() + QStringLiteral("/Use Progressive Preview"), true).toBool());
    importStatusLabel->setText(tr("Import user settings from the previous version."));
    settings.beginGroup(QStringLiteral("FilterDialog"));
    // Works through the connections made in buildTransparency. The value travels as a QVariant
    // holding colour text, the form in which SaveSettings stores it.
    emit setBackgroundColor(3, settings.value(QStringLiteral("Custom Matte Color"), QStringLiteral("RGB: 0 255 255 ")));
    emit setBackgroundColor(1, settings.value(QStringLiteral("Preview Checkerboard Color 1"), CheckerboardDefaults::colour1()));
    emit setBackgroundColor(2, settings.value(QStringLiteral("Preview Checkerboard Color 2"), CheckerboardDefaults::colour2()));
    // A stored 7 becomes 4 and a stored -1 becomes 0; text that is no number also gives 0, since
    // toInt returns 0 for it.
    styleBox->setCurrentIndex(std::clamp(settings.value(QStringLiteral("Preview Matte"), 0).toInt(), 0, kLastStyle));
    // A stored 1 is raised to 2 and a stored 50 lowered to 30; a missing value gives 8.
    checkerSizeBox->setValue(std::clamp(settings.value(QStringLiteral("Preview Checkerboard Size"), CheckerboardDefaults::kSize).toInt(),
                                        kLeastCheckerSize, kLargestCheckerSize));
    newLayerBox->setChecked(settings.value(QStringLiteral("Output On New Layer"), true).toBool());
    // Called while the group is open, so a subclass reads its keys relative to "FilterDialog" and
    // has to leave the group as it found it.
    LoadExtraSettings(settings);
    settings.endGroup();
    // Needed even though the style box is connected to UpdateUI: setCurrentIndex emits nothing
    // when the index does not change, as with a stored style 0 in a new dialog, and the icons and
    // groups would then not be brought up to date.
    UpdateUI();
}

// The counterpart of LoadSettings, with the same keys and the same grouping; a key changed in one
// has to change in the other. No clamping is needed here, since the slider and the spin box hold
// their values within their ranges.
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
    // Also written when the box is disabled. LoadSettings ticked it from the stored value, so for
    // a host without layers that value goes back unchanged.
    settings.setValue(QStringLiteral("Output On New Layer"), newLayerBox->isChecked());
    // Still inside "FilterDialog", matching the place where LoadExtraSettings reads.
    SaveExtraSettings(settings);
    settings.endGroup();
}

// Draws one framed base image and makes each icon from a copy with its inside refilled. The
// colours come from the controls, not from the settings, so the icons also follow edits not yet
// stored.
void PreferencesDialog::FillBackgroundStyleImages()
{
    QImage base(16, 16, QImage::Format_RGB32);
    base.fill(Qt::black);
    {
        // Leaves a black edge of one pixel, a white line of one pixel inside it and a black field
        // of 12 x 12 from (2, 2) to (13, 13). The scope ends the painter before the image is
        // copied.
        QPainter p(&base);
        p.fillRect(QRect(1, 1, 14, 14), Qt::white);
        p.fillRect(QRect(2, 2, 12, 12), Qt::black);
    }
    auto refilled = [&base](QColor const& inner) {
        QImage icon = base.copy();
        // The temporary painter is destroyed at the end of this statement, so painting is finished
        // before the icon is returned.
        QPainter(&icon).fillRect(QRect(2, 2, 12, 12), inner);
        return icon;
    };
    QColor const first = checkerColour1->color().toQColor();
    QColor const second = checkerColour2->color().toQColor();
    // Two squares of colour 2 on colour 1: a checkerboard of two by two.
    QImage none = refilled(first);
    {
        // A QRect made from two points includes both, so each square is 6 x 6: one from 2 to 7,
        // the other from 8 to 13. They meet at the centre of the 12 x 12 field and leave the other
        // two quarters in colour 1.
        QPainter p(&none);
        p.fillRect(QRect(QPoint(2, 2), QPoint(7, 7)), second);
        p.fillRect(QRect(QPoint(8, 8), QPoint(13, 13)), second);
    }
    // In the order of the style box's entries. The base image, black inside already, serves as the
    // black matte.
    QImage const icons[] = {none, base, refilled(Qt::gray), refilled(Qt::white),
                            refilled(matteColour->color().toQColor())};
    styleBox->setIconSize(QSize(16, 16));
    // Bounded by the array's five images as well as by the number of entries.
    for (int i = 0; i < 5 && i < styleBox->count(); ++i)
        styleBox->setItemIcon(i, QIcon(QPixmap::fromImage(icons[i])));
}

// Can be called at any time once the widgets are built, as it derives everything from the current
// style and colours. For styles 1 to 3 both groups are hidden.
void PreferencesDialog::UpdateUI()
{
    FillBackgroundStyleImages();
    int const style = styleBox->currentIndex();
    checkerboardGroup->setEnabled(style == 0);
    checkerboardGroup->setVisible(style == 0);
    matteGroup->setEnabled(style == 4);
    matteGroup->setVisible(style == 4);
}

// Takes the same way to the controls as LoadSettings, but with the defaults in place of stored
// values. The style and the matte colour stay as they are.
void PreferencesDialog::ResetCheckerboardToDefaults()
{
    emit setBackgroundColor(1, CheckerboardDefaults::colour1());
    emit setBackgroundColor(2, CheckerboardDefaults::colour2());
    checkerSizeBox->setValue(CheckerboardDefaults::kSize);
    UpdateUI();
}

// Saves before accepting, so code that waits for the dialog to be accepted finds the new values in
// the settings.
void PreferencesDialog::OnOk()
{
    SaveSettings();
    accept();
}

// The pointer importRun doubles as the running flag: it is set here, cleared when the run reports
// its end, and read by importRunning().
void PreferencesDialog::doUpdate()
{
    if (importRun)
        return;
    importRun = new SettingsImportRun(this, this);
    connect(importRun, &SettingsImportRun::newUserSettingsAdded, this, &PreferencesDialog::newUserSettingsAdded);
    // The run is the sender of the signal being handled, so it is released with deleteLater
    // instead of being deleted at once. The pointer is cleared before importFinished is emitted,
    // so a receiver sees importRunning() as false and may start another import straight away.
    connect(importRun, &SettingsImportRun::finished, this, [this] {
        importRun->deleteLater();
        importRun = nullptr;
        importButton->setEnabled(true);
        emit importFinished();
    });
    // Disabled before start(), with the connections already made: should the run finish within
    // that call, the handler's enabling of the button still comes last.
    importButton->setEnabled(false);
    importRun->start();
}

// Handles one folder and touches no widget. Because the report is appended to, a caller can pass
// the same string for several folders and collect all their messages.
bool PreferencesDialog::importPreviousSettings(QString const& folderName, QString& report)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !general->filter)
    {
        // The report is left untouched on this path; only the log tells why nothing was imported.
        qWarning() << "The previous version's settings cannot be imported: there is no general filter.";
        return false;
    }
    SettingsImport::Outcome outcome;
    SettingsImport(general->filter, SettingsImport::imported(), general->factorySettingsFolder(),
                   general->userSettingsFolder())
        .importFolder(folderName, outcome);
    // Taken over whether or not anything was added, as a folder can yield both new settings and
    // messages about others.
    report += outcome.report;
    return outcome.added;
}

} // namespace amplon
