/*
 * Builds the whole panel in the constructor: a roll-up with a toggle, a preset box in it, and in
 * that group one control per test parameter, chosen by the parameter's meta type. The order
 * matters, as each part is placed into the one made before it. The controls are built even when
 * the setting makes the panel unavailable.
 */
#include "TestPanel.h"

#include "BFRollUpControl.h"
#include "CheckboxControl.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "PresetGroupbox.h"
#include "TestParameters.h"
#include "TextParameterControl.h"

#include <QMetaType>
#include <QSettings>

TestPanel::TestPanel(EditWindowServices* window, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Test"), QStringLiteral("Test"), parent, false, true)
{
    TestParameters* parameters = TestParameters::instance();
    // Read once per panel, so a changed setting takes effect only for a panel built later.
    const bool available = QSettings().value(QStringLiteral("Debug/ShowTestPanel"), false).toBool();
    setAvailable(available);
    if (available)
        registerShortcut(QKeySequence());

    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("TEen");
    options.toggleToolTip = QStringLiteral("Enable Test");
    rollUp_ = new BFRollUpControl(QStringLiteral("Test"), QStringLiteral("Test"), container(), options);
    addControl(rollUp_, nullptr, true);
    rollUp_->addSpacing(4);

    presets_ = new PresetGroupbox(fourCharCode("TEpr"), fourCharCode("PRds"), this->window(), QString(),
                                  QStringLiteral("Select the preset for test"), QStringLiteral("Test"), true, true,
                                  false);
    addControl(presets_, rollUp_->contentLayout(), false);

    // Without parameters the list is empty, so the loops below never touch the null pointer.
    const QList<int> keys = parameters ? parameters->keys() : QList<int>();
    QStringList names;
    for (int key : keys)
        names << parameters->parameterName(key);
    // All names are gathered first so that every slider gets the same label width; without a
    // window -1 is passed instead.
    const int labelWidth = this->window() ? this->window()->sliderLabelWidth(names) : -1;
    for (int key : keys) {
        const QString name = parameters->parameterName(key);
        // Still null for a type without a control, but the continue in the switch then moves on to
        // the next key before it could be added.
        ParameterControl* control = nullptr;
        switch (parameters->parameterType(key)) {
        case QMetaType::Bool:
            control = new CheckboxControl(key, name, name);
            break;
        case QMetaType::Int: {
            const auto [initial, minimum, maximum] = parameters->intRange(key);
            // A structured binding must name every element; only the two limits are needed here.
            Q_UNUSED(initial);
            auto* slider = new IntSliderControl(key, name, name, minimum, maximum, labelWidth);
            const std::array<double, 3> steps = intStepSizes(minimum, maximum);
            slider->setStepSizes(steps[0], steps[1], steps[2]);
            control = slider;
            break;
        }
        case QMetaType::Double: {
            const auto [initial, minimum, maximum] = parameters->doubleRange(key);
            Q_UNUSED(initial);
            auto* slider = new DoubleSliderControl(key, name, name, labelWidth, 2, minimum, maximum, 0.01);
            slider->setStepSizes(0.01, 0.1, 1.0);
            control = slider;
            break;
        }
        case QMetaType::QString:
            control = new TextParameterControl(key);
            break;
        default:
            // A kind of value the panel has no control for.
            continue;
        }
        addControlToPresetGroup(control, presets_, false);
    }
    rollUp_->addSpacing(4);
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
}

std::array<double, 3> TestPanel::intStepSizes(int minimum, int maximum)
{
    // Widened first, because the distance between extreme int limits does not fit an int. A range
    // of 0 to 30 gives steps 1, 5 and 15, while 0 to 29 gives 1 for all three.
    if (qint64(maximum) - minimum >= 30)
        return { 1, 5, 15 };
    return { 1, 1, 1 };
}
