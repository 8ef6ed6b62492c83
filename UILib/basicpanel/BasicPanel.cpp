// The basic panel's construction, the engine-generation swap, following the
// current image, the colour mode, the Auto block and the slider range.
#include "BasicPanel.h"

#include "AutoManager.h"
#include "AutoPopover.h"
#include "BFRollUpControl.h"
#include "BusyWidget.h"
#include "DCPPresetManager.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "HorizontalDivider.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "ParameterControlSignaller.h"
#include "Picklist.h"
#include "ToolButtonControl.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds one row of controls for each parameter the panel edits, including the rows of every
// engine generation, and afterwards changes only which of them are visible. Most controls are tied
// to the edit by a parameter key through addControl; three signallers watch keys and call back
// into the panel. Selection changes, data changes and signalled values lead back to the selection
// model's current index, from which the kelvin display and the visible generation are worked out
// again. Construction runs top to bottom, since the roll-up must exist before a slider joins its
// layout, and the model is connected once the controls are there.
constexpr int kParameterPreviewMode = fourCharCode("BKpm");
constexpr int kNormalPreview = fourCharCode("BKpp");
// Given to addSlider as altKey, where 0 means no Alt-drag preview, so neither value may be 0.
// Exposure, highlights and whites use this one, shadows and blacks the next.
constexpr int kShowWhites = fourCharCode("PVsw");
constexpr int kShowBlacks = fourCharCode("PVsb");

} // namespace

// The order of the addControl and addSlider calls sets the order of the rows on screen. The
// window, the items model and the auto manager may each be null: the constructor and the Auto
// block test them before use.
BasicPanel::BasicPanel(EditWindowServices* window, MediaItemsModel* itemsModel, AutoManager* autoManager,
                       QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Basic"), tr("Basic"), parent, true, false),
      itemsModel_(itemsModel), autoManager_(autoManager)
{
    setObjectName(objectNameOfPanel());
    wbPresetMenu_ = new HoverMenu(this);
    importProfileAction_ = new QAction(tr("Import..."), this);
    // A new random id for each panel, so it stands for the standard profile within this instance
    // only and means nothing to another panel or a later run.
    standardProfileId_ = QUuid::createUuid();
    standardProfileAction_ = new QAction(tr("Standard"), this);
    standardProfileAction_->setCheckable(true);
    standardProfileAction_->setData(QVariant(standardProfileId_));
    if (EditWindowServices* services = this->window())
        dcpPresetManager_ = services->dcpPresetManager();
    if (!dcpPresetManager_)
        LogToConsole(QStringLiteral("BasicPanel: no camera-profile presets; only the standard profile is offered"));
    registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_1));

    // Being single shot, it fires once, 10 seconds after its latest start; starting it again while
    // it runs counts the full time anew.
    focusHighlightTimer_ = new QTimer(this);
    focusHighlightTimer_->setSingleShot(true);
    focusHighlightTimer_->setInterval(10000);
    connect(focusHighlightTimer_, &QTimer::timeout, this, [this] { clearFocusHighlight(); });

    // The signaller has no place in a layout; it is there to hear both keys. The handler ignores
    // the signalled value and reads the current item again, so a change of either key refreshes
    // temperature and tint together.
    tempTintSignaller_ = new ParameterControlSignaller({ fourCharCode("CFte"), fourCharCode("CFti") });
    addControl(tempTintSignaller_, nullptr, false);
    connect(tempTintSignaller_, &ParameterControlSignaller::valueSignalled, this, [this] {
        const QModelIndex current = currentIndex();
        if (current.isValid())
            updateKelvinControls(current);
    });
    // Either of the two keys can change the engine generation, so both lead to the same slot,
    // which asks the item's parameters for the resulting version.
    engineVersionSignaller_ = new ParameterControlSignaller({ fourCharCode("DPbv"), fourCharCode("DPve") });
    addControl(engineVersionSignaller_, nullptr, false);
    connect(engineVersionSignaller_, &ParameterControlSignaller::valueSignalled, this,
            &BasicPanel::onProcessEngineVersionSignalled);

    RollUpOptions options;
    options.toggleToolTip = tr("Enable Basic processing");
    options.hasToggle = true;
    options.toggleKey = fourCharCode("BScn");
    rollUp_ = new BFRollUpControl(tr("Basic"), QStringLiteral("Basic"), container(), options);
    addControl(rollUp_, nullptr, true);

    filterModeControl_ = new ToolButtonControl(fourCharCode("FiMO"));
    filterModeControl_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    filterModeControl_->addButton(fourCharCode("e4cf"), tr("Color"), QString(), QStringLiteral("colorButton"));
    filterModeControl_->addButton(fourCharCode("e4bw"), tr("Black && White"), QString(), QStringLiteral("bwButton"));
    addControl(filterModeControl_, rollUp_->contentLayout(), false);
    // Resetting the roll-up must leave the choice between colour and black and white alone, so
    // this control is taken out of the reset.
    rollUp_->excludeFromReset(filterModeControl_);

    connect(importProfileAction_, &QAction::triggered, this, [this] { importDCP(true); });
    profileSignaller_ = new ParameterControlSignaller({ fourCharCode("kDCP") });
    // The signaller goes into no layout, so it is handed to the roll-up explicitly for a reset to
    // cover the camera profile too.
    rollUp_->addResetControl(profileSignaller_);
    addControl(profileSignaller_, nullptr, true);
    connect(profileSignaller_, &ParameterControlSignaller::valueSignalled, this, &BasicPanel::onDcpValueSignalled);
    buildProfileRows();

    // One width for all slider labels keeps the tracks aligned. Without a window to measure the
    // translated texts it falls back to 80, which leaves 55 for the white balance rows below.
    const int labelWidth = this->window()
        ? this->window()->sliderLabelWidth({ tr("Exposure"), tr("Clarity"), tr("Shadows"), tr("Highlights"),
                                          tr("Whites"), tr("Blacks"), tr("Dyn Contrast"), tr("Saturation"),
                                          tr("Haze Level") })
        : 80;
    buildWhiteBalance(labelWidth - 25);

    const QString light = tr("Brightness of light areas");
    const QString dark = tr("Brightness of dark areas");
    // The limits of -5 and 5 match setSliderRange(100), which works out 100 / 20 = 5; change one
    // and the other has to follow. The last numbers are the small, normal and large steps and the
    // Alt-drag preview.
    exposureSlider_ = addSlider(new DoubleSliderControl(fourCharCode("CFex"), tr("Exposure"), tr("Overall brightness"),
                                                        labelWidth, 2, -5, 5, 0.01),
                                false, 0.01, 0.1, 0.5, kShowWhites);
    contrastSlider_ = addSlider(new IntSliderControl(fourCharCode("CFbc"), tr("Contrast"),
                                                     tr("Difference between light and dark areas"), -100, 100,
                                                     labelWidth),
                                true, 1, 5, 15, 0);
    rollUp_->addSpacing(7);
    // Highlights and shadows have three sliders each, one per generation and each with its own
    // parameter key, so a value set under one generation is not written to the key of another.
    // showEngineVersion picks the visible one.
    highlightsSlider1_ = addSlider(new IntSliderControl(fourCharCode("CFch"), tr("Highlights"), light, -100, 100,
                                                        labelWidth),
                                   false, 1, 5, 15, kShowWhites);
    highlightsSlider2_ = addSlider(new IntSliderControl(fourCharCode("DPhb"), tr("Highlights"), light, -100, 100,
                                                        labelWidth),
                                   false, 1, 5, 15, kShowWhites);
    highlightsSlider3_ = addSlider(new DoubleSliderControl(fourCharCode("20hi"), tr("Highlights"), light, labelWidth,
                                                           2, -100, 100, 1),
                                   false, 1, 5, 15, kShowWhites);
    shadowsSlider1_ = addSlider(new IntSliderControl(fourCharCode("CFcs"), tr("Shadows"), dark, -100, 100,
                                                     labelWidth),
                                false, 1, 5, 15, kShowBlacks);
    shadowsSlider2_ = addSlider(new IntSliderControl(fourCharCode("DPsb"), tr("Shadows"), dark, -100, 100,
                                                     labelWidth),
                                false, 1, 5, 15, kShowBlacks);
    shadowsSlider3_ = addSlider(new DoubleSliderControl(fourCharCode("20sh"), tr("Shadows"), dark, labelWidth, 2,
                                                        -100, 100, 1),
                                false, 1, 5, 15, kShowBlacks);
    // Whites and blacks need two sliders each, not three: generations 1 and 2 share the integer
    // one, and later generations use the one with decimals.
    whitesSlider_ = addSlider(new IntSliderControl(fourCharCode("CFbw"), tr("Whites"), light, -100, 100, labelWidth),
                              false, 1, 5, 15, kShowWhites);
    whitesSlider3_ = addSlider(new DoubleSliderControl(fourCharCode("20wh"), tr("Whites"), light, labelWidth, 2,
                                                       -100, 100, 1),
                               false, 1, 5, 15, kShowWhites);
    blacksSlider_ = addSlider(new IntSliderControl(fourCharCode("CFbb"), tr("Blacks"), dark, -100, 100, labelWidth),
                              false, 1, 5, 15, kShowBlacks);
    blacksSlider3_ = addSlider(new DoubleSliderControl(fourCharCode("20bl"), tr("Blacks"), dark, labelWidth, 2,
                                                       -100, 100, 1),
                               false, 1, 5, 15, kShowBlacks);
    dynamicContrastSlider_ = addSlider(
        new DoubleSliderControl(fourCharCode("DynC"), tr("Dyn Contrast"),
                                tr("Dynamically adjust contrast without altering hue or saturation"), labelWidth, 2,
                                -100, 100, 1),
        false, 1, 5, 15, 0);
    // The steps differ from those of the other -100 to 100 sliders: 0.01, 1 and 10 instead of 1, 5
    // and 15.
    hazeSlider_ = addSlider(new DoubleSliderControl(fourCharCode("Cdhz"), tr("Haze Level"),
                                                    tr("Counteract the decrease in contrast caused by atmospheric haze"),
                                                    labelWidth, 2, -100, 100, 1),
                            true, 0.01, 1, 10, 0);
    rollUp_->addWidget(createHorizontalDivider(rollUp_));
    claritySlider_ = addSlider(new IntSliderControl(fourCharCode("CFcl"), tr("Clarity"),
                                                    tr("Contrast in the midtones that affects texture"), -100, 100,
                                                    labelWidth),
                               true, 1, 5, 15, 0);
    vibranceSlider_ = addSlider(new IntSliderControl(fourCharCode("CFvb"), tr("Vibrance"),
                                                     tr("Change color intensity while avoiding oversaturation"), -100,
                                                     100, labelWidth),
                                true, 1, 5, 15, 0);
    saturationSlider_ = addSlider(new IntSliderControl(fourCharCode("BAsa"), tr("Saturation"), tr("Color intensity"),
                                                       -100, 100, labelWidth),
                                  true, 1, 5, 15, 0);
    rollUp_->addSpacing(14);
    // The member starts at 4, so showEngineVersion(4) would return at once and leave the sliders
    // of all generations visible. Setting 0 first forces the full pass.
    processEngineVersion_ = 0;
    showEngineVersion(4);
    buildShortcuts();
    buildAutoBlock();

    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
    // The connection to expandedChanged is made after this, so a panel that starts expanded has to
    // register itself as responder here.
    if (isExpanded() && dcpPresetManager_)
        dcpPresetManager_->setResponder(this);
    connect(this, &ControlPanel::expandedChanged, this, &BasicPanel::onExpandedChanged);
    // Connected last, so that none of these slots can run while slider pointers are still null.
    if (itemsModel_) {
        if (QItemSelectionModel* selection = itemsModel_->selectionModel())
            connect(selection, &QItemSelectionModel::currentChanged, this, &BasicPanel::onCurrentChanged);
        connect(itemsModel_, &QAbstractItemModel::dataChanged, this, &BasicPanel::onDataChanged);
        connect(itemsModel_, &QAbstractItemModel::modelAboutToBeReset, this, &BasicPanel::onModelAboutToBeReset);
    }
    loadRecentProfiles();
    updateCameraProfileDisplay();
}

// Recent profiles are saved first, while the members are intact. The preset manager may outlive
// the panel, so its pointer to this responder is cleared, and the signallers are deleted here,
// before the members their slots use are destroyed.
BasicPanel::~BasicPanel()
{
    saveRecentProfiles();
    if (dcpPresetManager_)
        dcpPresetManager_->setResponder(nullptr);
    delete tempTintSignaller_;
    tempTintSignaller_ = nullptr;
    delete engineVersionSignaller_;
    engineVersionSignaller_ = nullptr;
    delete profileSignaller_;
    profileSignaller_ = nullptr;
}

// Registers the slider, sets its keyboard steps and returns the same pointer, so that creation and
// assignment fit in one expression. Needs rollUp_ to exist. An altKey of 0 leaves the slider
// without an Alt-drag preview.
SliderControl* BasicPanel::addSlider(SliderControl* slider, bool shared, double small, double normal, double large,
                                     int altKey)
{
    addControl(slider, rollUp_->contentLayout(), shared);
    slider->setStepSizes(small, normal, large);
    if (altKey)
        slider->setAltDragParameter(kParameterPreviewMode, kNormalPreview, altKey);
    return slider;
}

// Looks through all slider descendants, hidden generations included, and compares the first
// parameter key of each. Returns null when none matches.
SliderControl* BasicPanel::sliderForKey(int key) const
{
    // value(0) gives 0 for a slider without keys, so the test for key != 0 stops a search for 0
    // from returning such a slider.
    for (SliderControl* slider : findChildren<SliderControl*>())
        if (slider->GetParameterKeys().value(0) == key && key != 0)
            return slider;
    return nullptr;
}

// Invalid without a model, a selection model or a current item, so callers have to test isValid()
// before reading from it.
QModelIndex BasicPanel::currentIndex() const
{
    if (!itemsModel_ || !itemsModel_->selectionModel())
        return QModelIndex();
    return itemsModel_->selectionModel()->currentIndex();
}

// Decided from the file name alone, without opening the file. An invalid index counts as not raw,
// whereas onAutoClicked chooses raw when nothing is current.
bool BasicPanel::isRawIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const int type = fileTypeForPath(index.data(MediaItemsModel::FileNameRole).toString());
    return type == 1 || type == 2 || type == 7;
}

// A missing model, an invalid item or one that is not an image gives a default-constructed vector;
// the cast passes null through, so no separate test is needed.
StatefulDoubleVector2 BasicPanel::asShotWhitePoint(const QModelIndex& index) const
{
    const auto image = itemsModel_ ? std::dynamic_pointer_cast<ImageMediaItem>(itemsModel_->mediaItem(index))
                                   : std::shared_ptr<ImageMediaItem>();
    return image ? image->whitePoint() : StatefulDoubleVector2();
}

// Changes visibility only: hidden sliders stay registered and keep their keys. Version 2, for
// example, shows DPhb, DPsb, CFbw and CFbb, while version 4 shows the four 20xx sliders with
// dynamic contrast and haze. A new generation-specific slider must be added here, or it shows for
// every image.
void BasicPanel::showEngineVersion(int version)
{
    if (version == processEngineVersion_)
        return;
    processEngineVersion_ = version;
    highlightsSlider1_->setVisible(version == 1);
    shadowsSlider1_->setVisible(version == 1);
    highlightsSlider2_->setVisible(version == 2);
    shadowsSlider2_->setVisible(version == 2);
    for (SliderControl* slider : { highlightsSlider3_, shadowsSlider3_, whitesSlider3_, blacksSlider3_,
                                   dynamicContrastSlider_, hazeSlider_ })
        slider->setVisible(version > 2);
    whitesSlider_->setVisible(version < 3);
    blacksSlider_->setVisible(version < 3);
}

// Reads the version from the current item's parameters instead of the signalled value, as two
// different keys lead here. Without a current item the newest layout, 4, is shown.
void BasicPanel::onProcessEngineVersionSignalled()
{
    int version = 4;
    const QModelIndex current = currentIndex();
    if (current.isValid())
        version = current.data(MediaItemsModel::MediaParamsRole).value<MediaParams>().processEngineVersion(-1);
    showEngineVersion(version);
}

// With nothing current the panel returns to the relative white balance sliders. The engine
// generation is not touched here; that follows from engineVersionSignaller_.
void BasicPanel::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (!current.isValid())
        setKelvinMode(false);
    else
        updateKelvinControls(current);
    updateCameraProfileDisplay();
}

void BasicPanel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // An empty role list means in Qt that anything may have changed, so it must pass. Otherwise
    // only the two reference pair roles matter, which spares a refresh on every other change.
    if (!roles.isEmpty() && !roles.contains(MediaItemsModel::ReferencePairKindRole)
        && !roles.contains(MediaItemsModel::ReferencePairRole))
        return;
    const QModelIndex current = currentIndex();
    // Row numbers can be compared only under the same parent, so this test has to come before the
    // range check.
    if (!current.isValid() || current.parent() != topLeft.parent())
        return;
    // Both ends are included: with rows 3 to 7 changed, a current row of 7 is refreshed and one of
    // 8 is not.
    if (topLeft.row() <= current.row() && current.row() <= bottomRight.row())
        updateKelvinControls(current);
}

// Has to act before the reset, while the current index is still valid. A selection model drops its
// current index on a reset without emitting currentChanged, so onCurrentChanged would not switch
// kelvin mode off.
void BasicPanel::onModelAboutToBeReset()
{
    if (currentIndex().isValid())
        setKelvinMode(false);
}

// The preset manager holds one responder, and this panel takes that place only while it is
// expanded.
void BasicPanel::onExpandedChanged(bool expanded)
{
    if (dcpPresetManager_)
        dcpPresetManager_->setResponder(expanded ? this : nullptr);
}

// Any value other than colour switches to colour, so the toggle also gives a definite result when
// the control holds neither of its two values.
void BasicPanel::toggleFilterMode()
{
    const int colour = fourCharCode("e4cf");
    filterModeControl_->selectValue(filterModeControl_->currentValue() == colour ? fourCharCode("e4bw") : colour);
}

void BasicPanel::buildAutoBlock()
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("autoWidget"));
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(0);
    autoButton_ = new QToolButton(block);
    autoButton_->setObjectName(QStringLiteral("autoButton"));
    autoButton_->setText(tr("Auto"));
    // The button triggers the manager's action and does no work of its own, so a disabled action
    // also makes the click do nothing. The tool tip is copied once and does not follow later
    // changes.
    if (QAction* enhance = autoManager_ ? autoManager_->autoEnhanceAction() : nullptr) {
        autoButton_->setToolTip(enhance->toolTip());
        connect(autoButton_, &QToolButton::clicked, enhance, &QAction::trigger);
    } else {
        autoButton_->setEnabled(false);
    }
    autoSettingsButton_ = new QToolButton(block);
    autoSettingsButton_->setObjectName(QStringLiteral("autoSettingsButton"));
    autoSettingsButton_->setToolTip(tr("Auto options"));
    autoSettingsButton_->setFixedSize(20, 20);
    autoSettingsButton_->setFocusPolicy(Qt::NoFocus);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/manage_preset.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active, QIcon::Off);
    autoSettingsButton_->setIcon(icon);
    autoSettingsButton_->setIconSize(QSize(16, 16));
    // No menu is attached, so clicked still arrives in this mode; with a menu set, Qt would open
    // it instead and onAutoClicked would not be called.
    autoSettingsButton_->setPopupMode(QToolButton::InstantPopup);
    autoSettingsButton_->setAutoRaise(true);
    autoSettingsButton_->setProperty("MenuIndicator", false);
    connect(autoSettingsButton_, &QToolButton::clicked, this, &BasicPanel::onAutoClicked);
    auto* busy = new BusyWidget(block);
    busy->setInitialDelay(0);
    busy->setIconHeight(22);
    // The header row keeps its height.
    busy->setFixedSize(22, 22);
    // The widget is the connection's context, so the lambda goes when the widget does. The signal
    // carries a count, and start or stop is called only when it passes between zero and more: for
    // 1, 2, 1, 0 the animation starts once and stops once.
    if (autoManager_)
        connect(autoManager_, &AutoManager::inProgressChanged, busy, [busy](int inProgress) {
            if ((inProgress > 0) != busy->isActive()) {
                if (inProgress > 0)
                    busy->start();
                else
                    busy->stop();
            }
        });
    layout->addWidget(autoButton_);
    layout->addWidget(autoSettingsButton_);
    layout->addWidget(busy);
    layout->addStretch();
    // The block was made without a parent; inserting it into the header's layout gives it one.
    // Index 2 puts it after the first two items of the header.
    if (auto* header = qobject_cast<QBoxLayout*>(rollUp_->headerWidget()->layout()))
        header->insertWidget(2, block);
}

void BasicPanel::onAutoClicked()
{
    if (autoPopoverOpen_)
        return;
    // Set before the popover opens, because its nested event loop can deliver further clicks. The
    // flag stays set for autoPopoverGuardMs_ after closing, so the click that dismisses the
    // popover does not open it again.
    autoPopoverOpen_ = true;
    const QModelIndex current = currentIndex();
    // With no current image the white balance options stay available, as they are for a raw one.
    const bool raw = current.isValid() ? isRawIndex(current) : true;
    if (autoPopoverRunner_) {
        autoPopoverRunner_(this, raw);
    } else if (autoManager_) {
        // On the heap: the panel may go while the popover's loop runs.
        QPointer<AutoPopover> popover = new AutoPopover(autoManager_, raw, this);
        // The popover is anchored to the Auto button, in screen coordinates, and not to the
        // settings button that was clicked.
        const QRect anchor(autoButton_->mapToGlobal(QPoint(0, 0)), autoButton_->size());
        popover->exec(anchor, 0, 0);
        delete popover.data();
    }
    QTimer::singleShot(autoPopoverGuardMs_, this, [this] { autoPopoverOpen_ = false; });
}

// Scales the listed sliders symmetrically around zero: 50 gives exposure -2.5 to 2.5 and the
// others -50 to 50. Sliders not listed, such as those for kelvin, saturation and the later
// generations, keep the range they were built with.
void BasicPanel::setSliderRange(int range)
{
    const float exposure = float(range) / 20.0f;
    // Without keeping the value each slider shows and reports its default.
    exposureSlider_->setRange(false, 2, -exposure, exposure);
    for (SliderControl* slider : { temperatureSlider_, tintSlider_, contrastSlider_, highlightsSlider1_,
                                   shadowsSlider1_, claritySlider_, vibranceSlider_ })
        slider->setRange(false, 2, -range, range);
}
