/*
 * Edits three overlays, border, light effect and texture, in one panel; each kind holds its state
 * in a SingleLayer that travels as one text under the kind's key. Values from outside enter
 * through applyValue, which parses the text and refreshes the widgets. Edits change the layer and
 * leave by ValueChanged, many of them through commitLayer. lastApplied_ remembers the last text
 * per key, so the echo of an own edit can be ignored, and savedConfig is the state a preview goes
 * back to. Placing an overlay on the image is a mode for one kind at a time, marked by
 * inPreviewKey_ and worked through the functions in handle_.
 */
#include "TextureBrowser.h"

#include "ContextGrabber.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "HorizontalDivider.h"
#include "IntSliderControl.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "ParameterBatch.h"
#include "ParameterRegistry.h"
#include "StartupTiming.h"
#include "PicklistWidget.h"
#include "TextureSwitchControl.h"
#include "TextureSwitchPopup.h"
#include "VignetteCenterControl.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const int kBorder = fourCharCode("TBLy");
const int kLightEffect = fourCharCode("TLLy");
const int kTexture = fourCharCode("TDLy");
const int kProtect = fourCharCode("TLpr");
const int kProtectPoint = fourCharCode("TLcp");

// The inner sliders' own keys.
enum SliderKey { BorderZoom = 1, BorderOpacity, LightZoom, LightOpacity, TextureZoom, TextureOpacity, Protect = 8 };

// For the three overlay keys the registered default is a whole layer text, ready for SingleLayer
// to parse.
QString registryText(int key)
{
    return ParameterRegistry::instance().defaultValue(key).toString();
}

} // namespace

// The order matters. The kinds parse their defaults before buildKind reads zoom and opacity from
// them, the layout exists before buildKind adds to it, and the kinds are switched on or off only
// once the protect controls exist, because setKindEnabled ends in CheckProtectEnable.
TextureBrowser::TextureBrowser(EditWindowServices* window, QWidget* parent)
    : ParameterControl(parent), window_(window), random_(int(QDateTime::currentMSecsSinceEpoch()))
{
    StartupTiming::mark("TextureBrowser: Begin");
    commitTimer_ = new QTimer(this);
    commitTimer_->setSingleShot(true);
    // Each arrow key nudge starts this timer again, so a run of presses ends in one undo step, a
    // second after the last press.
    commitTimer_->setInterval(1000);
    connect(commitTimer_, &QTimer::timeout, this, &TextureBrowser::commitMove);
    arrows_ = new ContextGrabber(nullptr, QStringLiteral("Arrows"), this);
    connect(arrows_, &ContextGrabber::actionRequested, this, &TextureBrowser::nudge);
    // Gathers what Random changes, so that it can leave as one set of values with one undo step.
    batch_ = new ParameterBatch(this);
    connect(batch_, &ParameterBatch::ValuesChanged, this, &ParameterControl::ValuesChanged);
    connect(batch_, &ParameterBatch::AddUndoStep, this, &TextureBrowser::AddUndoStep);

    kinds_[0].key = kBorder;
    kinds_[0].name = "Border";
    kinds_[1].key = kLightEffect;
    kinds_[1].name = "Light Effect";
    kinds_[2].key = kTexture;
    kinds_[2].name = "Texture";
    for (Kind& kind : kinds_)
        kind.layer.fromString(registryText(kind.key));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(7);
    layout->setContentsMargins(0, 0, 0, 0);
    // One label column for the zoom, opacity and protect sliders.
    const QStringList labels { tr("Opacity"), tr("Protect"), tr("Zoom") };
    const int labelWidth =
        window_ ? window_->sliderLabelWidth(labels) : EditWindowServices::measuredSliderLabelWidth(labels);
    buildKind(kinds_[0], BorderZoom, 1.5, 1.1, labelWidth);
    buildKind(kinds_[1], LightZoom, 4.0, 2.5, labelWidth);
    buildKind(kinds_[2], TextureZoom, 4.0, 2.5, labelWidth);

    protect_ = new IntSliderControl(Protect, tr("Protect"),
                                    tr("Increase the protection amount to reduce the influence of light effects and "
                                       "textures on the image"),
                                    0, 100, labelWidth);
    protect_->setObjectName(QStringLiteral("protect"));
    protect_->setFallbackDefault(ParameterRegistry::instance().defaultValue(kProtect).toInt());
    connect(protect_, &ParameterControl::ValueChanged, this, &TextureBrowser::protectValueChanged);
    connect(protect_, &SliderControl::AddUndoStep, this, &TextureBrowser::onUndoStep);
    layout->addWidget(protect_);
    protectLocation_ = new VignetteCenterControl(
        kProtectPoint, window_, tr("Protect Location:"),
        tr("Protect an area by clicking this button and then selecting a point in the preview area"), 0);
    connect(protectLocation_, SIGNAL(pickingCenterChanged(bool)), this, SIGNAL(pickingCenterChanged(bool)));
    connect(protectLocation_, &ParameterControl::ValueChanged, this, &TextureBrowser::placeCenterSet);
    connect(protectLocation_, SIGNAL(AddUndoStep(QVariant)), this, SLOT(onUndoStep(QVariant)));
    layout->addWidget(protectLocation_);
    for (Kind& kind : kinds_)
        setKindEnabled(kind, kind.layer.enabled);
    StartupTiming::mark("TextureBrowser: End");
}

TextureBrowser::~TextureBrowser() = default;

// Builds one kind's group box: the chooser with a column of buttons beside it, then rows for zoom,
// opacity, blend mode and placement. Buttons and sliders get slots of their own kind, while the
// pick lists share a slot and carry the key as a property. kind.key and kind.layer must be set
// before the call.
void TextureBrowser::buildKind(Kind& kind, int zoomKey, double maximumZoom, double zoomPivot, int labelWidth)
{
    // QT_TR_NOOP just marks a text for translation; tr looks it up when the group is built. The
    // object names, the chooser's kind name and the prefix are identifiers and stay untranslated.
    static const struct
    {
        int key;
        const char* title;
        const char* object;
        const char* chooser;
        const char* random;
        const char* kindName;
        const char* prefix;
    } texts[] = {
        { kBorder, QT_TR_NOOP("Border"), "groupBorder", QT_TR_NOOP("Choose a border"),
          QT_TR_NOOP("Randomly choose a similar border"), "Border", "border" },
        { kLightEffect, QT_TR_NOOP("Light Effect"), "groupLL", QT_TR_NOOP("Choose a light leak effect"),
          QT_TR_NOOP("Randomly choose a similar light leak effect"), "LightLeak", "leak" },
        { kTexture, QT_TR_NOOP("Texture"), "groupDS", QT_TR_NOOP("Choose a texture effect"),
          QT_TR_NOOP("Randomly choose a similar effect"), "DustScratch", "ds" },
    };
    // Rows are picked by position, so the table has to stay in the order border, light effect,
    // texture.
    const auto& t = kind.key == kBorder ? texts[0] : kind.key == kLightEffect ? texts[1] : texts[2];
    kind.group = new QGroupBox(tr(t.title), this);
    kind.group->setObjectName(QLatin1String(t.object));
    kind.group->setCheckable(true);
    const int key = kind.key;
    // QGroupBox emits clicked for the user's click but not for setChecked, so applyValue can tick
    // the box without sending the value out again.
    connect(kind.group, &QGroupBox::clicked, this,
            key == kBorder        ? &TextureBrowser::onBorderEnableChecked
            : key == kLightEffect ? &TextureBrowser::onLLEnableChecked
                                  : &TextureBrowser::onDSEnableChecked);
    auto* grid = new QGridLayout(kind.group);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(2);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const auto addButton = [&](const QString& object, const QIcon& icon, const QString& toolTip,
                               void (TextureBrowser::*action)()) {
        auto* button = new QToolButton(kind.group);
        button->setObjectName(object);
        button->setIcon(icon);
        button->setToolTip(toolTip);
        button->setIconSize(QSize(32, 32));
        button->setFixedSize(32, 32);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, action);
        column->addWidget(button);
        return button;
    };
    const QString prefix = QLatin1String(t.prefix);
    const bool border = key == kBorder;
    // The light effect's random button is named with "ll" while its flip buttons use the prefix
    // "leak", hence the exception.
    kind.buttons.insert(QStringLiteral("random"),
                        addButton(prefix == QLatin1String("leak") ? QStringLiteral("llRandomButton")
                                                                  : prefix + QStringLiteral("RandomButton"),
                                  buttonIcon(RandomIcon), tr(t.random),
                                  border                ? &TextureBrowser::borderRandomClicked
                                  : key == kLightEffect ? &TextureBrowser::llRandomClicked
                                                        : &TextureBrowser::dsRandomClicked));
    kind.buttons.insert(QStringLiteral("flipH"),
                        addButton(prefix + QStringLiteral("HF"), buttonIcon(FlipHorizontalIcon),
                                  tr("Flip horizontally"),
                                  border                ? &TextureBrowser::borderHOrientationClicked
                                  : key == kLightEffect ? &TextureBrowser::leakHOrientationClicked
                                                        : &TextureBrowser::dsHOrientationClicked));
    kind.buttons.insert(QStringLiteral("flipV"),
                        addButton(prefix + QStringLiteral("VF"), buttonIcon(FlipVerticalIcon), tr("Flip vertically"),
                                  border                ? &TextureBrowser::borderVOrientationClicked
                                  : key == kLightEffect ? &TextureBrowser::leakVOrientationClicked
                                                        : &TextureBrowser::dsVOrientationClicked));
    if (key == kLightEffect) {
        // Keeps the light effect's column as tall as the others': flat,
        // without icon or action, it shows nothing.
        auto* spacer = new QToolButton(kind.group);
        spacer->setObjectName(QStringLiteral("dummyBtn"));
        spacer->setFixedSize(32, 32);
        spacer->setAutoRaise(true);
        spacer->setFocusPolicy(Qt::NoFocus);
        column->addWidget(spacer);
    }
    if (key != kLightEffect)
        kind.buttons.insert(QStringLiteral("invert"),
                            addButton(prefix + QStringLiteral("Invert"), buttonIcon(InvertIcon),
                                      tr("Invert brightness"),
                                      border ? &TextureBrowser::borderInvertClicked
                                             : &TextureBrowser::dsInvertClicked));
    kind.chooser = new TextureSwitchControl(key, tr(t.chooser), QLatin1String(t.kindName), window_);
    connect(kind.chooser, &TextureSwitchControl::TextureSelected, this, &TextureBrowser::onTextureSelected);
    connect(kind.chooser, &TextureSwitchControl::saveCurrentState, this, &TextureBrowser::onSaveCurrentState);
    connect(kind.chooser, &TextureSwitchControl::restoreConfig, this, &TextureBrowser::onRestoreConfig);
    connect(kind.chooser, &TextureSwitchControl::texturePreview, this, &TextureBrowser::onTexturePreview);
    connect(kind.chooser, &TextureSwitchControl::categoriesUpdated, this, &TextureBrowser::onCategoriesUpdated);
    grid->addWidget(kind.chooser, 0, 1);
    grid->addLayout(column, 0, 2);
    // The outer columns take up spare width, so the chooser and its buttons stay together in the
    // middle.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnMinimumWidth(0, 50);

    kind.zoom = new DoubleSliderControl(
        zoomKey, tr("Zoom"), tr("Resize the texture to move it away from image content that you want visible"),
        labelWidth, 2, 1.0, maximumZoom, 0.8, zoomPivot, 0.1);
    kind.zoom->setStepSizes(0.01, 0.05, 0.15);
    kind.zoom->setObjectName(border ? QStringLiteral("zoomBorder")
                                    : key == kLightEffect ? QStringLiteral("zoomLL") : QStringLiteral("zoomDS"));
    kind.zoom->setFallbackDefault(kind.layer.zoom);
    kind.zoom->showValue(kind.layer.zoom);
    grid->addWidget(kind.zoom, 1, 0, 1, 4);
    connect(kind.zoom, &ParameterControl::ValueChanged, this,
            border                ? &TextureBrowser::borderZoomChanged
            : key == kLightEffect ? &TextureBrowser::zoomLLChanged
                                  : &TextureBrowser::zoomDSChanged);
    connect(kind.zoom, &SliderControl::AddUndoStep, this, &TextureBrowser::onUndoStep);

    // The opacity slider's key is zoomKey + 1. This holds only while SliderKey lists each opacity
    // right after its zoom, as with LightZoom 3 and LightOpacity 4; onUndoStep finds its texts by
    // these keys.
    kind.opacity = new IntSliderControl(zoomKey + 1, tr("Opacity"), tr("Make the texture more or less visible"), 5,
                                        100, labelWidth);
    kind.opacity->setObjectName(border ? QStringLiteral("opacBorder")
                                       : key == kLightEffect ? QStringLiteral("opacLL") : QStringLiteral("opacDS"));
    // The layer stores opacity as a fraction and the slider works in percent: 0.8 becomes 80 here,
    // and opacityChanged divides by 100 on the way back.
    kind.opacity->setFallbackDefault(100.0 * kind.layer.opacity);
    kind.opacity->showValue(100);
    grid->addWidget(kind.opacity, 2, 0, 1, 4);
    connect(kind.opacity, &ParameterControl::ValueChanged, this,
            border                ? &TextureBrowser::opacBorderChanged
            : key == kLightEffect ? &TextureBrowser::opacLLChanged
                                  : &TextureBrowser::opacDSChanged);
    connect(kind.opacity, &SliderControl::AddUndoStep, this, &TextureBrowser::onUndoStep);

    auto* blendRow = new QHBoxLayout;
    blendRow->setSpacing(4);
    blendRow->setContentsMargins(0, 0, 0, 0);
    blendRow->addStretch();
    blendRow->addWidget(new QLabel(tr("Blend Mode:"), kind.group));
    kind.blendMode = new PicklistWidget(kind.group);
    kind.blendMode->setObjectName(QStringLiteral("blendModePicklist") + QString::number(key));
    kind.blendMode->setProperty("key", key);
    // The second argument is what layer.blendMode stores, not the place in the list: Hard Light is
    // the fifth entry but has the value 9. Other numbers here would change the meaning of layer
    // texts already stored.
    kind.opacityChoice = kind.blendMode->addItem(tr("Opacity"), 0);
    kind.blendMode->addItem(tr("Multiply (Darker)"), 1);
    kind.blendMode->addItem(tr("Screen (Lighter)"), 2);
    kind.blendMode->addItem(tr("Overlay"), 3);
    kind.blendMode->addItem(tr("Hard Light"), 9);
    connect(kind.blendMode, &PicklistWidget::currentIndexEdited, this, &TextureBrowser::blendModePicklistEdited);
    blendRow->addWidget(kind.blendMode);
    blendRow->addStretch();
    grid->addLayout(blendRow, 3, 0, 1, 4);
    buildPlacementRows(kind, grid);
    layout()->addWidget(kind.group);
    layout()->addWidget(createHorizontalDivider(this));
}

// The enum value is the row number, so a new icon needs its row at the matching place. The three
// columns are the normal, hover and disabled pictures.
QIcon TextureBrowser::buttonIcon(ButtonIcon which)
{
    static const char* const files[][3] = {
        { "res:randomize_normal.png", "res:randomize_active.png", "res:randomize_disabled.png" },
        { "res:flipV.png", "res:flipV_active.png", "res:flipV_disabled.png" },
        { "res:flipH.png", "res:flipH_active.png", "res:flipH_disabled.png" },
        { "res:Invert.png", "res:Invert_active.png", "res:Invert_disabled.png" },
    };
    QIcon icon;
    icon.addFile(QLatin1String(files[which][0]), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QLatin1String(files[which][1]), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(QLatin1String(files[which][2]), QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

// An overlay switched on below the layer that holds the crop and transform
// would be cut by them: it asks for a layer of its own above, unless the
// current layer already shows an overlay.
void TextureBrowser::requestLayerIfNeeded()
{
    if (!window_)
        return;
    // With the transform on layer 1, a current layer 0 or 1 goes on to the overlay check, while
    // layer 2 already lies above it and needs nothing. A negative index means that no layer has
    // the key.
    const MediaParams edit = window_->currentParameters();
    const int transformLayer = edit.findLayerWithKey(fourCharCode("CrTx"));
    if (transformLayer < 0 || edit.currentLayerIndex() > transformLayer)
        return;
    const MediaParams::Layer current = edit.layer(edit.currentLayerIndex());
    for (int key : { kBorder, kTexture, kLightEffect }) {
        const QString text = current.values.value(key).toString();
        if (text.isEmpty())
            continue;
        SingleLayer overlay;
        overlay.fromString(text);
        if (overlay.enabled)
            return;
    }
    emit appendLayer();
}

QVector<int> TextureBrowser::GetParameterKeys() const
{
    return { kBorder, kTexture, kLightEffect, fourCharCode("TLop"), kProtect, kProtectPoint };
}

TextureBrowser::Kind* TextureBrowser::kindOf(int key)
{
    for (Kind& kind : kinds_)
        if (kind.key == key)
            return &kind;
    return nullptr;
}

const TextureBrowser::Kind* TextureBrowser::kindOf(int key) const
{
    // The cast lets both overloads share one search; it holds as long as the other one changes
    // nothing.
    return const_cast<TextureBrowser*>(this)->kindOf(key);
}

// A key outside the three kinds gives null here and in the widget getters that follow; layer()
// gives a default layer instead.
TextureSwitchControl* TextureBrowser::chooser(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->chooser : nullptr;
}

QGroupBox* TextureBrowser::groupBox(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->group : nullptr;
}

// Also null for a role the kind has no button for, such as "invert" on the light effect.
QToolButton* TextureBrowser::button(int key, const char* role) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->buttons.value(QLatin1String(role)) : nullptr;
}

DoubleSliderControl* TextureBrowser::zoomSlider(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->zoom : nullptr;
}

IntSliderControl* TextureBrowser::opacitySlider(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->opacity : nullptr;
}

PicklistWidget* TextureBrowser::blendModePicklist(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->blendMode : nullptr;
}

const SingleLayer& TextureBrowser::layer(int key) const
{
    // Static, so the returned reference stays valid for an unknown key too.
    static const SingleLayer none;
    const Kind* kind = kindOf(key);
    return kind ? kind->layer : none;
}

QString TextureBrowser::undoName(const Kind& kind) const
{
    return QStringLiteral("Overlay ") + QLatin1String(kind.name);
}

// Sets up the choosers before a value is applied, since applyValue makes them select a texture and
// asks whether it has alpha. lastApplied_ is emptied because a default equal to the last applied
// text would otherwise be skipped as an echo.
void TextureBrowser::initialize()
{
    for (Kind& kind : kinds_)
        kind.chooser->init();
    lastApplied_.clear();
    for (int key : { kBorder, kTexture, kLightEffect })
        applyValue(key, registryText(key));
}

void TextureBrowser::SetValueWithKey(int key, QVariant value)
{
    applyValue(key, value);
}

// Takes a value from outside into the panel. An overlay text is parsed into its layer and spread
// over the widgets; the protect amount and point go to their own controls. An empty value is
// ignored, so it can't clear an overlay: switching one off takes a text whose layer is disabled.
void TextureBrowser::applyValue(int key, const QVariant& value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return;
    if (Kind* kind = kindOf(key)) {
        // After an edit, noteCommitted has stored the same text here, so the window's echo stops
        // at this test and doesn't set the widgets again while the user is still dragging a
        // slider.
        if (lastApplied_.value(key) == text && lastApplied_.contains(key))
            return;
        lastApplied_.insert(key, text);
        // A preview must not replace the state that onRestoreConfig goes back to.
        if (!applyingPreview_)
            kind->savedConfig = text;
        kind->layer.fromString(text);
        // A hover preview coming back must not move the chooser under the
        // pointer.
        if (!previewFromChooser_)
            kind->chooser->setTexture(kind->layer.filePath, kind->savedConfig);
        kind->group->setChecked(kind->layer.enabled);
        setKindEnabled(*kind, kind->group->isChecked());
        kind->zoom->showValue(kind->layer.zoom);
        kind->opacity->showValue(100.0 * kind->layer.opacity);
        // Runs after the layer is parsed and the chooser is set, because it reads layer.enabled
        // and the chooser's alpha.
        refreshOverlayControls();
        // The new text may hold another position or angle for the overlay being placed, so the
        // handle has to follow.
        if (key == inPreviewKey_)
            syncPreviewHandle();
    } else if (key == kProtect) {
        protect_->showValue(value.toInt());
    } else if (key == kProtectPoint) {
        protectLocation_->SetValueWithKey(key, value);
    }
}

// Writes the flag into the layer as well as into the widgets, but emits nothing. A caller that
// wants the window to know follows it with commitLayer, as enableChecked does.
void TextureBrowser::setKindEnabled(Kind& kind, bool enabled)
{
    kind.layer.enabled = enabled;
    kind.chooser->setEnabled(enabled);
    for (QToolButton* button : qAsConst(kind.buttons))
        button->setEnabled(enabled);
    kind.zoom->setEnabled(enabled);
    // The border's opacity stays at hand.
    if (kind.key != kBorder)
        kind.opacity->setEnabled(enabled);
    CheckProtectEnable();
}

void TextureBrowser::CheckProtectEnable()
{
    // protectLocation_ isn't tested: the constructor makes it right after protect_, with no call
    // to this method in between.
    if (!protect_)
        return;
    // The border doesn't count, since protection is meant for light effects and textures.
    const bool any = kindOf(kTexture)->layer.enabled || kindOf(kLightEffect)->layer.enabled;
    protect_->setEnabled(any);
    protectLocation_->setEnabled(any);
}

// Brings the placement and blend widgets in line with the layers. A kind's controls are active
// while the edit layer is active, there is a current item and the overlay is on; if one of these
// ends during the kind's placement, the placement ends too. Lists are set by stored value, and a
// value that a list doesn't have leaves its selection as it was.
void TextureBrowser::refreshOverlayControls()
{
    for (Kind& kind : kinds_) {
        const bool active = layerActive_ && hasCurrentItem_ && kind.layer.enabled;
        if (!active && kind.moveRotate->isChecked() && inPreviewKey_ == kind.key)
            cancelInPreview();
        kind.moveRotate->setEnabled(active);
        kind.alignment->setEnabled(active);
        const int choice = kind.alignment->findData(kind.layer.moveFreely);
        if (choice >= 0)
            kind.alignment->setCurrentIndex(choice);
        // Two steps: allowMoveFreely shows the alignment list, and moveFreely, chosen in that
        // list, shows the Move/Rotate button further down.
        kind.alignmentRow->setVisible(kind.layer.allowMoveFreely);
        // Exists only when the debug option was on as the panel was built.
        if (kind.allowMoveFreely)
            kind.allowMoveFreely->setChecked(kind.layer.allowMoveFreely);
        kind.moveRotateRow->setVisible(kind.layer.moveFreely);
        const bool alpha = kind.chooser->hasAlpha();
        // "Opacity" blends only a texture with transparency.
        if (kind.opacityChoice)
            kind.opacityChoice->setEnabled(alpha);
        const int index = kind.blendMode->findData(kind.layer.blendMode);
        if (index >= 0)
            kind.blendMode->setCurrentIndex(index);
        kind.blendMode->setEnabled(active);
    }
}

void TextureBrowser::setLayerActive(bool active)
{
    if (active == layerActive_)
        return;
    layerActive_ = active;
    refreshOverlayControls();
}

void TextureBrowser::setHasCurrentItem(bool hasCurrentItem)
{
    if (hasCurrentItem == hasCurrentItem_)
        return;
    hasCurrentItem_ = hasCurrentItem;
    refreshOverlayControls();
}

// Gives an answer only while randomize has randomPending_ set, which includes the time its values
// go out. Otherwise key comes back as 0 and value empty.
void TextureBrowser::randomTextureValue(int& key, QString& value) const
{
    key = 0;
    value.clear();
    if (randomPending_)
        randomPreviewCandidate(key, value);
}

// Draws a texture and a flip for the kind being randomised and returns the layer text without
// touching the panel, so two calls can give different results. key stays 0 when no kind is pending
// or the chooser offers no texture; test it before using the text.
void TextureBrowser::randomPreviewCandidate(int& key, QString& text) const
{
    key = 0;
    text.clear();
    const Kind* kind = kindOf(randomPendingKey_);
    TextureDef* entry = kind ? kind->chooser->randomTexture() : nullptr;
    if (!entry)
        return;
    // Settings are read on demand, so they have to be there before the entry's text is asked for.
    if (!entry->settingsLoaded)
        entry->loadSettings();
    SingleLayer layer;
    layer.fromString(kind->chooser->configTextOf(entry));
    // Flipped as Random flips: none, vertical or horizontal, never both.
    const int r = random_.NextInt(3);
    // 1 has the low bit set and flips vertically, 2 has the next bit set and flips horizontally, 0
    // does neither. 3 would do both, so a wider range would bring in double flips.
    layer.flipVertical = r & 1;
    layer.flipHorizontal = r & 2;
    key = kind->key;
    text = layer.toString();
}

void TextureBrowser::reloadTextureLists()
{
    // From scratch: imported presets may have replaced textures.
    for (Kind& kind : kinds_)
        kind.chooser->popup()->reloadAndRestore();
}

void TextureBrowser::onCategoriesUpdated(int key, QStringList categories)
{
    categories_.insert(key, categories);
}

void TextureBrowser::onTexturePreview(int key, QString params)
{
    if (!kindOf(key))
        return;
    // What the import or edit dialog shows meanwhile: the saved state stays.
    cancelInPreview();
    // The flags hold just during the emit, so they work when the window hands the value back
    // before the signal returns. applyingPreview_ then keeps savedConfig and previewFromChooser_
    // leaves the chooser alone; a value handed back later would count as an ordinary one.
    applyingPreview_ = true;
    previewFromChooser_ = true;
    emit ValueChanged(key, params);
    previewFromChooser_ = false;
    applyingPreview_ = false;
}

// What this panel reports is what the window hands back: it is shown
// already, and it becomes the state a restore goes back to and the chooser's
// layer text, as an echo applied from outside would.
void TextureBrowser::noteCommitted(Kind& kind, const QString& text)
{
    // Callers note the text before they emit it, since the echo can come back inside the emit.
    lastApplied_.insert(kind.key, text);
    if (applyingPreview_)
        return;
    kind.savedConfig = text;
    kind.chooser->setConfigText(text);
}

// Sends the layer out after an edit: makes the text, notes it as shown, then emits the value and,
// if asked, an undo step. During a batch nothing is emitted here. Value and undo request are
// collected and description is dropped, because endBatch names the whole change.
void TextureBrowser::commitLayer(Kind& kind, bool withUndo, const QVariant& description)
{
    // Off in each text that leaves through here. Slots that build their own text, such as the one
    // for the blend mode, leave the flag as it is.
    kind.layer.quarterTurnFlag = false;
    const QString text = kind.layer.toString();
    // What the window hands back is already shown.
    noteCommitted(kind, text);
    if (batch_->isBatching()) {
        batch_->addValue(kind.key, text);
        if (withUndo)
            batch_->setUndoRequested(true);
        return;
    }
    // The value goes first, so the undo step comes after the change it describes.
    emit ValueChanged(kind.key, text);
    if (withUndo)
        emit AddUndoStep(description);
}

// field points to a bool member of SingleLayer, so one function serves flips and inversion for the
// three kinds.
void TextureBrowser::toggle(Kind& kind, bool SingleLayer::*field, const QString& description)
{
    kind.layer.*field = !(kind.layer.*field);
    commitLayer(kind, true, undoName(kind) + description);
}

void TextureBrowser::enableChecked(int key, bool checked)
{
    // Has to come before the commit: requestLayerIfNeeded looks at the window's parameters, and
    // once they show this overlay as on it would ask for no layer.
    if (checked)
        requestLayerIfNeeded();
    Kind& kind = *kindOf(key);
    setKindEnabled(kind, checked);
    commitLayer(kind, !applyingPreview_,
                undoName(kind) + (checked ? QStringLiteral(";;Enabled") : QStringLiteral(";;Disabled")));
}

void TextureBrowser::onBorderEnableChecked(bool checked)
{
    enableChecked(kBorder, checked);
}

void TextureBrowser::onLLEnableChecked(bool checked)
{
    enableChecked(kLightEffect, checked);
}

void TextureBrowser::onDSEnableChecked(bool checked)
{
    enableChecked(kTexture, checked);
}

// Changes the panel without telling the window, like the two setters below.
void TextureBrowser::setBorderEnabled(bool enabled)
{
    setKindEnabled(*kindOf(kBorder), enabled);
}

void TextureBrowser::setLightEffectEnabled(bool enabled)
{
    setKindEnabled(*kindOf(kLightEffect), enabled);
}

void TextureBrowser::setTextureEnabled(bool enabled)
{
    setKindEnabled(*kindOf(kTexture), enabled);
}

// The history texts as they always were, blank and spelling included.
void TextureBrowser::borderHOrientationClicked()
{
    toggle(*kindOf(kBorder), &SingleLayer::flipHorizontal, QStringLiteral(";; Horizontal Flip"));
}

void TextureBrowser::borderVOrientationClicked()
{
    toggle(*kindOf(kBorder), &SingleLayer::flipVertical, QStringLiteral(";;Vertical Flip"));
}

void TextureBrowser::borderInvertClicked()
{
    toggle(*kindOf(kBorder), &SingleLayer::invert, QStringLiteral(";;Invert"));
}

void TextureBrowser::leakHOrientationClicked()
{
    toggle(*kindOf(kLightEffect), &SingleLayer::flipHorizontal, QStringLiteral(";;Horizontal Flip"));
}

void TextureBrowser::leakVOrientationClicked()
{
    toggle(*kindOf(kLightEffect), &SingleLayer::flipVertical, QStringLiteral(";;Vertical Flip"));
}

void TextureBrowser::leakInvertClicked()
{
    toggle(*kindOf(kLightEffect), &SingleLayer::invert, QStringLiteral(";;Invert"));
}

void TextureBrowser::dsHOrientationClicked()
{
    toggle(*kindOf(kTexture), &SingleLayer::flipHorizontal, QStringLiteral(";;Horzontal Flip"));
}

void TextureBrowser::dsVOrientationClicked()
{
    toggle(*kindOf(kTexture), &SingleLayer::flipVertical, QStringLiteral(";;Vertical Flip"));
}

void TextureBrowser::dsInvertClicked()
{
    toggle(*kindOf(kTexture), &SingleLayer::invert, QStringLiteral(";;Invert"));
}

// The layer goes off; its group box and widgets stay as they are until the
// value comes back.
void TextureBrowser::clearKind(int key)
{
    Kind& kind = *kindOf(key);
    kind.layer.enabled = false;
    commitLayer(kind, true, QVariant());
}

void TextureBrowser::borderClearClicked()
{
    clearKind(kBorder);
}

void TextureBrowser::leakClearClicked()
{
    clearKind(kLightEffect);
}

void TextureBrowser::dsClearClicked()
{
    clearKind(kTexture);
}

void TextureBrowser::borderRandomClicked()
{
    randomize(*kindOf(kBorder));
}

void TextureBrowser::llRandomClicked()
{
    randomize(*kindOf(kLightEffect));
}

void TextureBrowser::dsRandomClicked()
{
    randomize(*kindOf(kTexture));
}

// Only a decimal value is a zoom.
void TextureBrowser::zoomChanged(int key, const QVariant& value)
{
    if (value.type() != QVariant::Double)
        return;
    Kind& kind = *kindOf(key);
    kind.layer.setZoom(float(value.toDouble()));
    // No undo step here: it comes from the slider's AddUndoStep through onUndoStep, so the values
    // passed during a drag don't fill the history.
    commitLayer(kind, false, QVariant());
}

// Only a whole number is an opacity, in percent.
void TextureBrowser::opacityChanged(int key, const QVariant& value)
{
    if (value.type() != QVariant::Int)
        return;
    Kind& kind = *kindOf(key);
    kind.layer.opacity = float(value.toInt() / 100.0);
    commitLayer(kind, false, QVariant());
}

void TextureBrowser::borderZoomChanged(int, QVariant val)
{
    zoomChanged(kBorder, val);
}

void TextureBrowser::zoomLLChanged(int, QVariant val)
{
    zoomChanged(kLightEffect, val);
}

void TextureBrowser::zoomDSChanged(int, QVariant val)
{
    zoomChanged(kTexture, val);
}

void TextureBrowser::opacBorderChanged(int, QVariant val)
{
    opacityChanged(kBorder, val);
}

void TextureBrowser::opacLLChanged(int, QVariant val)
{
    opacityChanged(kLightEffect, val);
}

void TextureBrowser::opacDSChanged(int, QVariant val)
{
    opacityChanged(kTexture, val);
}

void TextureBrowser::protectValueChanged(int, QVariant val)
{
    // The slider reports under its inner key 8; outside the panel the value travels under
    // kProtect.
    emit ValueChanged(kProtect, val);
}

void TextureBrowser::placeCenterSet(int, QVariant val)
{
    emit ValueChanged(kProtectPoint, val);
}

// Marks the present layer as the one onRestoreConfig returns to, so previews can be dropped
// without touching the history.
void TextureBrowser::onSaveCurrentState(int key)
{
    if (Kind* kind = kindOf(key))
        kind->savedConfig = kind->layer.toString();
}

void TextureBrowser::onRestoreConfig(int key)
{
    Kind* kind = kindOf(key);
    // Goes through applyValue, so a saved text equal to the last applied one changes nothing.
    if (kind && !kind->savedConfig.isEmpty())
        applyValue(key, kind->savedConfig);
}

// Takes over the texture picked in the chooser. With addUndo the pick is final and gets an undo
// step; without it the text is applied as a preview. While Random runs the undo step is left to
// randomize, which makes one for the whole change.
void TextureBrowser::onTextureSelected(int key, QString configStr, bool addUndo)
{
    Kind* kind = kindOf(key);
    if (!kind)
        return;
    applyingPreview_ = !addUndo;
    // Ends a placement begun with the old texture. This also leaves the Move/Rotate button
    // unchecked, so the click below switches it on and not off.
    cancelInPreview();
    applyValue(key, configStr);
    applyingPreview_ = false;
    // A freely moved texture goes straight into placement if the preview is showing and the button
    // can be used. previewActive is tested before the call because calling an empty std::function
    // throws.
    if (!randomInProgress_ && addUndo && handle_.previewActive && handle_.previewActive()
        && kind->layer.allowMoveFreely && kind->layer.moveFreely && kind->moveRotate->isEnabled())
        kind->moveRotate->click();
    commitLayer(*kind, addUndo && !randomInProgress_, undoName(*kind) + QStringLiteral(";;Changed"));
}

// Picks a random texture and flip for one kind and sends them as one batch with one undo step. The
// test for a loaded chooser comes before beginBatch, so an early return leaves no batch open.
void TextureBrowser::randomize(Kind& kind)
{
    if (!kind.chooser->isLoaded())
        return;
    batch_->beginBatch();
    randomPending_ = true;
    randomPendingKey_ = kind.key;
    randomInProgress_ = true;
    if (TextureDef* texture = kind.chooser->randomTexture()) {
        // Select first, flip second: when the selection comes back through onTextureSelected, the
        // layer is parsed anew and flips set earlier would be lost.
        kind.chooser->selectTexture(texture);
        // No flip, a vertical or a horizontal one; never both.
        const int r = random_.NextInt(3);
        kind.layer.flipVertical = r & 1;
        kind.layer.flipHorizontal = r & 2;
    }
    randomInProgress_ = false;
    commitLayer(kind, true, QVariant());
    // Still pending while the values go out: the window asks each other
    // selected image's own candidate meanwhile.
    batch_->endBatch(undoName(kind) + QStringLiteral(";;Randomize"));
    randomPending_ = false;
}

// Turns the key a slider sends into its history text. A step that isn't a whole number, or a
// number the table doesn't have, gives an empty text, but the undo step is still emitted.
void TextureBrowser::onUndoStep(QVariant step)
{
    static const QHash<int, const char*> texts = {
        { BorderZoom, "Border Zoom;;Changed" },     { BorderOpacity, "Border Opacity;;Changed" },
        { LightZoom, "Light Effect Zoom;;Changed" }, { LightOpacity, "Light Effect Opacity;;Changed" },
        { TextureZoom, "Texture Zoom;;Changed" },   { TextureOpacity, "Texture Opacity;;Changed" },
        { Protect, "Overlay Protect Amount;;Changed" },
    };
    QString text;
    if (step.type() == QVariant::Int) {
        const int key = step.toInt();
        text = key == kProtectPoint ? QStringLiteral("Overlay Protect Location;;Moved")
                                    : QString::fromLatin1(texts.value(key, ""));
    }
    emit AddUndoStep(text);
}

void TextureBrowser::blendModePicklistEdited()
{
    // sender() is set only while a signal runs the slot, so a direct call finds no list and does
    // nothing. The key property from buildKind tells which kind was edited.
    auto* picklist = qobject_cast<PicklistWidget*>(sender());
    Kind* kind = picklist ? kindOf(picklist->property("key").toInt()) : nullptr;
    if (!kind)
        return;
    kind->layer.blendMode = picklist->currentData().toInt();
    const QString text = kind->layer.toString();
    noteCommitted(*kind, text);
    emit ValueChanged(kind->key, text);
    static const QHash<int, const char*> names = { { kBorder, "Border Blend Mode" },
                                                   { kTexture, "Texture Blend Mode" },
                                                   { kLightEffect, "Light Effect Blend Mode" } };
    emit AddUndoStep(QString::fromLatin1(names.value(kind->key)) + QStringLiteral(";;Changed"));
}

// Adds the rows below the blend mode, which has row 3. Alignment normally gets row 4 and
// Move/Rotate row 5; with the debug option on, two more rows come first and push them to 6 and 7.
void TextureBrowser::buildPlacementRows(Kind& kind, QGridLayout* grid)
{
    const int key = kind.key;
    int row = 4;
    // Read once, as the panel is built. Without the option these two widgets don't exist, so code
    // that uses them has to test the pointers.
    if (QSettings().value(QStringLiteral("Debug/ShowOverlayOptions"), false).toBool()) {
        const auto centred = [&](QWidget* widget) {
            auto* line = new QHBoxLayout;
            line->addStretch();
            line->addWidget(widget);
            line->addStretch();
            grid->addLayout(line, row++, 0, 1, 4);
        };
        kind.allowMoveFreely = new QCheckBox(tr("Allow Move Freely"), kind.group);
        kind.allowMoveFreely->setObjectName(QStringLiteral("allowMoveFreelyBox") + QString::number(key));
        kind.allowMoveFreely->setProperty("key", key);
        connect(kind.allowMoveFreely, &QCheckBox::clicked, this, &TextureBrowser::allowMoveFreelyClicked);
        centred(kind.allowMoveFreely);
        kind.updatePreset = new QToolButton(kind.group);
        kind.updatePreset->setText(tr("Update Preset"));
        kind.updatePreset->setObjectName(QStringLiteral("updatePresetButton") + QString::number(key));
        kind.updatePreset->setProperty("key", key);
        connect(kind.updatePreset, &QToolButton::clicked, this, &TextureBrowser::updatePresetButtonClicked);
        centred(kind.updatePreset);
    }
    kind.alignmentRow = new QWidget(kind.group);
    auto* alignment = new QHBoxLayout(kind.alignmentRow);
    alignment->setSpacing(4);
    alignment->setContentsMargins(0, 0, 0, 0);
    alignment->addStretch();
    alignment->addWidget(new QLabel(tr("Alignment:"), kind.alignmentRow));
    kind.alignment = new PicklistWidget(kind.alignmentRow);
    kind.alignment->setObjectName(QStringLiteral("alignmentPicklist") + QString::number(key));
    kind.alignment->setProperty("key", key);
    // The item data are the two values of layer.moveFreely; refreshOverlayControls looks them up
    // to select the entry.
    kind.alignment->addItem(tr("Stretch To Fill"), false);
    kind.alignment->addItem(tr("Move Freely"), true);
    connect(kind.alignment, &PicklistWidget::currentIndexEdited, this, &TextureBrowser::alignmentPicklistEdited);
    alignment->addWidget(kind.alignment);
    alignment->addStretch();
    // Hidden until refreshOverlayControls finds a layer that allows free movement.
    kind.alignmentRow->hide();
    grid->addWidget(kind.alignmentRow, row++, 0, 1, 4);

    kind.moveRotateRow = new QWidget(kind.group);
    auto* moveRotate = new QHBoxLayout(kind.moveRotateRow);
    moveRotate->setSpacing(9);
    moveRotate->setContentsMargins(0, 0, 0, 0);
    moveRotate->addStretch();
    moveRotate->addWidget(new QLabel(tr("Move/Rotate:"), kind.moveRotateRow));
    kind.moveRotate = new QToolButton(kind.moveRotateRow);
    kind.moveRotate->setObjectName(QStringLiteral("moveRotateButton") + QString::number(key));
    kind.moveRotate->setProperty("key", key);
    kind.moveRotate->setCheckable(true);
    kind.moveRotate->setIconSize(QSize(20, 20));
    kind.moveRotate->setAutoRaise(true);
    kind.moveRotate->setEnabled(false);
    // Made on first use and shared by the buttons of the three kinds. The picture for the On state
    // shows while the button is checked.
    static const QIcon icon = [] {
        QIcon made;
        made.addFile(QStringLiteral(":/res/vignette-center.png"), QSize(), QIcon::Normal, QIcon::Off);
        made.addFile(QStringLiteral(":/res/vignette-hover.png"), QSize(), QIcon::Active, QIcon::Off);
        made.addFile(QStringLiteral(":/res/vignette-disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
        made.addFile(QStringLiteral(":/res/vignette-reset.png"), QSize(), QIcon::Normal, QIcon::On);
        return made;
    }();
    kind.moveRotate->setIcon(icon);
    connect(kind.moveRotate, &QToolButton::clicked, this, &TextureBrowser::moveRotateButtonClicked);
    moveRotate->addWidget(kind.moveRotate);
    moveRotate->addStretch();
    kind.moveRotateRow->hide();
    grid->addWidget(kind.moveRotateRow, row, 0, 1, 4);
}

QCheckBox* TextureBrowser::allowMoveFreelyBox(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->allowMoveFreely : nullptr;
}

QToolButton* TextureBrowser::updatePresetButton(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->updatePreset : nullptr;
}

void TextureBrowser::allowMoveFreelyClicked(bool checked)
{
    Kind* kind = sender() ? kindOf(sender()->property("key").toInt()) : nullptr;
    if (!kind)
        return;
    kind->layer.allowMoveFreely = checked;
    // The alignment list disappears along with the permission, so free movement is switched off
    // too; the user would have no list left to do it with.
    if (!checked)
        kind->layer.moveFreely = false;
    const QString text = kind->layer.toString();
    noteCommitted(*kind, text);
    emit ValueChanged(kind->key, text);
    emit AddUndoStep(tr("Allow Move Freely;;%1").arg(checked ? tr("Yes") : tr("No")));
    refreshOverlayControls();
}

// Writes the present layer into the settings file of its texture, which is found by the layer's
// file path. Without a match nothing happens.
void TextureBrowser::updatePresetButtonClicked()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    Kind* kind = button ? kindOf(button->property("key").toInt()) : nullptr;
    if (!kind)
        return;
    TextureSwitchPopup* popup = kind->chooser->popup();
    TextureDef* texture = popup->findTextureByFile(kind->layer.filePath);
    if (!texture)
        return;
    if (!texture->settingsLoaded)
        texture->loadSettings();
    const QString text = kind->layer.toString();
    // Changed as a copy, so a failed save leaves the entry in memory as it was.
    MediaParams settings = texture->settings;
    if (texture->key != 0)
        settings.setValue(texture->key, text);
    if (!settings.saveToFile(texture->settingsPath, texture->kindName)) {
        LvMessageBox::warning(this, tr("Permissions Error"), tr("File could not be written. Please check permissions."));
        return;
    }
    // Written: the entry in memory follows the file.
    texture->settings = settings;
    LvMessageBox::information(this, tr("Preset Saved"), tr("Preset has been saved"));
    // The lists are set up again with the saved preset. Don't count on the texture pointer after
    // this: the rest needs just kind and text.
    kind->chooser->reloadTextures();
    popup->DoSetup();
    noteCommitted(*kind, text);
    emit ValueChanged(kind->key, text);
    emit AddUndoStep(QStringLiteral("Preset Saved"));
}

QToolButton* TextureBrowser::moveRotateButton(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->moveRotate : nullptr;
}

PicklistWidget* TextureBrowser::alignmentPicklist(int key) const
{
    const Kind* kind = kindOf(key);
    return kind ? kind->alignment : nullptr;
}

// True from an arrow key nudge until its undo step is sent.
bool TextureBrowser::isMovePending() const
{
    return commitTimer_->isActive();
}

TextureBrowser::Kind* TextureBrowser::placedKind()
{
    // -1 stands for no kind being placed.
    return inPreviewKey_ == -1 ? nullptr : kindOf(inPreviewKey_);
}

// Texts about placement use the bare name, "Border", where undoName gives "Overlay Border".
QString TextureBrowser::placementName(const Kind& kind) const
{
    return QLatin1String(kind.name);
}

void TextureBrowser::alignmentPicklistEdited()
{
    auto* picklist = qobject_cast<PicklistWidget*>(sender());
    Kind* kind = picklist ? kindOf(picklist->property("key").toInt()) : nullptr;
    if (!kind)
        return;
    kind->layer.moveFreely = picklist->currentData().toBool();
    kind->moveRotateRow->setVisible(kind->layer.moveFreely);
    if (kind->layer.moveFreely) {
        // Choosing Move Freely starts placement at once, as if the user had pressed the button. A
        // disabled button ignores click, and one already checked is left alone, since a click
        // would end the placement.
        if (!kind->moveRotate->isChecked())
            kind->moveRotate->click();
    } else {
        // Placement ends first, so the undo step of a waiting nudge goes out before the reset.
        // With position and angle at zero, a later return to Move Freely starts centred and
        // upright.
        cancelInPreview();
        kind->layer.positionX = 0;
        kind->layer.positionY = 0;
        kind->layer.angle = 0;
    }
    const QString text = kind->layer.toString();
    noteCommitted(*kind, text);
    emit ValueChanged(kind->key, text);
    emit AddUndoStep(placementName(*kind) + QStringLiteral(" Alignment;;Changed"));
}

// Starts or ends placement for the button's kind. It runs on clicked, which setChecked doesn't
// emit, so unchecking the other buttons below doesn't lead back here.
void TextureBrowser::moveRotateButtonClicked()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    Kind* kind = button ? kindOf(button->property("key").toInt()) : nullptr;
    if (!kind)
        return;
    const bool checked = button->isChecked();
    emit inPreviewChanged(checked);
    if (!handle_.show) {
        LogToConsole(QStringLiteral("TextureBrowser: no preview to place the overlay on"));
        return;
    }
    if (!checked) {
        leavePlacement();
        return;
    }
    // One kind is placed at a time.
    for (Kind& other : kinds_)
        if (&other != kind && other.moveRotate->isChecked())
            other.moveRotate->setChecked(false);
    // Set before the handle is synced, because syncPreviewHandle finds the layer through this key.
    // nudge needs it too once the arrow keys are grabbed.
    inPreviewKey_ = kind->key;
    arrows_->grab();
    syncPreviewHandle();
    watchPreviewView(true);
    bringHandleIntoView(*kind);
}

// Moves the event filter to the preview's present view, or takes it off. The old view is let go
// first, so a repeated call doesn't leave a filter behind on it.
void TextureBrowser::watchPreviewView(bool on)
{
    if (watchedView_)
        watchedView_->removeEventFilter(this);
    watchedView_ = on && handle_.view ? handle_.view() : nullptr;
    if (watchedView_)
        watchedView_->installEventFilter(this);
}

bool TextureBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Once the focus is gone the end of the drag may not arrive, so it is brought about here. The
    // event still goes on to the base class.
    if (watched == watchedView_ && event->type() == QEvent::FocusOut && handle_.isDragging && handle_.isDragging()
        && handle_.endDrag)
        handle_.endDrag();
    return ParameterControl::eventFilter(watched, event);
}

void TextureBrowser::bringHandleIntoView(const Kind& kind)
{
    // Offsets count in halves of the image from its centre, so 1 is the edge: an overlay at 0.9
    // has its middle on the image and a pan can bring it into view, one at 1.2 lies outside.
    if (std::abs(kind.layer.positionX) > 1 || std::abs(kind.layer.positionY) > 1) {
        // Off the image: zoom out until the handle shows, giving up after
        // 101 steps (the preview may stop zooming out before).
        if (!handle_.inSceneRect || !handle_.zoomOutStep)
            return;
        for (int step = 0; step < 101 && !handle_.inSceneRect(); ++step) {
            handle_.zoomOutStep();
            // Placed again after each step, so the next inSceneRect test sees the handle where the
            // new zoom puts it.
            syncPreviewHandle();
        }
    } else if (handle_.bringIntoView) {
        handle_.bringIntoView();
    }
}

// The common way out of placement. The key is reset before syncPreviewHandle, which then finds no
// kind and hides the handle, and a nudge still waiting for its undo step is committed now.
// Unchecking the button and emitting inPreviewChanged is left to the callers.
void TextureBrowser::leavePlacement()
{
    watchPreviewView(false);
    inPreviewKey_ = -1;
    checkCommitMove();
    arrows_->release();
    syncPreviewHandle();
}

// Ends placement from code. Since setChecked doesn't emit clicked, the signal and the cleanup of
// the click slot are repeated here. One kind is placed at a time, so the first checked button is
// enough; with none checked the call does nothing.
void TextureBrowser::cancelInPreview()
{
    for (Kind& kind : kinds_)
        if (kind.moveRotate && kind.moveRotate->isChecked()) {
            kind.moveRotate->setChecked(false);
            emit inPreviewChanged(false);
            leavePlacement();
            return;
        }
}

// Shows the handle at the placed layer's offset, or hides it when no kind is placed. The sign of
// the angle changes because layer and handle count turns in opposite directions; onRotateAngle
// turns it back.
void TextureBrowser::syncPreviewHandle()
{
    Kind* kind = placedKind();
    if (kind && handle_.show)
        handle_.show(QPointF(kind->layer.positionX, kind->layer.positionY), -double(kind->layer.angle));
    else if (handle_.hide)
        handle_.hide();
}

// Remembers the start of a drag twice: the layer's offset, to tell at the end whether it moved,
// and the handle's scene position, to which onMoveDelta adds the distance.
void TextureBrowser::onMoveBegin()
{
    Kind* kind = placedKind();
    if (!kind || !handle_.scenePos)
        return;
    startOffset_ = QPointF(kind->layer.positionX, kind->layer.positionY);
    startScenePos_ = handle_.scenePos();
}

void TextureBrowser::onMoveDelta(QPointF dragDelta)
{
    Kind* kind = placedKind();
    if (!kind || !handle_.offsetOfScenePoint)
        return;
    // dragDelta counts from the start of the drag, not from the last call, as it is added to the
    // fixed start position. Rounding therefore doesn't build up over many moves.
    const QPointF offset = handle_.offsetOfScenePoint(startScenePos_ + dragDelta);
    kind->layer.positionX = float(offset.x());
    kind->layer.positionY = float(offset.y());
    const QString text = kind->layer.toString();
    // Sent without noteCommitted, so lastApplied_ still holds an older text and the window's echo
    // passes through applyValue, which brings savedConfig and the chooser up to date.
    emit ValueChanged(kind->key, text);
    syncPreviewHandle();
}

void TextureBrowser::onMoveEnd()
{
    Kind* kind = placedKind();
    if (!kind)
        return;
    // Compared as float, the type the layer stores, so a plain click or a drag back to the start
    // adds no undo step.
    const bool unchanged = float(startOffset_.x()) == kind->layer.positionX
                           && float(startOffset_.y()) == kind->layer.positionY;
    startOffset_ = QPointF();
    startScenePos_ = QPointF();
    if (!unchanged)
        emit AddUndoStep(placementName(*kind) + QStringLiteral(" Position;;Moved"));
}

// Runs as a small drag of its own, so onMoveEnd decides whether the overlay really moved and an
// undo step is due.
void TextureBrowser::onMoveReset()
{
    Kind* kind = placedKind();
    if (!kind)
        return;
    onMoveBegin();
    kind->layer.positionX = 0;
    kind->layer.positionY = 0;
    emit ValueChanged(kind->key, kind->layer.toString());
    syncPreviewHandle();
    onMoveEnd();
}

void TextureBrowser::onRotateBegin()
{
    // Kept with the handle's sign, so onRotateEnd can compare and report angles as the handle
    // showed them.
    if (Kind* kind = placedKind())
        startAngle_ = -kind->layer.angle;
}

void TextureBrowser::onRotateAngle(double angle)
{
    Kind* kind = placedKind();
    if (!kind)
        return;
    kind->layer.angle = float(-angle);
    emit ValueChanged(kind->key, kind->layer.toString());
    syncPreviewHandle();
}

void TextureBrowser::onRotateEnd()
{
    Kind* kind = placedKind();
    if (!kind)
        return;
    const float current = -kind->layer.angle;
    // Reading the start also sets it back to 0 for the next turn.
    const float start = std::exchange(startAngle_, 0.0f);
    if (current == start)
        return;
    const float delta = current - start;
    // Turning a border from 10 to 25.5 degrees gives "Border Angle;+15.5;25.5", and from 10 to -5
    // "Border Angle;-15.0;-5.0". The plus has to be added by hand, while the minus comes with the
    // number.
    emit AddUndoStep(QStringLiteral("%1 Angle;%2%3;%4")
                         .arg(placementName(*kind), delta >= 0 ? QStringLiteral("+") : QString())
                         .arg(double(delta), 0, 'f', 1)
                         .arg(double(current), 0, 'f', 1));
}

// A whole turn in one call; an overlay already upright gets no undo step from onRotateEnd.
void TextureBrowser::onRotateReset()
{
    Kind* kind = placedKind();
    if (!kind)
        return;
    startAngle_ = -kind->layer.angle;
    onRotateAngle(0);
    onRotateEnd();
}

// Handles the arrow keys during placement: with Alt they turn the overlay, otherwise they move it,
// and Shift makes the step ten times as large. The value goes out at each press, while the undo
// step waits for a pause.
void TextureBrowser::nudge(int key, Qt::KeyboardModifiers modifiers)
{
    Kind* kind = placedKind();
    if (!kind)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (modifiers & Qt::AltModifier) {
        const float step = shift ? 10.0f : 1.0f;
        // Right and Down lower the layer's angle, which raises the handle's. The result is brought
        // back into -180..180: from 175, Alt, Shift and Left give 185, which becomes -175. Steps
        // are at most 10 degrees, so one correction is enough.
        float angle = kind->layer.angle + (key == Qt::Key_Right || key == Qt::Key_Down ? -step : step);
        if (angle < -180)
            angle += 360;
        if (angle > 180)
            angle -= 360;
        kind->layer.angle = angle;
    } else {
        const double scale = handle_.previewScale ? handle_.previewScale() : 1.0;
        // Divided by the preview's zoom, so a press covers about the same distance on the screen:
        // 0.001 at scale 1, 0.0005 at scale 2, and 0.005 there with Shift. A scale of zero or less
        // counts as 1, which avoids a division by zero.
        double step = 0.001 / (scale > 0 ? scale : 1.0);
        if (shift)
            step *= 10;
        double x = kind->layer.positionX;
        double y = kind->layer.positionY;
        if (key == Qt::Key_Left)
            x -= step;
        else if (key == Qt::Key_Up)
            y -= step;
        else if (key == Qt::Key_Right)
            x += step;
        else if (key == Qt::Key_Down)
            y += step;
        // The same limit as for a drag, so the keys can't take the overlay further out than the
        // mouse can.
        kind->layer.positionX = float(qBound(-handle_.limit, x, handle_.limit));
        kind->layer.positionY = float(qBound(-handle_.limit, y, handle_.limit));
    }
    commitTimer_->start();
    emit ValueChanged(kind->key, kind->layer.toString());
    syncPreviewHandle();
}

void TextureBrowser::commitMove()
{
    emit AddUndoStep(tr("Position Moved"));
}

// Sends a waiting undo step now. The timer is stopped first, or it would send a second one for the
// same nudges.
void TextureBrowser::checkCommitMove()
{
    if (!commitTimer_->isActive())
        return;
    commitTimer_->stop();
    commitMove();
}
