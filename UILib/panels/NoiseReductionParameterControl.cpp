/*
 * Shows and edits the noise reduction settings of the current image, by a camera's noise profile
 * or by hand. Edits leave as ValueChanged and AddUndoStep; sync brings the display up to date by
 * loading the current item into parameters_ and deriving values, visibility and enabled state from
 * it. SetValueWithKey schedules sync while the control is active, and setActive(true) runs it
 * directly. The camera menu is filled by a separate background lookup, so showCamera copes with a
 * menu that is still empty. Without the model from setPresetContext, sync shows the values of an
 * empty image.
 */
#include "NoiseReductionParameterControl.h"

#include "CameraProfileDatabase.h"
#include "CameraProfileManager.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FilterHost.h"
#include "FourCharCode.h"
#include "HorizontalDivider.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "LvMessageBox.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "NoiseReductionParameters.h"
#include "NoiseReductionPresetManager.h"
#include "PanelPresetMenu.h"
#include "PartialPreset.h"
#include "Picklist.h"
#include "PicklistWidget.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const int TypeKey = fourCharCode("CFtp");
const int ProfileKey = fourCharCode("CFnp");

// The label starts hidden explicitly, so showing the parent does not reveal it; sync decides when
// the warning applies.
QLabel* informationLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("Information", true);
    label->hide();
    return label;
}

// The code of a key spelled at run time, as fourCharCode spells literals.
int codeOf(const char* key)
{
    // The first character lands in the highest byte, so "NPlm" gives 0x4E506C6D. Going through
    // uchar keeps a character above 0x7F from sign-extending into the other bytes. The key must
    // have at least four characters.
    return int((unsigned(uchar(key[0])) << 24) | (unsigned(uchar(key[1])) << 16) | (unsigned(uchar(key[2])) << 8)
               | unsigned(uchar(key[3])));
}

bool caseInsensitiveLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Gives the sliders of one group a common label width, measured over their texts by the installed
// window; without a window the result is -1.
int labelWidth(const QStringList& texts)
{
    EditWindowServices* window = EditWindowServices::installed();
    return window ? window->sliderLabelWidth(texts) : -1;
}

} // namespace

NoiseReductionParameterControl::NoiseReductionParameterControl(QWidget* parent)
    : ParameterControl(parent)
    , parameters_(new NoiseReductionParameters(this))
    , presets_(new PanelPresetMenu(QStringLiteral("presetButton"), QStringLiteral("noiseReductionPresetsMenu"), this))
    , modeLabel_(new QLabel(tr("Noise Reduction:"), this))
    , mode_(new PicklistWidget(this))
    , unavailable_(informationLabel(tr("Profile mode not available"), "unavailableWarning", this))
    , iso_(informationLabel(tr("Profile mode not available (missing ISO)"), "isoWarning", this))
    , cameraRow_(new QWidget(this))
    , camera_(new Picklist(cameraRow_))
    , cameraMenu_(new QMenu(camera_))
    , cameraActions_(new QActionGroup(this))
    , syncTimer_(new QTimer(this))
{
    // A single shot of zero length fires on the next pass of the event loop, which lets a burst of
    // key changes finish before sync reads the model.
    syncTimer_->setSingleShot(true);
    syncTimer_->setInterval(0);
    connect(syncTimer_, &QTimer::timeout, this, &NoiseReductionParameterControl::sync);
    presets_->setApplyCheck([this](PartialPreset* preset) { return acceptsPreset(preset); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    modeRow->addWidget(modeLabel_);
    mode_->setObjectName(QStringLiteral("noiseReductionPicklist"));
    // The item data are the values written under CFtp and the ones sync looks up with findData, so
    // they must agree with the numbers NoiseReductionParameters::state() returns.
    mode_->addItem(tr("Profile"), 1);
    mode_->addItem(tr("Manual"), 2);
    mode_->setCurrentIndex(0);
    // The new value goes out before the undo step that names it. The description joins title and
    // choice with two semicolons, as in "Noise Reduction;;Manual".
    connect(mode_, &PicklistWidget::currentIndexEdited, this, [this] {
        emit ValueChanged(TypeKey, QVariant(mode_->currentData().toInt()));
        emit AddUndoStep(QVariant(tr("Noise Reduction") + QStringLiteral(";;") + mode_->currentText()));
    });
    modeRow->addWidget(mode_);
    modeRow->addStretch();
    modeRow->addWidget(presets_->gearButton());
    layout->addLayout(modeRow);
    layout->addWidget(unavailable_);
    layout->addWidget(iso_);

    auto* cameraLayout = new QHBoxLayout(cameraRow_);
    cameraLayout->setContentsMargins(0, 0, 0, 0);
    cameraLayout->setSpacing(0);
    cameraLayout->addWidget(new QLabel(tr("Camera:"), cameraRow_));
    // The large stretch factor gives the picklist the spare width of the row ahead of the stretch
    // item behind it, whose factor is 0.
    cameraLayout->addWidget(camera_, 10000);
    cameraLayout->addStretch();
    // The cameras come from the profile database, which loads in the
    // background: the menu fills when they come; an opening before any list
    // came (no profiles yet when the control was built) asks again.
    connect(cameraMenu_, &QMenu::aboutToShow, this, [this] {
        if (!camerasListed_)
            buildCameraMenu();
    });
    camera_->setMenu(cameraMenu_);
    camera_->setFlexibleWidth(true);
    connect(cameraActions_, &QActionGroup::triggered, this, &NoiseReductionParameterControl::actionTriggered);
    layout->addWidget(cameraRow_);

    const QStringList profileLabels { tr("Luminance"), tr("Color"), tr("Smoothing"),
                                      tr("Strength"), tr("Strength"), tr("Radius") };
    const int profileWidth = labelWidth(profileLabels);
    // The label field is an index into profileLabels, which holds "Strength" twice because hot
    // pixels and fine texture each have a slider of that name. Reordering the labels means
    // renumbering this table.
    const struct
    {
        const char* key;
        int label;
        const char* toolTip;
        double minimum, maximum, small, normal, large;
    } profile[] = {
        { "NPlm", 0, QT_TR_NOOP("Amount of monochrome noise to remove"), 0, 2, 0.01, 0.1, 0.5 },
        { "NPch", 1, QT_TR_NOOP("Amount of color noise to remove"), 0, 2, 0.01, 0.1, 0.5 },
        { "NPns", 2, "", 0, 1, 0.01, 0.05, 0.25 },
        { "NPhp", 3, QT_TR_NOOP("Detect and correct hot pixels"), 0, 1, 0.01, 0.05, 0.25 },
        { "NPfg", 4, "", 0, 1, 0.01, 0.05, 0.25 },
        { "NPfr", 5, "", 1, 5, 0.01, 0.1, 0.5 },
    };
    for (const auto& entry : profile) {
        const int key = codeOf(entry.key);
        auto* slider = new DoubleSliderControl(key, profileLabels.at(entry.label),
                                               *entry.toolTip ? tr(entry.toolTip) : QString(), profileWidth, 2,
                                               entry.minimum, entry.maximum, 0.01);
        slider->setStepSizes(entry.small, entry.normal, entry.large);
        controls_.insert(key, slider);
    }
    const QStringList manualLabels { tr("Brightness"), tr("Detail"), tr("Color"), tr("Smooth") };
    const int manualWidth = labelWidth(manualLabels);
    const struct
    {
        const char* key;
        const char* toolTip;
    } manual[] = {
        { "CFds", QT_TR_NOOP("Amount of monochrome noise to remove. Zoom to 1:1 when doing sharpening or noise "
                             "reduction.") },
        { "CFdd", QT_TR_NOOP("Higher values preserve sharp edges.") },
        { "CFdc", QT_TR_NOOP("Amount of color noise to remove") },
        { "CFdm", QT_TR_NOOP("Blur patches of noisy color. Usually keep this low.") },
    };
    // The tool tips and manualLabels are matched by position, so both lists need the same order
    // and the loop bound must equal their length.
    for (int i = 0; i < 4; ++i) {
        const int key = codeOf(manual[i].key);
        controls_.insert(key, new IntSliderControl(key, manualLabels.at(i), tr(manual[i].toolTip), 0, 100,
                                                   manualWidth));
    }

    const int hotPixelsKey = fourCharCode("NPhp");
    const int fineGrainKey = fourCharCode("NPfg");
    // cameraKeys() sets the order from top to bottom, and a key without a slider is skipped. Each
    // heading is created just before its slider is added. sync uses hotPixels_ and fineTexture_
    // unchecked, so the list has to contain both NPhp and NPfg.
    for (int key : parameters_->cameraKeys()) {
        ParameterControl* slider = controls_.value(key);
        if (!slider)
            continue;
        if (key == hotPixelsKey) {
            hotPixels_ = new QWidget(this);
            auto* header = new QVBoxLayout(hotPixels_);
            header->setSpacing(0);
            header->setContentsMargins(0, 0, 0, 0);
            header->addSpacing(8);
            header->addWidget(createHorizontalDivider(hotPixels_));
            header->addWidget(new QLabel(tr("Fix Hot Pixels:"), hotPixels_));
            layout->addWidget(hotPixels_);
        } else if (key == fineGrainKey) {
            fineTexture_ = new QWidget(this);
            auto* header = new QVBoxLayout(fineTexture_);
            header->setSpacing(0);
            header->setContentsMargins(0, 0, 0, 0);
            header->addWidget(new QLabel(tr("Add Fine Texture:"), fineTexture_));
            layout->addWidget(fineTexture_);
        }
        // The sliders were created without a parent; this hands their ownership to the control.
        slider->setParent(this);
        layout->addWidget(slider);
    }
    // There is no null check here: a key in detailKeys() needs a slider in controls_, so a new one
    // must be added to the tables above as well.
    for (int key : parameters_->detailKeys()) {
        controls_.value(key)->setParent(this);
        layout->addWidget(controls_.value(key));
    }
    // Slider edits are passed on as this control's own signals. The string form of the second
    // connect finds AddUndoStep at run time in the slider's actual class, so a misspelling shows
    // up as a runtime warning and not as a build error.
    for (ParameterControl* slider : qAsConst(controls_)) {
        connect(slider, &ParameterControl::ValueChanged, this, &ParameterControl::ValueChanged);
        connect(slider, SIGNAL(AddUndoStep(QVariant)), this, SIGNAL(AddUndoStep(QVariant)));
    }
    buildCameraMenu();
}

NoiseReductionParameterControl::~NoiseReductionParameterControl() = default;

QVector<int> NoiseReductionParameterControl::GetParameterKeys() const
{
    return parameters_->allKeys();
}

void NoiseReductionParameterControl::setPresetContext(MediaItemsModel* model, QObject* presetEditor,
                                                      NoiseReductionPresetManager* manager)
{
    // The first model stays for good; later calls return before they reach the preset menu.
    if (model_ || !model)
        return;
    model_ = model;
    presets_->setModels(model, presetEditor, manager);
}

void NoiseReductionParameterControl::setActive(bool active)
{
    // A repeated state is ignored, so setting an active control active again causes no extra
    // reload.
    if (active == active_)
        return;
    active_ = active;
    presets_->onExpandedChanged(active);
    if (active)
        sync();
}

// The value passed in is ignored: sync reads the parameters afresh from the current index, so the
// key serves just to tell whether the change concerns this control.
void NoiseReductionParameterControl::SetValueWithKey(int key, QVariant)
{
    // A collapsed panel reloads when it opens, so only an open one follows
    // every change; any number of keys in one pass make one reload.
    if (!active_ || !parameters_->allKeys().contains(key) || syncTimer_->isActive())
        return;
    syncTimer_->start();
}

QModelIndex NoiseReductionParameterControl::currentIndex() const
{
    if (!model_ || !model_->selectionModel())
        return QModelIndex();
    return model_->selectionModel()->currentIndex();
}

void NoiseReductionParameterControl::sync()
{
    ++syncs_;
    const QModelIndex current = currentIndex();
    // The cast yields null when the current item is not an image, which is then treated like
    // having no current item.
    auto item = current.isValid()
        ? std::dynamic_pointer_cast<ImageMediaItem>(current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>())
        : nullptr;
    if (item)
        parameters_->load(*item, current.data(MediaItemsModel::MediaParamsRole).value<MediaParams>());
    else
        parameters_->load(ImageMediaItem(QUuid(), 0, 1, QSize(-1, -1)), MediaParams());
    const bool raw = parameters_->isRawFile();
    const bool hasIso = parameters_->hasIso();
    const bool hasModel = NoiseReductionParameters::isUsableRecord(parameters_->cameraRecord());
    const int mode = parameters_->state();
    const int index = mode_->findData(mode);
    // A state with no entry in the picklist leaves the shown choice as it was.
    if (index >= 0)
        mode_->setCurrentIndex(index);
    mode_->setEnabled(raw && hasIso && hasModel);
    const bool plugin = FilterHost::currentLaunchMode() == FilterHost::PluginServer;
    modeLabel_->setVisible(!plugin);
    mode_->setVisible(!plugin);
    // The two warnings are independent. A raw file with a usable camera record but no ISO shows
    // just the ISO one, a raw file lacking both shows both, and a file that is not raw shows just
    // the general one. In plugin mode the mode row's label, picklist and both warnings stay
    // hidden.
    unavailable_->setVisible(!plugin && !(hasModel && raw));
    iso_->setVisible(!plugin && raw && !hasIso);
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
        // Without the blocker, loading a value could come back out through the forwarded
        // ValueChanged as if the user had edited it. Hidden sliders are loaded too, so they are
        // right once they become applicable.
        const QSignalBlocker blocker(it.value());
        it.value()->SetValueWithKey(it.key(), parameters_->value(it.key()));
        it.value()->setVisible(parameters_->isApplicable(it.key()));
        it.value()->setEnabled(parameters_->isEditable(it.key()));
    }
    // Whether the profile key applies also decides the two headings, which have no key of their
    // own.
    const bool profileShown = parameters_->isApplicable(ProfileKey);
    cameraRow_->setVisible(profileShown);
    cameraRow_->setEnabled(parameters_->isEditable(ProfileKey));
    hotPixels_->setVisible(profileShown);
    fineTexture_->setVisible(profileShown);
    if (mode == NoiseReductionParameters::Profile)
        showCamera();
}

void NoiseReductionParameterControl::showCamera()
{
    QAction* found = nullptr;
    // Actions are matched by the identifier in their data, not by the camera name they display.
    for (QAction* action : cameraActions_->actions())
        if (action->data().toString() == parameters_->profileName())
            found = action;
    if (found) {
        // setChecked does not emit triggered, so showing the camera does not run actionTriggered
        // and makes no edit.
        found->setChecked(true);
        camera_->updateText();
        return;
    }
    // The profile in use has no entry in the menu, so the mark of an earlier camera must go.
    if (QAction* checked = cameraActions_->checkedAction())
        checked->setChecked(false);
    // Until the cameras are listed the identifier stands in for the name.
    const QString name = parameters_->profileName();
    // Once the list is there, an identifier it lacks reads "None", as does an empty one.
    camera_->setButtonText(camerasListed_ || name.isEmpty() ? tr("None") : name);
}

void NoiseReductionParameterControl::buildCameraMenu()
{
    const auto profiles = CameraProfileManager::applicationManager();
    if (!profiles)
        return;
    // The lookup runs through the manager itself, whose end waits for it.
    CameraProfileManager* manager = profiles.get();
    // Each request takes a new number and a result is used only if its number is still the latest.
    // If the menu is opened while lookup 1 is pending, lookup 2 starts and the result of 1 is
    // dropped.
    const int read = ++cameraReads_;
    // Both callbacks hold the shared pointer, so the map filled by the lookup outlives this
    // function until the second one has read it.
    auto cameras = std::make_shared<CameraProfileDatabase::CamerasByMake>();
    manager->whenLoadedLookUp(
        this, [manager, cameras] { manager->supportedCamerasByMake(*cameras); },
        [this, read, cameras] {
            if (read == cameraReads_)
                fillCameraMenu(*cameras);
        });
}

void NoiseReductionParameterControl::fillCameraMenu(const CameraProfileDatabase::CamerasByMake& cameras)
{
    const QString chosen = parameters_->profileName();
    cameraMenu_->clear();
    // showCamera searches the group, so entries of an earlier list must leave it before the new
    // ones join.
    for (QAction* action : cameraActions_->actions())
        cameraActions_->removeAction(action);
    QStringList makers = cameras.keys();
    std::sort(makers.begin(), makers.end(), caseInsensitiveLess);
    for (const QString& maker : makers) {
        QMenu* sub = cameraMenu_->addMenu(maker);
        // value() returns a temporary; binding it to a const reference keeps it alive for this
        // pass of the loop, where the sort and the actions read it.
        const QMap<QString, QString>& models = cameras.value(maker);
        QStringList identifiers = models.keys();
        // Identifiers are ordered by the name shown for them, ignoring case, since the user sees
        // the names and not the identifiers.
        std::sort(identifiers.begin(), identifiers.end(), [&models](const QString& a, const QString& b) {
            return caseInsensitiveLess(models.value(a), models.value(b));
        });
        for (const QString& identifier : identifiers) {
            QAction* action = sub->addAction(models.value(identifier));
            action->setCheckable(true);
            action->setData(identifier);
            action->setChecked(identifier == chosen);
            cameraActions_->addAction(action);
        }
    }
    // This is set even for an empty result, after which opening the menu starts no further lookup.
    // It must precede showCamera, which reads it to choose between "None" and the bare identifier.
    camerasListed_ = true;
    if (parameters_->state() == NoiseReductionParameters::Profile)
        showCamera();
}

void NoiseReductionParameterControl::actionTriggered(QAction* action)
{
    if (!action)
        return;
    const QString identifier = action->data().toString();
    // The camera already in use picked again is no change.
    if (identifier == parameters_->profileName())
        return;
    emit ValueChanged(ProfileKey, QVariant(identifier));
    emit AddUndoStep(QVariant(tr("Noise Profile") + QStringLiteral(";;") + action->text()));
}

// Decides whether a preset may be applied. Outside plugin mode it accepts everything; in plugin
// mode, where the mode picklist is hidden, it refuses presets that involve a camera profile and
// tells the user.
bool NoiseReductionParameterControl::acceptsPreset(PartialPreset* preset)
{
    if (FilterHost::currentLaunchMode() != FilterHost::PluginServer)
        return true;
    // The preset is written into empty parameters and judged in a separate trial object, so the
    // verdict rests on the preset's own values with the current image, and parameters_ stays
    // untouched.
    MediaParams values;
    preset->applyValues(values);
    NoiseReductionParameters trial;
    const QModelIndex current = currentIndex();
    auto item = current.isValid()
        ? std::dynamic_pointer_cast<ImageMediaItem>(current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>())
        : nullptr;
    trial.load(item ? *item : ImageMediaItem(QUuid(), 0, 1, QSize(-1, -1)), values);
    const QString profile = values.value(ProfileKey).toString();
    // A preset that resolves to manual is still refused when it names a profile: manual with an
    // empty CFnp passes, manual with an identifier there does not.
    if (trial.state() == NoiseReductionParameters::Profile
        || (trial.state() == NoiseReductionParameters::Manual && !profile.isEmpty())) {
        LvMessageBox::warning(this, tr("Not Available"), tr("Profile mode not available"));
        return false;
    }
    return true;
}
