/*
 * Builds the vignette section and steers the marker that shows the vignette's centre on the
 * preview image. The sliders and the centre control join the preset group, while the random seed
 * is added outside it. placeCenterMarker works out the position from the centre control's
 * fractions; markerShown_ records that the marker is wanted, so an invalidated item moves it just
 * in that state. Collapsing the panel hides the marker.
 */
#include "VignettePanel.h"

#include "BFRollUpControl.h"
#include "CenterPickButton.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "PresetGroupbox.h"
#include "RandomSeedControl.h"
#include "SliderShortcuts.h"
#include "VignetteCenterControl.h"

#include <QApplication>
#include <QGraphicsPixmapItem>

namespace {

// Shared by the registration and commandIdentifiers, so the listed names match the registered
// ones, such as "vignetteStepUp".
const QString kStepGroup = QStringLiteral("vignette");

} // namespace

// No reset is listed because the constructor's group leaves withReset false; the two have to
// change together.
QStringList VignettePanel::commandIdentifiers()
{
    return QStringList { toggleCommand(objectNameFor(QStringLiteral("Vignette"))) }
           + SliderShortcuts::identifiers(kStepGroup, false);
}

VignettePanel::VignettePanel(EditWindowServices* window, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Vignette"), tr("Vignette"), parent, false, true)
{
    registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_7));
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("VGen");
    options.toggleToolTip = tr("Enable Vignette processing");
    rollUp_ = new BFRollUpControl(tr("Vignette"), QStringLiteral("Vignette"), container(), options);
    addControl(rollUp_, nullptr, true);

    presets_ = new PresetGroupbox(fourCharCode("PRvi"), fourCharCode("PRds"), this->window(), QString(),
                                  tr("Select the preset for vignette"), QStringLiteral("Vignette"), 1, 1, false);
    // The texts are only marked for translation here and go through tr in the loops below. Amount
    // has to stay the first row, since the loop takes the first slider as amount_.
    const struct
    {
        const char* key;
        const char* label;
        const char* toolTip;
        int minimum;
        int maximum;
    } sliders[] = {
        { "EXva", QT_TR_NOOP("Amount"),
          QT_TR_NOOP("Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative values "
                     "create a white vignette, positive values create a black vignette."),
          -100, 100 },
        { "EXvs", QT_TR_NOOP("Size"),
          QT_TR_NOOP("The radius of the vignette. Negative values shrink the vignette, positive values enlarge it."),
          -100, 100 },
        { "EXrn", QT_TR_NOOP("Roundness"),
          QT_TR_NOOP("Controls the shape of the vignette. Negative values make it square, positive values make it "
                     "circular."),
          -100, 100 },
        { "EXvf", QT_TR_NOOP("Softness"), QT_TR_NOOP("Controls how abruptly the image fades out."), 0, 100 },
        { "EXda", QT_TR_NOOP("Distortion"),
          QT_TR_NOOP("Amount to randomly displace the edge of the vignette for a more handmade look."), 0, 100 },
        { "EXds", QT_TR_NOOP("Lump Size"), QT_TR_NOOP("Size of the lumps in the distorted vignette"), 1, 100 },
    };
    QStringList labels;
    for (const auto& slider : sliders)
        labels << tr(slider.label);
    const int labelWidth = this->window() ? this->window()->sliderLabelWidth(labels) : -1;
    addControl(presets_, rollUp_->contentLayout(), false);
    for (const auto& slider : sliders) {
        const QByteArray key(slider.key);
        // The key is passed as four characters and a closing zero, so each key in the table needs
        // four characters.
        const int code = fourCharCode({ key[0], key[1], key[2], key[3], 0 });
        auto* control = new IntSliderControl(code, tr(slider.label), tr(slider.toolTip), slider.minimum,
                                             slider.maximum, labelWidth);
        addControlToPresetGroup(control, presets_, false);
        // This relies on amount_ being null at the start; later rows then leave it alone.
        if (!amount_)
            amount_ = control;
    }
    center_ = new VignetteCenterControl(fourCharCode("EXce"), this->window(), tr("Vignette Location:"),
                                        tr("Position the vignette by clicking this button and then select the "
                                           "center point in the display area"),
                                        0);
    connect(center_, &VignetteCenterControl::pickingCenterChanged, this, &VignettePanel::pickingCenterChanged);
    addControlToPresetGroup(center_, presets_, false);
    amount_->setStepSizes(1, 5, 15);
    SliderShortcuts::Group group;
    // With a single slider in the group, the step keys change the amount even while the roll-up
    // hides it.
    group.sliders = { amount_ };
    group.identifier = kStepGroup;
    group.title = tr("Vignette");
    group.category = QStringList { tr("Creative Editing"), tr("Vignette Panel") };
    group.downKey = Qt::Key_J;
    group.upKey = Qt::Key_K;
    SliderShortcuts::add(this, group);

    auto* seed = new RandomSeedControl(fourCharCode("RndS"));
    // No layout is given here; the roll-up's addWidget below places the control.
    addControl(seed, nullptr, false);
    rollUp_->addWidget(seed);
    rollUp_->addSpacing(7);
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
    connect(this, &ControlPanel::expandedChanged, this, &VignettePanel::onExpandedChanged);

    // The window puts the marker among the preview's tool items; until an
    // image takes it the marker has no parent item and is never placed.
    marker_ = std::make_unique<QGraphicsPixmapItem>(QPixmap(QStringLiteral(":/res/vignette-placement.png")));
    // The marker keeps its pixel size at any zoom, which is why placeCenterMarker divides its size
    // by the image's scale.
    marker_->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    marker_->hide();
}

// Defined where QGraphicsPixmapItem is a complete type, which deleting the marker needs.
VignettePanel::~VignettePanel() = default;

void VignettePanel::placeCenterMarker()
{
    QGraphicsItem* image = marker_->parentItem();
    if (!image)
        return;
    const QRectF bounds = image->boundingRect();
    marker_->setPos(int(bounds.width() * center_->centerX()), int(bounds.height() * center_->centerY()));
    // A scale of zero or less counts as 1, which keeps the division below valid.
    const qreal scale = image->scale() > 0 ? image->scale() : 1.0;
    marker_->moveBy(-0.5 * marker_->boundingRect().width() / scale, -0.5 * marker_->boundingRect().height() / scale);
}

// The position is worked out when the marker was not yet wanted; repeated calls just show it
// again. While the centre control is disabled the marker stays hidden, yet markerShown_ becomes
// true, so a later call can show it once the control is enabled.
void VignettePanel::showCenterMarker()
{
    if (!markerShown_)
        placeCenterMarker();
    if (center_->isEnabled())
        marker_->show();
    markerShown_ = true;
}

void VignettePanel::hideCenterMarker()
{
    if (!markerShown_)
        return;
    marker_->hide();
    markerShown_ = false;
}

// Does nothing unless a pick is running, so the signal is not sent without one. The button leaves
// its picking state before listeners hear that the original is no longer to be shown.
void VignettePanel::cancelCenterPicking()
{
    CenterPickButton* button = center_->pickButton();
    if (!button->isPicking())
        return;
    button->setPicking(false);
    emit button->ChangeShowOriginal(false);
}

// The image's bounds or scale may have changed, so the position is worked out again, whichever
// item was invalidated.
void VignettePanel::itemInvalidated(QUuid)
{
    if (markerShown_)
        placeCenterMarker();
}

// Expanding does not bring the marker back; that takes another showCenterMarker call.
void VignettePanel::onExpandedChanged(bool expanded)
{
    if (!expanded)
        hideCenterMarker();
}
