/*
 * Builds the mask widgets that a colour editor shows and wires them to the editor's controls and
 * callbacks. A range chosen in a strip and one picked with the eyedropper of that side both end in
 * applyRange of the same control. The eyedroppers are not held in a member: they are looked up by
 * object name among the editor's direct children, which is how picker and closeTools find them
 * again. Hooks that were left empty get no connection.
 */
#include "ColorEditorMaskTools.h"

#include "ConstraintChooserWidget.h"
#include "EditWindowServices.h"
#include "HueRangeTools.h"
#include "LCHPickerCoordinator.h"
#include "LuminanceRangeTools.h"
#include "MaskTools.h"
#include "QuadRangeParameterControl.h"
#include "QuadWheelParameterControl.h"
#include "SaturationRangeTools.h"

#include <QCoreApplication>

ColorEditorMaskTools::ColorEditorMaskTools(RangePresetManager* ranges, std::function<void()> overlayChanged,
                                           QObject* parent)
    : QObject(parent), ranges(ranges), overlayChanged(std::move(overlayChanged))
{
}

// The object name serves as the key: a second call for the same editor and side returns the
// eyedropper made by the first, so the strips of one side share it. That holds as long as it keeps
// its name and stays a direct child of the editor.
LCHPickerCoordinator* ColorEditorMaskTools::picker(QWidget* editor, bool from)
{
    const char* name = from ? "colorEditorFromPicker" : "colorEditorToPicker";
    if (auto* made = editor->findChild<LCHPickerCoordinator*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return made;
    // The services are looked up when the handler is asked for, not when the eyedropper is made,
    // so services installed later are still found; without them the result is null.
    auto* made = new LCHPickerCoordinator(
        [] {
            EditWindowServices* services = EditWindowServices::installed();
            return services ? services->pixelPickHandler() : nullptr;
        },
        editor);
    made->setObjectName(QLatin1String(name));
    return made;
}

QWidget* ColorEditorMaskTools::createChooser(QWidget* editor, const ChooserHooks& hooks)
{
    auto* chooser = new ConstraintChooserWidget(editor);
    chooser->setObjectName(QStringLiteral("colorEditChooser"));
    chooser->setReorderEnabled(true);
    chooser->setAdditionalActions(hooks.additionalActions);
    // Calling an empty std::function throws std::bad_function_call, so a missing hook is not
    // connected. The lambda keeps its own copy of the hook, because the caller's hooks need not
    // outlive this call.
    const auto forward = [chooser](void (ConstraintChooserWidget::*signal)(int), const std::function<void(int)>& hook) {
        if (hook)
            connect(chooser, signal, chooser, [hook](int key) { hook(key); });
    };
    if (hooks.add)
        connect(chooser, &ConstraintChooserWidget::addConstraint, chooser, [hook = hooks.add] { hook(); });
    forward(&ConstraintChooserWidget::resetConstraint, hooks.reset);
    forward(&ConstraintChooserWidget::removeConstraint, hooks.remove);
    forward(&ConstraintChooserWidget::changeActiveConstraint, hooks.changeActive);
    forward(&ConstraintChooserWidget::moveConstraintUp, hooks.moveUp);
    forward(&ConstraintChooserWidget::moveConstraintDown, hooks.moveDown);
    forward(&ConstraintChooserWidget::additionalActionsAboutToShow, hooks.aboutToShow);
    return chooser;
}

void ColorEditorMaskTools::showColorEdits(QWidget* chooser, const ColorEditList& edits, int activeIndex)
{
    auto* swatches = qobject_cast<ConstraintChooserWidget*>(chooser);
    if (!swatches)
        return;
    swatches->setActiveKey(activeIndex);
    swatches->setColorEdits(edits);
}

QWidget* ColorEditorMaskTools::createRangeTools(QWidget* editor, int axis, bool from, QuadParameterControl* control,
                                                std::function<void(const QString&)> notice)
{
    // Runs before the control is checked, so the side's eyedropper exists even when null is
    // returned below.
    LCHPickerCoordinator* coordinator = picker(editor, from);
    ColorRangeTools* strip = nullptr;
    QString saved;
    QString removed;
    // Axis 2 is hue and needs a wheel; axis 1 is saturation and axis 0 luminance, both on a range
    // slider. A control of the wrong kind for its axis leaves strip null.
    if (auto* wheel = qobject_cast<QuadWheelParameterControl*>(control); wheel && axis == 2) {
        strip = new HueRangeTools(coordinator, wheel, ranges);
        connect(strip, &ColorRangeTools::rangeSelected, wheel, &QuadWheelParameterControl::applyRange);
        connect(strip, &ColorRangeTools::invertRange, wheel, &QuadWheelParameterControl::invertRange);
        connect(coordinator, &LCHPickerCoordinator::hueRangeSelected, wheel, &QuadWheelParameterControl::applyRange);
        saved = tr("Hue range saved");
        removed = tr("Hue range removed");
    } else if (auto* slider = qobject_cast<QuadRangeParameterControl*>(control); slider && axis != 2) {
        if (axis == 1) {
            strip = new SaturationRangeTools(coordinator, slider, ranges);
            connect(coordinator, &LCHPickerCoordinator::saturationRangeSelected, slider,
                    &QuadRangeParameterControl::applyRange);
            saved = tr("Saturation range saved");
            removed = tr("Saturation range removed");
        } else {
            strip = new LuminanceRangeTools(coordinator, slider, ranges);
            connect(coordinator, &LCHPickerCoordinator::luminanceRangeSelected, slider,
                    &QuadRangeParameterControl::applyRange);
            saved = tr("Luminance range saved");
            removed = tr("Luminance range removed");
        }
        connect(strip, &ColorRangeTools::rangeSelected, slider, &QuadRangeParameterControl::applyRange);
        connect(strip, &ColorRangeTools::invertRange, slider, &QuadRangeParameterControl::invertRange);
    }
    if (!strip)
        return nullptr;
    // Side and axis form the name: the from side with axis 1 gives fromSaturationRangeTools.
    strip->setObjectName(QStringLiteral("%1%2RangeTools")
                             .arg(from ? QStringLiteral("from") : QStringLiteral("to"),
                                  axis == 0 ? QStringLiteral("Luminance")
                                            : axis == 1 ? QStringLiteral("Saturation") : QStringLiteral("Hue")));
    if (notice) {
        connect(strip, &ColorRangeTools::rangeSaved, strip, [notice, saved] { notice(saved); });
        connect(strip, &ColorRangeTools::rangeRemoved, strip, [notice, removed] { notice(removed); });
    }
    return strip;
}

ColorEditorMaskTools::~ColorEditorMaskTools()
{
    // If another instance has been installed since, that one must stay in place.
    if (ColorEditorTools::installed() == this)
        ColorEditorTools::install(nullptr);
}

QWidget* ColorEditorMaskTools::createOverlayOptions(QWidget* editor)
{
    auto* options = new MaskTools(true, editor);
    options->setObjectName(QStringLiteral("overlayMaskTools"));
    // With this as the context the connection ends with this object, so options that live longer
    // cannot call into a destroyed overlayChanged.
    if (overlayChanged)
        connect(options, &MaskTools::optionsChanged, this, [this] { overlayChanged(); });
    return options;
}

void ColorEditorMaskTools::closeTools(QWidget* editor)
{
    for (bool from : { true, false }) {
        const char* name = from ? "colorEditorFromPicker" : "colorEditorToPicker";
        // Searches here rather than through picker, which would make an eyedropper just to find it
        // idle.
        if (auto* made = editor->findChild<LCHPickerCoordinator*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            if (made->isPicking())
                made->cancelPicking();
    }
}
