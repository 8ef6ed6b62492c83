// The basic panel's white balance: relative sliders, or kelvin and tint for
// raw images with presets previewed by hovering; the eyedropper.
#include "BasicPanel.h"

#include "BFRollUpControl.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "HorizontalDivider.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "KelvinWhiteBalance.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaParamsHistory.h"
#include "ParameterControlSignaller.h"
#include "ParameterRegistry.h"
#include "PixelPickHandler.h"
#include "ShotWhitePoints.h"
#include "SliderControl.h"
#include "TempTintUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Keys of the relative values, both in an item's MediaParams and in the signals sent here. Kelvin
// figures are turned into relative ones before they are stored under these keys.
constexpr int kTemperature = fourCharCode("CFte");
constexpr int kTint = fourCharCode("CFti");

double doubleOr0(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

// One menu entry. The name is the untranslated source text, passed through tr() when the menu is
// built; the two numbers become properties of the action, where the menu handlers read them back.
struct Preset
{
    const char* name;
    int temperature;
    int tint;
};

// Kelvin and tint; 0, 0 is as shot and -1, -1 the image's own values.
const Preset kPresets[] = {
    { QT_TRANSLATE_NOOP("BasicPanel", "As Shot"), 0, 0 },     { QT_TRANSLATE_NOOP("BasicPanel", "Daylight"), 5500, 10 },
    { QT_TRANSLATE_NOOP("BasicPanel", "Cloudy"), 6500, 10 },  { QT_TRANSLATE_NOOP("BasicPanel", "Shade"), 7500, 10 },
    { QT_TRANSLATE_NOOP("BasicPanel", "Tungsten"), 2850, 0 }, { QT_TRANSLATE_NOOP("BasicPanel", "Fluorescent"), 3800, 21 },
    { QT_TRANSLATE_NOOP("BasicPanel", "Flash"), 5500, 0 },    { QT_TRANSLATE_NOOP("BasicPanel", "Custom"), -1, -1 },
};

} // namespace

// Builds both sets of sliders and both buttons at once and leaves the panel in its relative
// layout; setKelvinMode later swaps what is visible. rollUp_ and wbPresetMenu_ must exist before
// this runs.
void BasicPanel::buildWhiteBalance(int labelWidth)
{
    auto* block = new QWidget(rollUp_);
    wbGrid_ = new QGridLayout(block);
    // Eyedropper samples come faster than renders: apply the newest every 400 ms.
    wbDelayTimer_ = new QTimer(this);
    // Single shot, because queueWhiteBalance starts the timer again when a new sample comes while
    // it is idle.
    wbDelayTimer_->setSingleShot(true);
    wbDelayTimer_->setInterval(400);
    connect(wbDelayTimer_, &QTimer::timeout, this, &BasicPanel::onWhiteBalanceDelayTimerFired);
    wbGrid_->setContentsMargins(0, 0, 0, 0);
    wbGrid_->setHorizontalSpacing(0);
    wbGrid_->setVerticalSpacing(2);

    wbPresetGroup_ = new QActionGroup(this);
    // Exclusive, so that checking one action clears the one before. onWBPresetMenuAboutToShow
    // checks Custom first and then a better match, and depends on this.
    wbPresetGroup_->setExclusive(true);
    // The table's order becomes the order of the group's actions. onWBPresetMenuAboutToShow takes
    // the first as As Shot and the last as Custom, so new presets belong between these two.
    for (const Preset& preset : kPresets) {
        QAction* action = wbPresetMenu_->addAction(tr(preset.name));
        action->setCheckable(true);
        // The handlers recognise a preset by these two properties, not by its text, which is
        // translated.
        action->setProperty("temp", preset.temperature);
        action->setProperty("tint", preset.tint);
        wbPresetGroup_->addAction(action);
        action->setChecked(preset.temperature == 0 && preset.tint == 0);
    }
    connect(wbPresetMenu_, &QMenu::aboutToShow, this, &BasicPanel::onWBPresetMenuAboutToShow);
    connect(wbPresetMenu_, &QMenu::aboutToHide, this, &BasicPanel::onWBPresetMenuAboutToHide);
    connect(wbPresetMenu_, &QMenu::hovered, this, &BasicPanel::onWBPresetMenuActionHovered);
    connect(wbPresetMenu_, &HoverMenu::hoveringChanged, this, &BasicPanel::onWBPresetMenuHoveringChanged);
    connect(wbPresetMenu_, &QMenu::triggered, this, &BasicPanel::onWBPresetMenuActionTriggered);

    wbMenuButton_ = new QToolButton(block);
    wbMenuButton_->setObjectName(QStringLiteral("wbMenuButton"));
    wbMenuButton_->setMinimumSize(20, 20);
    wbMenuButton_->setMaximumSize(20, 20);
    QIcon menuIcon;
    menuIcon.addFile(QStringLiteral(":/res/manage_preset.png"), QSize(), QIcon::Normal, QIcon::Off);
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active, QIcon::Off);
    wbMenuButton_->setIcon(menuIcon);
    wbMenuButton_->setIconSize(QSize(16, 16));
    wbMenuButton_->setPopupMode(QToolButton::InstantPopup);
    wbMenuButton_->setAutoRaise(true);
    wbMenuButton_->setProperty("MenuIndicator", false);
    wbMenuButton_->setMenu(wbPresetMenu_);
    wbMenuButton_->setToolTip(tr("Adjust white balance to compensate for various lighting conditions"));
    // Not placed in the grid yet: setKelvinMode adds it to the grid and shows it when a raw image
    // comes.
    wbMenuButton_->hide();

    whiteBalanceButton_ = new QToolButton(block);
    whiteBalanceButton_->setObjectName(QStringLiteral("whiteBalanceButton"));
    whiteBalanceButton_->setIconSize(QSize(20, 20));
    whiteBalanceButton_->setIcon(QIcon(QStringLiteral(":/res/eyedropper-white-normal.png")));
    whiteBalanceButton_->setToolTip(
        tr("Select a point in the preview window that will become the neutral color for white balance"));
    connect(whiteBalanceButton_, &QToolButton::clicked, this, &BasicPanel::beginWhiteBalancePicker);

    const QString temperatureTip = tr("Lower shifts toward blue; higher shifts toward yellow");
    const QString tintTip = tr("Lower shifts toward green; higher shifts toward red");
    temperatureSlider_ = new DoubleSliderControl(kTemperature, tr("Temp"), temperatureTip, labelWidth, 2, -100, 100, 0.01);
    tintSlider_ = new DoubleSliderControl(kTint, tr("Tint"), tintTip, labelWidth, 2, -100, 100, 0.01);
    // The kelvin sliders get 0 where the relative ones get their parameter key, as their numbers
    // are not what is stored. onKelvinSliderChanged takes the value and has it converted.
    kelvinTemperatureSlider_ = new IntSliderControl(0, tr("Temp"), temperatureTip, 2000, 50000, 0.5, 7500, labelWidth);
    kelvinTintSlider_ = new IntSliderControl(0, tr("Tint"), tintTip, -150, 150, labelWidth);
    kelvinTemperatureSlider_->setObjectName(QStringLiteral("kelvinTempControl"));
    kelvinTintSlider_->setObjectName(QStringLiteral("kelvinTintControl"));
    temperatureSlider_->setStepSizes(0.01, 5, 15);
    tintSlider_->setStepSizes(0.01, 5, 15);
    kelvinTemperatureSlider_->setStepSizes(1, 100, 1000);
    kelvinTintSlider_->setStepSizes(1, 5, 20);
    // Both kelvin sliders share their slots, which tell them apart by this property on sender(). A
    // slider without either property would set neither part.
    for (SliderControl* slider : { temperatureSlider_, kelvinTemperatureSlider_ })
        slider->setProperty("TempSlider", true);
    for (SliderControl* slider : { tintSlider_, kelvinTintSlider_ })
        slider->setProperty("TintSlider", true);

    // Stacks a relative slider and its kelvin counterpart in one grid cell, so switching modes
    // needs no more than a change of visibility. The relative one goes through addControl, while
    // the kelvin one is wired by hand to the slots that convert its values.
    const auto column = [this](SliderControl* relative, SliderControl* kelvin) {
        auto* line = new QWidget(this);
        auto* layout = new QVBoxLayout(line);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        addControl(relative, layout, false);
        layout->addWidget(kelvin);
        kelvin->setCenteredStyleDisabled(true);
        kelvin->hide();
        connect(kelvin, &ParameterControl::ValueChanged, this, &BasicPanel::onKelvinSliderChanged);
        connect(kelvin, &SliderControl::resetRequested, this, &BasicPanel::onKelvinSliderReset);
        connect(kelvin, &SliderControl::AddUndoStep, this, &BasicPanel::onKelvinAddUndoStep);
        return line;
    };
    // Spans both slider rows; in kelvin mode the upper of these goes to the preset button.
    wbGrid_->addWidget(whiteBalanceButton_, 0, 0, 2, 1);
    wbGrid_->addWidget(column(temperatureSlider_, kelvinTemperatureSlider_), 0, 1);
    wbGrid_->addWidget(column(tintSlider_, kelvinTintSlider_), 1, 1);
    rollUp_->addWidget(block);
    rollUp_->addWidget(createHorizontalDivider(rollUp_));
}

// Swaps the sliders and rearranges the button column. It returns early when the mode is unchanged,
// so the calls made on each refresh don't rebuild the layout.
void BasicPanel::setKelvinMode(bool on)
{
    if (on == kelvinMode_)
        return;
    kelvinMode_ = on;
    temperatureSlider_->setVisible(!on);
    tintSlider_->setVisible(!on);
    kelvinTemperatureSlider_->setVisible(on);
    kelvinTintSlider_->setVisible(on);
    // Taken out in both directions, because its place differs: rows 0 and 1 in relative mode, row
    // 1 alone in kelvin mode.
    wbGrid_->removeWidget(whiteBalanceButton_);
    if (on) {
        wbGrid_->addWidget(wbMenuButton_, 0, 0);
        wbMenuButton_->show();
        wbGrid_->addWidget(whiteBalanceButton_, 1, 0);
    } else {
        wbGrid_->removeWidget(wbMenuButton_);
        wbMenuButton_->hide();
        wbGrid_->addWidget(whiteBalanceButton_, 0, 0, 2, 1);
    }
}

// Brings the panel in line with an item: first the mode, then the values. The order matters, since
// showKelvinValues does nothing until kelvin mode is on.
void BasicPanel::updateKelvinControls(const QModelIndex& index)
{
    // While this is set, the kelvin slots ignore slider signals, so showing an item isn't taken
    // for an edit by the user. It is a plain flag and doesn't nest: showItemKelvinValues sets and
    // clears it again by itself.
    updatingFromItem_ = true;
    const bool raw = isRawIndex(index);
    setKelvinMode(raw);
    updatingFromItem_ = false;
    if (!raw)
        return;
    const auto image = itemsModel_ ? std::dynamic_pointer_cast<ImageMediaItem>(itemsModel_->mediaItem(index))
                                   : std::shared_ptr<ImageMediaItem>();
    if (image && image->whitePointWaitsForProfiles()) {
        // Unknown until found: the controls stay disabled meanwhile.
        showItemKelvinValues(index, StatefulDoubleVector2());
        findAsShotWhitePoint(index);
        return;
    }
    showItemKelvinValues(index, asShotWhitePoint(index));
}

// Combines the given as-shot white with the relative edit stored at the index. An empty white
// disables the controls by way of showKelvinValues.
void BasicPanel::showItemKelvinValues(const QModelIndex& index, const StatefulDoubleVector2& white)
{
    updatingFromItem_ = true;
    const MediaParams params = index.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
    showKelvinValues(white, doubleOr0(params.value(kTemperature)), doubleOr0(params.value(kTint)));
    updatingFromItem_ = false;
}

// Asks for the as-shot white and shows it when the answer comes. By then the selection, the
// profile or the item itself may have changed, so the callback remembers what it asked for and
// compares before it touches the panel.
void BasicPanel::findAsShotWhitePoint(const QModelIndex& index)
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(itemsModel_->mediaItem(index));
    if (!image)
        return;
    // Held weakly, so the callback doesn't keep an image alive that has been closed meanwhile.
    const std::weak_ptr<ImageMediaItem> item = image;
    const QString chosen = image->chosenCameraProfile();
    ShotWhitePoints::find({ image }, ShotWhitePoints::Kind::Shot, this,
                          [this, item, chosen](const ShotWhitePoints::Whites& whites) {
                              const QModelIndex current = currentIndex();
                              const auto image = item.lock();
                              // Another image, or another profile, came meanwhile: its own refresh shows it.
                              if (!image || !isRawIndex(current) || itemsModel_->mediaItem(current) != image
                                  || image->chosenCameraProfile() != chosen)
                                  return;
                              // Known now: the item answers at once, and from its edit as it is now.
                              if (!image->whitePointWaitsForProfiles()) {
                                  // This doesn't start another search: the item no longer waits,
                                  // so updateKelvinControls takes its direct branch.
                                  updateKelvinControls(current);
                                  return;
                              }
                              // The item still reports that it waits, so going through
                              // updateKelvinControls would only start the same search again. The
                              // white that was found is shown directly instead.
                              showItemKelvinValues(current, whites.front());
                          });
}

// Kelvin values aren't stored; they are worked out from the as-shot white and the relative edit.
// With an edit of 0 and 0 the sliders stand at the as-shot values.
void BasicPanel::showKelvinValues(const StatefulDoubleVector2& white, double temperature, double tint)
{
    if (!kelvinMode_)
        return;
    WhiteBalance asShot;
    const bool usable = KelvinWhiteBalance::asShot(white, asShot);
    // Without a white point there is no kelvin value, nor a preset to choose.
    kelvinTemperatureSlider_->setEnabled(usable);
    // Set on both outcomes, so controls disabled for one image come back with the next that has a
    // white point.
    kelvinTintSlider_->setEnabled(usable);
    wbMenuButton_->setEnabled(usable);
    if (!usable)
        return;
    const WhiteBalance shown = KelvinWhiteBalance::applyRelative(asShot, temperature, tint);
    // Kept unrounded beside the rounded slider positions. When one slider moves, the other half of
    // the pair comes from here, so rounding for display doesn't creep into the conversion.
    kelvinTemperature_ = shown.temperature;
    kelvinTint_ = shown.tint;
    kelvinTemperatureSlider_->setValueQuietly(KelvinWhiteBalance::rounded(kelvinTemperature_));
    kelvinTintSlider_->setValueQuietly(KelvinWhiteBalance::rounded(kelvinTint_));
}

// Turns a slider move into a kelvin request. The slot depends on sender(), so it has to be reached
// through a signal; a plain call ends at the null check.
void BasicPanel::onKelvinSliderChanged(int, QVariant value)
{
    auto* slider = qobject_cast<IntSliderControl*>(sender());
    if (updatingFromItem_ || !slider)
        return;
    const bool isTemperature = slider->property("TempSlider").toBool();
    const bool isTint = slider->property("TintSlider").toBool();
    // The moved slider supplies its new number and the other keeps its last value. With 5500 and
    // 10 shown, moving tint to 12 requests 5500 and 12 but marks tint alone as set.
    const double temperature = isTemperature ? value.toInt() : kelvinTemperature_;
    const double tint = isTint ? value.toInt() : kelvinTint_;
    // What the sliders show now; the undo step that follows is worded from it.
    kelvinTemperature_ = temperature;
    kelvinTint_ = tint;
    applyKelvinWhiteBalance(isTemperature, isTint, temperature, tint);
}

// Requests absolute kelvin and tint. Both numbers are needed even if one part is set, because the
// conversion to relative values works on the pair.
void BasicPanel::applyKelvinWhiteBalance(bool setTemperature, bool setTint, double temperature, double tint)
{
    KelvinChange change;
    change.setTemperature = setTemperature;
    change.setTint = setTint;
    change.temperature = temperature;
    change.tint = tint;
    changeKelvin(std::move(change));
}

// Starts a change, or merges it into the one that waits for white points. One search serves a
// whole slider drag, and the targets are those selected when it began, not those selected when it
// ends.
void BasicPanel::changeKelvin(KelvinChange change)
{
    // A NaN or infinite value stops here, before it can reach the edits of the selected images.
    if (!currentIndex().isValid() || !std::isfinite(change.temperature) || !std::isfinite(change.tint))
        return;
    if (kelvinChange_) {
        KelvinChange& waiting = *kelvinChange_;
        // The newest values win; a part set before stays set.
        if (waiting.relative == change.relative) {
            change.setTemperature = change.setTemperature || waiting.setTemperature;
            change.setTint = change.setTint || waiting.setTint;
        }
        // Steps attached to the waiting change, such as its undo step, move to the merged one and
        // would be lost without this.
        change.after = std::move(waiting.after);
        waiting = std::move(change);
        return;
    }
    // Stored before the search starts, because the callback takes an empty kelvinChange_ as a
    // dropped change and returns.
    kelvinChange_ = std::make_unique<KelvinChange>(std::move(change));
    // The current first: the others without a white of their own take its values.
    QList<QPersistentModelIndex> targets{ currentIndex() };
    ShotWhitePoints::Images images{ std::dynamic_pointer_cast<ImageMediaItem>(itemsModel_->mediaItem(currentIndex())) };
    for (const QModelIndex& index : itemsModel_->selectionModel()->selectedIndexes()) {
        targets << index;
        // An image that isn't raw still gets a null entry, so images, targets and the returned
        // whites share one numbering.
        images.push_back(isRawIndex(index) ? std::dynamic_pointer_cast<ImageMediaItem>(itemsModel_->mediaItem(index))
                                           : ImageMediaItemPtr());
    }
    ShotWhitePoints::find(images, ShotWhitePoints::Kind::Shot, this,
                          [this, targets](const ShotWhitePoints::Whites& whites) {
                              // Dropped meanwhile: a preview that ended.
                              if (!kelvinChange_)
                                  return;
                              // Moved out first, which leaves kelvinChange_ empty. A step in after
                              // that calls afterKelvinChange then runs at once, and one that
                              // requests a change starts a new search.
                              const std::unique_ptr<KelvinChange> change = std::move(kelvinChange_);
                              applyKelvinChange(*change, targets, whites);
                              if (change->after)
                                  change->after();
                          });
}

// Writes the change into the selected items. Raw images all aim at the same kelvin and tint, each
// with relative values from its own white; other images take over the current image's relative
// values. whites[i] belongs to targets[i].
void BasicPanel::applyKelvinChange(const KelvinChange& change, const QList<QPersistentModelIndex>& targets,
                                   const std::vector<StatefulDoubleVector2>& whites)
{
    WhiteBalance currentAsShot;
    const bool currentKnown = KelvinWhiteBalance::asShot(whites.front(), currentAsShot);
    WhiteBalance target{ change.temperature, change.tint };
    if (change.relative) {
        if (!currentKnown)
            return;
        // A relative request, as from the eyedropper, holds for the current image. It is turned
        // into kelvin first, so the other raw images reach the same white rather than the same
        // offset.
        target = KelvinWhiteBalance::applyRelative(currentAsShot, change.temperature, change.tint);
    }
    double currentTemperature = 0.0;
    double currentTint = 0.0;
    // findRelative goes the opposite way to applyRelative: it looks for the relative pair that
    // leads from the as-shot white to the target. It can fail, and then images that aren't raw
    // have nothing to copy.
    const bool currentUsable =
        currentKnown && KelvinWhiteBalance::findRelative(currentAsShot, target, currentTemperature, currentTint);
    // Entry 0 is the current image, put there for its white. The items to write are the selected
    // ones, from entry 1 on.
    for (int i = 1; i < targets.size(); ++i) {
        const QModelIndex index = targets.at(i);
        if (!index.isValid())
            continue;
        double itemTemperature = currentTemperature;
        double itemTint = currentTint;
        bool usable = currentUsable;
        if (isRawIndex(index)) {
            // Each raw image from its own as-shot white point.
            WhiteBalance asShot;
            usable = KelvinWhiteBalance::asShot(whites.at(size_t(i)), asShot)
                && KelvinWhiteBalance::findRelative(asShot, target, itemTemperature, itemTint);
        }
        if (!usable) {
            LogToConsole(QStringLiteral("[Warning] - BasicPanel: \"%1\" has no usable as-shot white point; its "
                                        "white balance is left as it is")
                             .arg(index.data(MediaItemsModel::FileNameRole).toString()));
            continue;
        }
        // The whole set is read, changed in one or two keys and written back, so the item's other
        // settings stay as they are.
        MediaParams params = index.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
        if (change.setTemperature)
            params.setValue(kTemperature, QVariant(itemTemperature));
        if (change.setTint)
            params.setValue(kTint, QVariant(itemTint));
        itemsModel_->setData(index, QVariant::fromValue(params), MediaItemsModel::MediaParamsRole);
    }
}

// Runs a step once the waiting change has been applied, or at once if none waits. Steps are
// chained in the order they came, so an undo step follows the values it describes.
void BasicPanel::afterKelvinChange(std::function<void()> step)
{
    if (!kelvinChange_) {
        step();
        return;
    }
    std::function<void()> before = std::move(kelvinChange_->after);
    kelvinChange_->after = [before, step] {
        if (before)
            before();
        step();
    };
}

// Forgets a change that still waits, together with the steps attached to it.
void BasicPanel::dropKelvinChange()
{
    if (!kelvinChange_)
        return;
    kelvinChange_.reset();
    LogToConsole(QStringLiteral("[Info] - BasicPanel: a white balance preview ended before the as-shot white "
                                "points it needed came; it was not applied"));
}

// Resets one half to the as-shot setting. That is relative 0 for any image, so no white point is
// needed and the value is signalled without a search.
void BasicPanel::onKelvinSliderReset()
{
    auto* slider = qobject_cast<IntSliderControl*>(sender());
    if (!slider)
        return;
    if (slider->property("TempSlider").toBool())
        tempTintSignaller_->signalValue(kTemperature, QVariant(0.0));
    else if (slider->property("TintSlider").toBool())
        tempTintSignaller_->signalValue(kTint, QVariant(0.0));
}

void BasicPanel::onKelvinAddUndoStep()
{
    auto* slider = qobject_cast<IntSliderControl*>(sender());
    if (updatingFromItem_ || !slider || !currentIndex().isValid())
        return;
    const bool isTemperature = slider->property("TempSlider").toBool();
    // Read now rather than inside the step, as the shown value may have moved on before the whites
    // come.
    const int now = KelvinWhiteBalance::rounded(isTemperature ? kelvinTemperature_ : kelvinTint_);
    // After the change it names when that waits for whites.
    afterKelvinChange([this, isTemperature, now] { addKelvinUndoStep(isTemperature, now); });
}

// Words the undo step as name, difference and new value. The old value isn't at hand in kelvin, so
// it is worked out from the history's edit and the as-shot white.
void BasicPanel::addKelvinUndoStep(bool isTemperature, int now)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(itemsModel_->mediaItem(current));
    // The edit of the history's current step: the state before this change.
    const MediaParams previous = image ? image->history().entryParams() : MediaParams();
    ShotWhitePoints::find({ image }, ShotWhitePoints::Kind::Shot, this,
                          [this, previous, isTemperature, now](const ShotWhitePoints::Whites& whites) {
                              WhiteBalance asShot;
                              if (!KelvinWhiteBalance::asShot(whites.front(), asShot))
                                  return;
                              const WhiteBalance before = KelvinWhiteBalance::applyRelative(
                                  asShot, doubleOr0(previous.value(kTemperature)), doubleOr0(previous.value(kTint)));
                              const int old = KelvinWhiteBalance::rounded(isTemperature ? before.temperature
                                                                                        : before.tint);
                              // From 5500 to 6200 the text is "Temperature;+700;6200", and from
                              // 5500 to 5000 it is "Temperature;-500;5000". A negative number
                              // brings its own sign, so only the plus is added.
                              const int change = now - old;
                              const QString changeText =
                                  change > 0 ? QStringLiteral("+%1").arg(change) : QString::number(change);
                              tempTintSignaller_->emitAddUndoStep(
                                  QStringLiteral("%1;%2;%3")
                                      .arg(isTemperature ? QStringLiteral("Temperature") : QStringLiteral("Tint"),
                                           changeText, QString::number(now)));
                          });
}

// Checks the preset that fits the image. With an edit other than 0 and 0, shown values of 5500 and
// 10 give Daylight, 5500 and 0 give Flash, and 5600 and 10 match nothing, so Custom stays checked.
void BasicPanel::onWBPresetMenuAboutToShow()
{
    const QModelIndex current = currentIndex();
    if (!kelvinMode_ || !current.isValid())
        return;
    const QList<QAction*> actions = wbPresetGroup_->actions();
    actions.last()->setChecked(true);
    const MediaParams params = current.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
    // Tested on the stored relative values, so an unedited image shot at exactly 5500 and 10
    // counts as As Shot, not Daylight.
    if (doubleOr0(params.value(kTemperature)) == 0.0 && doubleOr0(params.value(kTint)) == 0.0) {
        actions.first()->setChecked(true);
    } else {
        const int temperature = KelvinWhiteBalance::rounded(kelvinTemperature_);
        const int tint = KelvinWhiteBalance::rounded(kelvinTint_);
        for (QAction* action : actions) {
            if (action->property("temp").toInt() == temperature && action->property("tint").toInt() == tint) {
                action->setChecked(true);
                break;
            }
        }
    }
    // Cleared for this showing of the menu, so an earlier choice can't be taken for a new one when
    // hovering ends.
    triggeredWbPreset_ = nullptr;
}

// Hovering calls this again for each action, and previewing_ keeps it to one begin for each end or
// accept.
void BasicPanel::beginPreviewOnce()
{
    if (previewing_)
        return;
    if (EditWindowServices* services = window()) {
        services->beginParameterPreview();
        previewing_ = true;
    }
}

void BasicPanel::endPreview()
{
    // Comes before the preview ends; otherwise whites that arrive later would write a preset that
    // is merely hovered.
    dropKelvinChange();
    if (EditWindowServices* services = window(); services && previewing_)
        services->endParameterPreview();
    previewing_ = false;
}

// Closes the preview by accepting it. Unlike endPreview it doesn't drop a waiting change; its
// caller runs it once that change has been applied.
void BasicPanel::acceptPreview()
{
    if (EditWindowServices* services = window(); services && previewing_)
        services->acceptParameterPreview();
    previewing_ = false;
}

// Previews the hovered preset. As Shot signals zeros directly, Custom ends the preview, and the
// others go through the kelvin conversion. After Custom, the next preset hovered begins a new
// preview.
void BasicPanel::onWBPresetMenuActionHovered(QAction* action)
{
    if (!action)
        return;
    beginPreviewOnce();
    const int temperature = action->property("temp").toInt();
    const int tint = action->property("tint").toInt();
    if (temperature == 0 && tint == 0) {
        // A preset hovered just before may still wait for whites and would otherwise land on top
        // of the zeros.
        dropKelvinChange();
        tempTintSignaller_->signalValues({ { kTemperature, QVariant(0.0) }, { kTint, QVariant(0.0) } });
    }
    else if (temperature == -1 && tint == -1)
        endPreview();
    else
        applyKelvinWhiteBalance(true, true, temperature, tint);
}

// Just remembers the choice. onWBPresetMenuHoveringChanged acts on it when hovering ends, so this
// signal has to come first.
void BasicPanel::onWBPresetMenuActionTriggered(QAction* action)
{
    triggeredWbPreset_ = action;
}

// Settles the preview when hovering ends: without a choice, or with Custom, it is ended; with a
// real preset it becomes an undo step.
void BasicPanel::onWBPresetMenuHoveringChanged(bool hovering)
{
    if (hovering) {
        beginPreviewOnce();
        return;
    }
    QAction* triggered = triggeredWbPreset_;
    triggeredWbPreset_ = nullptr;
    if (!triggered || (triggered->property("temp").toInt() == -1 && triggered->property("tint").toInt() == -1)) {
        endPreview();
        return;
    }
    const QString step = QStringLiteral("White Balance %1").arg(triggered->text());
    // Both calls wait for the change, because accepting earlier would close the preview before the
    // preset's values are written. The text is captured instead of the action, so the step doesn't
    // depend on the menu.
    afterKelvinChange([this, step] {
        tempTintSignaller_->emitAddUndoStep(step);
        acceptPreview();
    });
}

// Starts the eyedropper, or cancels it if it is already picking. It also runs again from
// onWhiteBalancePickerFinished after a clipped pick, with a different message.
void BasicPanel::beginWhiteBalancePicker()
{
    EditWindowServices* services = this->window();
    PixelPickHandler* handler = services ? services->pixelPickHandler() : nullptr;
    if (!handler) {
        LogToConsole(QStringLiteral("[Warning] - BasicPanel: the white-balance eyedropper has no preview to pick "
                                    "from"));
        return;
    }
    // A second click cancels.
    if (handler->isPicking()) {
        handler->cancelPicking();
        return;
    }
    if (!currentIndex().isValid())
        return;
    pickerClipped_ = false;
    // Taken before picking starts: these are the values asked for again when a pick is cancelled
    // or can't be used.
    pickerStartTemperature_ = temperatureSlider_->sliderValue();
    pickerStartTint_ = tintSlider_->sliderValue();
    // Unique, so a handler that is still connected doesn't deliver the signal twice.
    connect(handler, &PixelPickHandler::finished, this, &BasicPanel::onWhiteBalancePickerFinished,
            Qt::UniqueConnection);
    connect(handler, &PixelPickHandler::selectionChanged, this, &BasicPanel::onWhiteBalancePickerSelectionChanged,
            Qt::UniqueConnection);
    handler->startPicking(PixelPickHandler::Eyedropper);
    if (pickerRetry_) {
        pickerRetry_ = false;
        services->showUIActionNotification(tr("The selected area is blown out.\nSelect a darker neutral area."), 5000);
    } else {
        services->showUIActionNotification(tr("Pick a target neutral"), 2000);
    }
}

// Turns the sampled area into relative values for the queue. pickerClipped_ is set just for an
// accepted sample that gave no result, so a cancelled pick doesn't lead to a retry.
void BasicPanel::onWhiteBalancePickerSelectionChanged(bool accepting)
{
    EditWindowServices* services = this->window();
    PixelPickHandler* handler = services ? services->pixelPickHandler() : nullptr;
    if (!accepting || !handler) {
        queueWhiteBalance(pickerStartTemperature_, pickerStartTint_);
        pickerClipped_ = false;
        return;
    }
    const BFImageBuffer* picked = handler->pickedBuffer();
    float temperature = 0, tint = 0;
    if (picked && TempTintUtils::pickWhiteBalance(*picked, handler->colorRender(), temperature, tint)) {
        queueWhiteBalance(temperature, tint);
        pickerClipped_ = false;
        return;
    }
    // Too bright (or nothing picked): the start values stay until the pick ends.
    queueWhiteBalance(pickerStartTemperature_, pickerStartTint_);
    pickerClipped_ = true;
}

// Treats the end as one last selection, then applies what is queued without waiting for the timer,
// so the undo step comes after the final values.
void BasicPanel::onWhiteBalancePickerFinished(bool accepted)
{
    onWhiteBalancePickerSelectionChanged(accepted);
    EditWindowServices* services = this->window();
    if (PixelPickHandler* handler = services ? services->pixelPickHandler() : nullptr)
        disconnect(handler, nullptr, this, nullptr);
    wbDelayTimer_->stop();
    onWhiteBalanceDelayTimerFired();
    if (pickerClipped_) {
        pickerClipped_ = false;
        pickerRetry_ = true;
        // Deferred to the event loop, so the handler can finish its signal before it is asked to
        // pick again. The return below skips the undo step for the clipped pick.
        QTimer::singleShot(0, this, &BasicPanel::beginWhiteBalancePicker);
        return;
    }
    if (accepted)
        afterKelvinChange([this] { tempTintSignaller_->emitAddUndoStep(QStringLiteral("White Balance Changed")); });
}

// Queues the values that differ from the relative sliders, replacing those queued before.
void BasicPanel::queueWhiteBalance(double temperature, double tint)
{
    // NaN never equals a slider value, so it counts as a change.
    QList<QPair<int, QVariant>> changes;
    if (!(temperature == temperatureSlider_->sliderValue()))
        changes.append({kTemperature, temperature});
    if (!(tint == tintSlider_->sliderValue()))
        changes.append({kTint, tint});
    if (changes.isEmpty())
        return;
    pendingWhiteBalance_ = changes;
    // A running timer isn't restarted, or steady dragging would put off the result until a pause.
    // With samples at 0, 150 and 300 ms, the one from 300 is applied at 400.
    if (!wbDelayTimer_->isActive())
        wbDelayTimer_->start();
}

void BasicPanel::onWhiteBalanceDelayTimerFired()
{
    if (pendingWhiteBalance_.isEmpty())
        return;
    const QList<QPair<int, QVariant>> pending = pendingWhiteBalance_;
    // Emptied before anything is applied, so values queued as a result aren't wiped and a repeated
    // call finds nothing to do.
    pendingWhiteBalance_.clear();
    // In kelvin mode the pick goes through changeKelvin, so selected raw images are converted from
    // their own whites. In relative mode all get the same numbers.
    if (kelvinMode_) {
        KelvinChange change;
        change.relative = true;
        // The pair starts from the hidden relative sliders. If tint alone is pending, temperature
        // comes from its slider to complete the pair but isn't marked as set.
        change.temperature = temperatureSlider_->sliderValue();
        change.tint = tintSlider_->sliderValue();
        for (const auto& pick : pending) {
            if (pick.first == kTemperature) {
                change.temperature = pick.second.toDouble();
                change.setTemperature = true;
            } else {
                change.tint = pick.second.toDouble();
                change.setTint = true;
            }
        }
        changeKelvin(std::move(change));
        return;
    }
    for (const auto& change : pending) {
        SliderControl* slider = change.first == kTemperature ? temperatureSlider_ : tintSlider_;
        slider->SetValueWithKey(change.first, change.second);
    }
    // Sent in one call, so temperature and tint from the same pick arrive together.
    tempTintSignaller_->signalValues(pending);
}
