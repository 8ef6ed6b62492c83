/*
 * Lets the user pick a lens by maker, model and crop factor and set a correction mode for
 * distortion, vignetting and chromatic aberration. For the current image, refreshFromCurrentImage
 * finds the matching profile, enables the Profile modes it can serve, then has showProfile fill
 * the lens picklists and updateCorrectionPicklists show the modes. User edits travel the other way
 * and leave as ValueChanged followed by AddUndoStep. SetValueWithKey stores incoming values and
 * updates the display if the control is active; otherwise setActive catches up later.
 */
#include "LensProfileParameterControl.h"

#include "Analytics.h"
#include "EditWindowServices.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "HorizontalDivider.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LensCorrection.h"
#include "LensCorrectionPipeline.h"
#include "LensProfile.h"
#include "LensProfileManager.h"
#include "LensProfileModel.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "SourceLensCorrection.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The values index the per-section arrays, from ModeKeys and EventNames to modes_, strength_,
// manual_, profileActions_ and storedModes_, so their order must match the sections table in the
// constructor.
enum Section { Distortion = 0, Vignette = 1, Chromatic = 2 };

const char* const ModeKeys[3] = { "LCep", "LCev", "LCec" };
const char* const EventNames[3] = { "Distortion Correction %1", "Vignette Correction %1",
                                    "Chromatic Aberration Correction %1" };
// Makers with fewer models than this get a flat menu: 20 models are listed one by one, 21 are
// grouped.
const int GroupingThreshold = 21;

// Builds the key from a runtime string by reading its first four characters, so code must hold at
// least four.
int fourCC(const char* code)
{
    return fourCharCode({ code[0], code[1], code[2], code[3], 0 });
}

// "&" would make an accelerator of the next letter.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Works on its own copy, so the caller's list keeps its order. The comparison goes by character
// code: "10" sorts before "2", and "Z" before "a".
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Whether the profile corrects the section for the image, as the renders
// read it: the model its calibration gives at the image's shot, neither none
// nor the manual one.
bool hasCalibration(const LensProfile& profile, const ImageMediaItem& item, int section)
{
    SourceLensCorrection::Shot shot;
    // Without a shot there are no values to look a calibration up by, so no section counts as
    // corrected.
    if (!SourceLensCorrection::profileShot(item, profile, shot))
        return false;
    ModelParameters distortion, tca, vignetting;
    profile.modelParameters(shot.focalLength, shot.aperture, shot.distance, distortion, tca, vignetting);
    switch (section) {
    case Distortion:
        return distortion.model != LensProfileModel::None && distortion.model != LensProfileModel::DistortionManual;
    case Vignette:
        return vignetting.model != LensProfileModel::None && vignetting.model != LensProfileModel::VignettingManual;
    case Chromatic:
        return tca.model != LensProfileModel::None && tca.model != LensProfileModel::TCAManual;
    }
    return false;
}

} // namespace

// keys_ lists the lens selection and the three modes, which this control handles itself; the
// sliders carry their own keys and are registered with the window one by one. window may be null,
// in which case that registration is skipped.
LensProfileParameterControl::LensProfileParameterControl(EditWindowServices* window, LensProfileManager* manager,
                                                         QWidget* parent)
    : ParameterControl(parent),
      keys_ { fourCharCode("LCsp"), fourCharCode("LCep"), fourCharCode("LCev"), fourCharCode("LCec") },
      window_(window),
      manager_(manager)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    layout->addLayout(grid);
    const auto addRow = [&](int row, QLabel* label, QWidget* picker) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addWidget(picker, 10000);
        holder->addStretch(0);
        grid->addLayout(holder, row, 1);
    };
    maker_ = new PicklistWidget;
    maker_->setObjectName(QStringLiteral("lensMakerPicklist"));
    maker_->setFlexibleWidth(true);
    addRow(0, new QLabel(tr("Maker")), maker_);
    model_ = new Picklist;
    model_->setObjectName(QStringLiteral("lensModelPicklist"));
    model_->setFlexibleWidth(true);
    modelMenu_ = new QMenu(model_);
    model_->setMenu(modelMenu_);
    modelGroup_ = new QActionGroup(this);
    // Not exclusive, because a model with several mounts can appear in several submenus and have
    // more than one entry checked; showProfile clears the old checks itself.
    modelGroup_->setExclusive(false);
    addRow(1, new QLabel(tr("Model")), model_);
    cropFactorLabel_ = new QLabel(tr("Crop Factor"));
    cropFactor_ = new PicklistWidget;
    cropFactor_->setObjectName(QStringLiteral("lensCropFactorPicklist"));
    cropFactor_->setFlexibleWidth(true);
    addRow(2, cropFactorLabel_, cropFactor_);
    // The row stays hidden until populateCropFactors finds more than one factor to choose from.
    cropFactorLabel_->hide();
    cropFactor_->hide();
    layout->addSpacing(2);
    layout->addWidget(createHorizontalDivider(this));

    const QStringList labels { tr("Amount"), tr("Strength"), tr("Strength"), tr("Barrel"),
                               tr("Midpoint"), tr("Asymmetry"), tr("Corner"), tr("Midpoint"),
                               tr("Blue"), tr("Red"), tr("Corner Blue"), tr("Corner Red") };
    // One width for all slider labels lines the sliders up across the three sections; without a
    // window -1 is passed instead.
    const int labelWidth = window_ ? window_->sliderLabelWidth(labels) : -1;
    // A null toolTip selects cornerTip, as for the "LMcB" and "LMcR" sliders.
    struct SliderRow
    {
        const char* key;
        const char* label;
        int minimum;
        const char* toolTip;
    };
    const QString cornerTip = tr("Adjusts the effect near the corners (use this when you see more fringes in the "
                                 "periphery)");
    // One entry per Section value, in that order. The texts are just marked for translation here;
    // tr() translates them when the controls are built.
    const struct
    {
        const char* header;
        const char* picklist;
        SliderRow strength;
        QList<SliderRow> manual;
    } sections[3] = {
        { QT_TR_NOOP("Distortion Correction:"), "lensProfileCorrectionEnablePickList",
          { "LCpd", QT_TR_NOOP("Amount"), 0, QT_TR_NOOP("Bend the image edges to straighten the image content") },
          { { "LMdb", QT_TR_NOOP("Barrel"), -100,
              QT_TR_NOOP("Counteract barrel distortion by bending the image inward, or counteract pincushion "
                         "distortion by bending the image outward") },
            { "LMdp", QT_TR_NOOP("Midpoint"), -100,
              QT_TR_NOOP("Apply the correction more or less aggressively around the center of the image") },
            { "LMda", QT_TR_NOOP("Asymmetry"), -100,
              QT_TR_NOOP("Changes the shape of the distortion correction curve mostly in the image corners") } } },
        { QT_TR_NOOP("Vignette Correction:"), "profileCorrectionvignettePicklist",
          { "LCpv", QT_TR_NOOP("Strength"), 0, QT_TR_NOOP("Reduce darkening effect around the image edge") },
          { { "LMvc", QT_TR_NOOP("Corner"), 0,
              QT_TR_NOOP("Adjusts the intensity of light falloff in the corner which lessens towards the center of "
                         "the image") },
            { "LMvm", QT_TR_NOOP("Midpoint"), -100,
              QT_TR_NOOP("Adjusts the intensity of the light falloff in a region around the center of the "
                         "image") } } },
        { QT_TR_NOOP("Chromatic Aberration Correction:"), "profileCorrectionChromaticAberrationPicklist",
          { "LCvc", QT_TR_NOOP("Strength"), 0, QT_TR_NOOP("Correct color fringing caused by chromatic aberration") },
          { { "LMcb", QT_TR_NOOP("Blue"), -100,
              QT_TR_NOOP("Aligns the blue channel to the green channel (use this when you see purple or green "
                         "fringes)") },
            { "LMcr", QT_TR_NOOP("Red"), -100,
              QT_TR_NOOP("Aligns the red channel to the green channel (use this when you see cyan or red-magenta "
                         "fringes)") },
            { "LMcB", QT_TR_NOOP("Corner Blue"), -100, nullptr },
            { "LMcR", QT_TR_NOOP("Corner Red"), -100, nullptr } } },
    };
    for (int section = 0; section < 3; ++section) {
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(0);
        header->addWidget(new QLabel(tr(sections[section].header)));
        modes_[section] = new PicklistWidget;
        modes_[section]->setObjectName(QLatin1String(sections[section].picklist));
        modes_[section]->addItem(tr("Off"), int(Off));
        profileActions_[section] = modes_[section]->addItem(tr("Profile"), int(Profile));
        modes_[section]->addItem(tr("Manual"), int(Manual));
        header->addWidget(modes_[section]);
        header->addStretch();
        layout->addLayout(header);
        const auto makeSlider = [&](const SliderRow& row) {
            // The lower bound decides the range: a slider starting at 0 runs to 200, as "LCpd"
            // does, and one starting at -100 runs to 100, as "LMdb" does.
            const int maximum = row.minimum == 0 ? 200 : 100;
            auto* slider = new IntSliderControl(fourCC(row.key), tr(row.label),
                                                row.toolTip ? tr(row.toolTip) : cornerTip, row.minimum, maximum,
                                                labelWidth);
            if (window_)
                window_->registerParameterControl(slider, true);
            layout->addWidget(slider);
            return slider;
        };
        strength_[section] = makeSlider(sections[section].strength);
        for (const SliderRow& row : sections[section].manual)
            manual_[section] << makeSlider(row);
        updateSliders(section);
        // Visibility follows currentIndexChanged, so it also tracks the modes set by
        // updateCorrectionPicklists, while storing and emitting a mode hang on currentIndexEdited.
        connect(modes_[section], &PicklistWidget::currentIndexChanged, this, [this, section] { updateSliders(section); });
        connect(modes_[section], &PicklistWidget::currentIndexEdited, this, [this, section] { onModeEdited(section); });
    }
    connect(maker_, &PicklistWidget::currentIndexEdited, this, &LensProfileParameterControl::onMakerEdited);
    connect(cropFactor_, &PicklistWidget::currentIndexEdited, this, &LensProfileParameterControl::onCropFactorEdited);
    connect(modelMenu_, &QMenu::triggered, this, &LensProfileParameterControl::onModelTriggered);
}

// Takes the first model that is not null; later calls change nothing. An inactive control waits
// for setActive before it looks at the image.
void LensProfileParameterControl::setModel(MediaItemsModel* model)
{
    if (itemModel_ || !model)
        return;
    itemModel_ = model;
    if (active_)
        refreshFromCurrentImage();
}

// Values arriving while inactive are stored without touching the picklists, so becoming active
// needs a full refresh.
void LensProfileParameterControl::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active_)
        refreshFromCurrentImage();
}

// The names are untranslated, as they go into the analytics events. A value outside the four modes
// gives an empty string.
QString LensProfileParameterControl::correctionModeName(int mode)
{
    switch (mode) {
    case Auto:
        return QStringLiteral("Auto");
    case Profile:
        return QStringLiteral("Profile");
    case Off:
        return QStringLiteral("Off");
    case Manual:
        return QStringLiteral("Manual");
    }
    return QString();
}

// Null covers a missing model or selection, no current index, media that is not an image and an
// image that cannot be rendered, so callers need a single check.
std::shared_ptr<ImageMediaItem> LensProfileParameterControl::usableCurrentImage() const
{
    if (!itemModel_ || !itemModel_->selectionModel())
        return nullptr;
    const QModelIndex current = itemModel_->selectionModel()->currentIndex();
    if (!current.isValid())
        return nullptr;
    auto item = std::dynamic_pointer_cast<ImageMediaItem>(
        current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
    return item && item->isRenderable() ? item : nullptr;
}

bool LensProfileParameterControl::isWaitingForLibrary() const
{
    return readyTimer_ && readyTimer_->isActive();
}

void LensProfileParameterControl::refreshFromCurrentImage()
{
    // ready_, when set, replaces the manager's own answer. Without a manager there is nothing to
    // wait for, and the refresh goes on with no profiles.
    if (manager_ && !(ready_ ? ready_() : manager_->isInitialized())) {
        // Still loading: the profile choices wait, the manual sliders work.
        for (QAction* action : profileActions_)
            action->setEnabled(false);
        // The timer is created and connected once and restarted for later waits. It asks every 100
        // ms, stops at the first yes and refreshes if the control is still active. Until then the
        // lens and modes on display stay as they were, because this call returns before updating
        // them.
        if (!readyTimer_) {
            readyTimer_ = new QTimer(this);
            readyTimer_->setInterval(100);
            connect(readyTimer_, &QTimer::timeout, this, [this] {
                if (!(ready_ ? ready_() : manager_->isInitialized()))
                    return;
                readyTimer_->stop();
                if (active_)
                    refreshFromCurrentImage();
            });
        }
        readyTimer_->start();
        return;
    }
    // These stay empty when there is no usable image or no matching profile, and the empty strings
    // correspond to the hidden "None" entries of the picklists.
    QString maker, model, cropFactor;
    if (std::shared_ptr<ImageMediaItem> item = usableCurrentImage()) {
        const ImageMediaItemMetadata& data = item->metadata();
        LensProfileList profiles;
        double cameraCropFactor = std::numeric_limits<double>::quiet_NaN();
        if (manager_)
            LensCorrection::FindProfiles(manager_, data.cameraMake, data.cameraModel, data.lensName,
                                         selectedProfile_, profiles, cameraCropFactor);
        // Just the first profile found counts: it names the lens shown and decides which sections
        // can offer Profile.
        if (!profiles.isEmpty()) {
            const LensProfile& profile = *profiles.front();
            maker = profile.lens()->displayMaker();
            model = profile.lens()->displayModel();
            cropFactor = profile.lens()->cropFactorString;
        }
        for (int section = 0; section < 3; ++section)
            profileActions_[section]->setEnabled(!profiles.isEmpty()
                                                 && hasCalibration(*profiles.front(), *item, section));
    }
    showProfile(maker, model, cropFactor);
    // Has to come after the profile actions were enabled or disabled above, since it shows Off in
    // place of a Profile mode whose action is disabled.
    updateCorrectionPicklists();
}

// Refills a picklist when what it depends on has changed: the makers once, the models when the
// maker differs, the crop factors when the maker or model differs. shownMaker_ and shownModel_
// hold the previous lens for these comparisons, so they must be updated last. Nothing is committed
// here; that is left to the callers.
void LensProfileParameterControl::showProfile(const QString& maker, const QString& model, const QString& cropFactor)
{
    if (maker_->count() == 0)
        populateMakers();
    const int makerIndex = maker_->findData(maker);
    if (makerIndex >= 0)
        maker_->setCurrentIndex(makerIndex);
    maker_->setToolTip(maker);
    if (modelMenu_->actions().isEmpty() || maker != shownMaker_)
        populateModels(maker);
    for (QAction* action : modelGroup_->actions())
        action->setChecked(false);
    model_->checkActionsWithData(model);
    model_->updateText();
    model_->setToolTip(model);
    if (cropFactor_->count() == 0 || model != shownModel_ || maker != shownMaker_)
        populateCropFactors(maker, model);
    const int cropIndex = cropFactor_->findData(cropFactor);
    if (cropIndex >= 0)
        cropFactor_->setCurrentIndex(cropIndex);
    shownMaker_ = maker;
    shownModel_ = model;
    shownCropFactor_ = cropFactor;
}

void LensProfileParameterControl::populateMakers()
{
    // The hidden entry at index 0 carries the empty string, which represents "no lens" without
    // offering it as a choice. It also keeps count() above zero, so showProfile fills the makers
    // just once.
    maker_->addItem(tr("None"), QString())->setVisible(false);
    QStringList makers;
    if (manager_)
        manager_->makers(makers);
    for (const QString& maker : sorted(makers))
        maker_->addItem(escaped(maker), maker);
}

// The data keeps the plain model name for lookups, as the visible text has its ampersands doubled.
// Membership in modelGroup_ lets showProfile clear the check marks across submenus.
QAction* LensProfileParameterControl::addModelAction(QMenu* menu, const QString& model)
{
    QAction* action = menu->addAction(escaped(model));
    action->setCheckable(true);
    action->setData(model);
    modelGroup_->addAction(action);
    return action;
}

// Turns model names into menu entries: one without members is a model itself, one with members a
// submenu. In a long list a model goes under a matching name prefix or else under each of its
// mounts, so it can appear in several submenus. A model for which mountsOf returns false is left
// out of a long list, while a short list never asks and keeps it.
QList<LensProfileParameterControl::MenuEntry>
LensProfileParameterControl::groupModels(const QStringList& models,
                                         const std::function<bool(const QString&, QStringList&)>& mountsOf)
{
    QList<MenuEntry> entries;
    if (models.size() < GroupingThreshold) {
        for (const QString& model : sorted(models))
            entries.append({ model, {} });
        return entries;
    }
    static const QStringList prefixes { QStringLiteral("Canon DIGITAL IXUS"), QStringLiteral("Canon PowerShot") };
    QMap<QString, QStringList> groups;
    QHash<QString, int> memberships;
    QStringList ungrouped;
    for (const QString& model : models) {
        bool prefixed = false;
        for (const QString& prefix : prefixes)
            if (model.startsWith(prefix, Qt::CaseInsensitive)) {
                groups[prefix].append(model);
                // Counts the groups the model is in, so that the loop over the groups below can
                // tell when it has lost its last one.
                memberships[model] = 1;
                prefixed = true;
                break;
            }
        if (prefixed)
            continue;
        QStringList mounts;
        if (!mountsOf(model, mounts))
            continue;
        if (mounts.isEmpty()) {
            ungrouped.append(model);
            continue;
        }
        memberships[model] = mounts.size();
        for (const QString& mount : mounts)
            groups[mount].append(model);
    }
    // Dissolves groups with a single member. A model with two mounts, alone under the first but
    // one of five under the second, drops from 2 memberships to 1 and stays under the second. Were
    // it alone under both, it would reach 0 and become a top-level entry.
    for (auto it = groups.begin(); it != groups.end();) {
        if (it.value().size() >= 2) {
            ++it;
            continue;
        }
        for (const QString& member : it.value())
            if (--memberships[member] == 0)
                ungrouped.append(member);
        // erase returns the following group, so the loop goes on without using the iterator it has
        // just invalidated.
        it = groups.erase(it);
    }
    QStringList names = ungrouped + groups.keys();
    // Submenus and single models are sorted together by name rather than in two blocks.
    for (const QString& name : sorted(names)) {
        if (groups.contains(name) && !ungrouped.contains(name))
            entries.append({ name, sorted(groups.value(name)) });
        else
            entries.append({ name, {} });
    }
    return entries;
}

void LensProfileParameterControl::populateModels(const QString& maker)
{
    // The entries leave the group first: the submenus are deleted later, and until then
    // modelGroup_ would still list their actions.
    for (QAction* action : modelGroup_->actions())
        modelGroup_->removeAction(action);
    modelMenu_->clear();
    // clear() takes the submenus' entries out of the menu but leaves the QMenu children
    // themselves, which would pile up with each change of maker.
    for (QMenu* sub : modelMenu_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    addModelAction(modelMenu_, QString())->setVisible(false);
    if (!maker.isEmpty() && manager_) {
        QStringList models;
        manager_->modelsForMaker(maker, models);
        // The mounts are those of the first profile found for the model; false tells groupModels
        // that there is no profile.
        const auto mountsOf = [this](const QString& model, QStringList& mounts) {
            LensProfileList profiles;
            manager_->lensProfilesForModel(model, profiles);
            if (profiles.isEmpty())
                return false;
            mounts = profiles.front()->lens()->mounts;
            return true;
        };
        for (const MenuEntry& entry : groupModels(models, mountsOf)) {
            if (entry.members.isEmpty()) {
                addModelAction(modelMenu_, entry.text);
                continue;
            }
            QMenu* sub = modelMenu_->addMenu(escaped(entry.text));
            for (const QString& member : entry.members)
                addModelAction(sub, member);
        }
    }
    // The hidden empty entry counts as one action, so two or more means there is at least one
    // model or submenu to choose.
    model_->setEnabled(modelMenu_->actions().size() >= 2);
}

void LensProfileParameterControl::populateCropFactors(const QString& maker, const QString& model)
{
    cropFactor_->clear();
    cropFactor_->addItem(tr("None"), QString())->setVisible(false);
    QStringList factors;
    if (!model.isEmpty() && manager_)
        manager_->cropFactors(maker, model, factors);
    for (const QString& factor : sorted(factors))
        cropFactor_->addItem(escaped(factor), factor);
    // A single factor leaves nothing to choose, so the row is hidden and onModelTriggered takes
    // that factor by itself.
    multipleCropFactors_ = factors.size() > 1;
    cropFactor_->setVisible(multipleCropFactors_);
    cropFactorLabel_->setVisible(multipleCropFactors_);
}

// Shows the modes in effect without altering storedModes_, so a Profile mode displayed as Off for
// one image comes back with an image whose profile supports it.
void LensProfileParameterControl::updateCorrectionPicklists()
{
    std::shared_ptr<ImageMediaItem> item = usableCurrentImage();
    for (int section = 0; section < 3; ++section) {
        int mode = storedModes_[section];
        if (!item) {
            modes_[section]->setCurrentIndex(0);
            continue;
        }
        QVariant distortion = storedModes_[Distortion], vignette = storedModes_[Vignette],
                 chromatic = storedModes_[Chromatic];
        // Works on copies of all three stored modes, which may be replaced by defaults that depend
        // on the file type; the section then picks out its own result.
        applyLensCorrectionDefaults(fileTypeForPath(item->filePath()), distortion, vignette, chromatic);
        mode = (section == Distortion ? distortion : section == Vignette ? vignette : chromatic).toInt();
        if (mode == Profile && !profileActions_[section]->isEnabled())
            mode = Off;
        // The picklist has entries for Off, Profile and Manual. A mode without an entry, such as
        // Auto, falls back to index 0, which is Off.
        const int index = modes_[section]->findData(mode);
        modes_[section]->setCurrentIndex(index >= 0 ? index : 0);
    }
    model_->setEnabled(modelMenu_->actions().size() >= 2);
}

// Off hides both kinds of slider. Just the visibility changes here, so the sliders' values are not
// touched by a switch of mode.
void LensProfileParameterControl::updateSliders(int section)
{
    const int mode = modes_[section]->currentData().toInt();
    strength_[section]->setVisible(mode == Profile);
    for (IntSliderControl* slider : manual_[section])
        slider->setVisible(mode == Manual);
}

// Narrows the model list to the new maker. Nothing is emitted, so the lens selection stays as it
// was until a model is triggered.
void LensProfileParameterControl::onMakerEdited(int)
{
    showProfile(maker_->currentData().toString(), QString(), QString());
}

void LensProfileParameterControl::onModelTriggered(QAction* action)
{
    showProfile(maker_->currentData().toString(), action ? action->data().toString() : QString(), QString());
    if (shownModel_.isEmpty())
        return;
    if (!multipleCropFactors_) {
        // The last entry is the sole factor when there is one, and the hidden "None" with its
        // empty string when the lens has none.
        shownCropFactor_ = cropFactor_->itemData(cropFactor_->count() - 1).toString();
        commitProfileSelection();
        return;
    }
    std::shared_ptr<ImageMediaItem> item = usableCurrentImage();
    if (!item)
        return;
    double camera = std::numeric_limits<double>::quiet_NaN();
    if (manager_)
        manager_->cameraCropFactor(item->metadata().cameraMake, item->metadata().cameraModel, camera);
    int kept = -1;
    double best = std::numeric_limits<double>::infinity();
    // Starts past the hidden "None" entry. With a camera factor of 1.5 and entries "1", "1.5" and
    // "1.6" the distances are 0.5, 0 and about 0.1, so "1.5" is kept. An unknown camera factor
    // makes the distances 0, and since a later entry must be strictly closer to win, the first
    // numeric one stays.
    for (int index = 1; index < cropFactor_->count(); ++index) {
        bool ok = false;
        const double factor = cropFactor_->itemData(index).toString().toDouble(&ok);
        if (!ok)
            continue;
        const double distance = std::isnan(camera) ? 0 : std::abs(factor - camera);
        if (kept < 0 || distance < best) {
            kept = index;
            best = distance;
        }
    }
    // No entry could be read as a number, so the model is shown but not committed.
    if (kept < 0)
        return;
    shownCropFactor_ = cropFactor_->itemData(kept).toString();
    commitProfileSelection();
}

void LensProfileParameterControl::onCropFactorEdited(int)
{
    QAction* checked = model_->checkedAction();
    showProfile(maker_->currentData().toString(), checked ? checked->data().toString() : QString(),
                cropFactor_->currentData().toString());
    // The hidden "None" entry has empty data, so an empty factor commits nothing.
    if (!shownCropFactor_.isEmpty())
        commitProfileSelection();
}

void LensProfileParameterControl::commitProfileSelection()
{
    const QString selection = LensProfileManager::searchKey(shownMaker_, shownModel_, shownCropFactor_);
    // Set before the signals go out, so that a refresh they may lead to already searches with the
    // new lens.
    selectedProfile_ = selection;
    emit ValueChanged(fourCharCode("LCsp"), selection);
    emit AddUndoStep(QStringLiteral("Lens Profile Selected"));
}

// The mode is stored before it is emitted, and the undo step is identified by the section's key.
// The analytics event joins section and mode, for example "Vignette Correction Manual"; without an
// Analytics instance just that event is skipped.
void LensProfileParameterControl::onModeEdited(int section)
{
    const int mode = modes_[section]->currentData().toInt();
    const int key = fourCC(ModeKeys[section]);
    storedModes_[section] = mode;
    emit ValueChanged(key, mode);
    emit AddUndoStep(key);
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Lens Correction"),
                              QString::fromLatin1(EventNames[section]).arg(correctionModeName(mode)));
}

// A new mode needs just the mode picklists brought up to date, while a new lens needs the full
// refresh, because another profile can change which sections offer Profile. A key that matches
// neither is ignored.
void LensProfileParameterControl::SetValueWithKey(int key, QVariant value)
{
    for (int section = 0; section < 3; ++section)
        if (key == fourCC(ModeKeys[section])) {
            storedModes_[section] = value.toInt();
            if (active_)
                updateCorrectionPicklists();
            return;
        }
    if (key == fourCharCode("LCsp")) {
        selectedProfile_ = value.toString();
        if (active_)
            refreshFromCurrentImage();
    }
}
