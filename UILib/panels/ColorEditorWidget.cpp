/*
 * Edits a list of colour edits, each mapping a from range to a to range on three axes, and
 * exchanges the list as JSON text under one parameter key. A user action changes edits_, then
 * publish sends the text and undo names the step; adding, removing and moving do not redraw by
 * themselves, the controls follow when the text comes back through SetValueWithKey. edits_ is
 * always read from storedValue_ by load, or is the default list while the editor is inactive.
 * Indexes passed between methods are 1-based, those given to edits_ are 0-based. The link states
 * are kept beside the edits, not in them, which is why linkRefreshPending_ and lastPublished_
 * exist.
 */
#include "ColorEditorWidget.h"

#include "ContentSizedScrollArea.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "HorizontalDivider.h"
#include "ColorEditPresetManager.h"
#include "ColorEditorTools.h"
#include "ShortcutManager.h"
#include "LogToConsole.h"
#include "PicklistWidget.h"
#include "QuadRangeParameterControl.h"
#include "QuadValueFields.h"
#include "QuadWheelParameterControl.h"
#include "QuadValues.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The saturation and luminance locks stand this far over the foot of their
// rows, beside the sliders.
constexpr int kLinkFromRowFoot = 32;

const int Key = fourCharCode("CHel");

// Returns a reference into the caller's pod, so writing through it changes that pod. Both sides of
// an edit use it, which lets the range, link and refresh code treat the axes alike. Anything other
// than luminance or saturation is taken as hue.
TrapazoidPoints& axisOf(LCHpod& pod, int axis)
{
    switch (axis) {
    case ColorEditorWidget::Luminance:
        return pod.lum;
    case ColorEditorWidget::Saturation:
        return pod.sat;
    default:
        return pod.hue;
    }
}

// Like axisOf, a reference into the caller's edit: a local copy has to be put back with
// setActiveEdit before the change counts.
bool& reversedOf(ColorEdit& edit, int axis)
{
    switch (axis) {
    case ColorEditorWidget::Luminance:
        return edit.lumMappingReversed;
    case ColorEditorWidget::Saturation:
        return edit.satMappingReversed;
    default:
        return edit.hueMappingReversed;
    }
}

} // namespace

// The window interface need not be a QObject itself, so the cast asks the object behind it. With
// no window, or one that is no QObject, the editor stands in as the key for looking up window
// actions.
const QObject* ColorEditorWidget::commandWindow() const
{
    if (const auto* window = dynamic_cast<const QObject*>(window_))
        return window;
    return this;
}

// Order matters in this constructor: the default list comes first because the last step,
// refreshControls, reads it, and every control that refreshControls touches has to be built by
// then. The window may be null; labels are then measured here and notices are dropped.
ColorEditorWidget::ColorEditorWidget(EditWindowServices* window, QWidget* parent)
    : ParameterControl(parent), window_(window)
{
    setObjectName(QStringLiteral("ColorEditorWidget"));
    setMinimumSize(650, 450);
    resize(708, 450);
    // The default list holds one default edit rather than none. Comparing edits_ with it is how
    // the editor tells that nothing is set, and publish then sends an empty text.
    defaultEdits_.append(defaultEdit_);
    edits_ = defaultEdits_;

    // The rows of the form: the edits and their menu, a rule, the two sides,
    // a rule and the overlay row, 4 pixels apart; the dialog gives the margins.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* topHolder = new QWidget;
    topHolder->setObjectName(QStringLiteral("topHolder"));
    auto* top = new QHBoxLayout(topHolder);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(4);
    cellRow_ = new QHBoxLayout;
    cellRow_->setContentsMargins(0, 0, 0, 0);
    cellRow_->setSpacing(2);
    top->addLayout(cellRow_);
    // Each button made this way joins the end of the top row at the moment of the call, so the
    // order of calls is the order on screen.
    const auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* made = new QToolButton;
        made->setObjectName(QLatin1String(name));
        made->setText(text);
        made->setToolTip(tip);
        top->addWidget(made);
        return made;
    };
    add_ = button("addColorEditButton", QStringLiteral("+"), tr("Add a color edit"));
    remove_ = button("removeColorEditButton", QStringLiteral("\u2212"), tr("Remove the selected color edit"));
    up_ = button("moveColorEditUpButton", QStringLiteral("\u2190"), tr("Move the selected color edit earlier"));
    down_ = button("moveColorEditDownButton", QStringLiteral("\u2192"), tr("Move the selected color edit later"));
    reset_ = button("resetColorEditButton", tr("Reset"), tr("Reset the selected color edit"));
    top->addStretch();
    mode_ = new PicklistWidget;
    mode_->setObjectName(QStringLiteral("compositingModePicklist"));
    mode_->addItem(tr("Match on input values"), 0);
    mode_->addItem(tr("Match on cumulative values"), 1);
    top->addWidget(mode_);
    // Under the ranges: the overlay, its display options, the brush and the
    // reset of the whole list.
    auto* bottomHolder = new QWidget;
    bottomHolder->setObjectName(QStringLiteral("bottomHolder"));
    auto* bottom = new QHBoxLayout(bottomHolder);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(4);
    showOverlay_ = new QCheckBox(tr("Show Overlay"));
    showOverlay_->setObjectName(QStringLiteral("showOverlayCheckBox"));
    showOverlay_->setToolTip(tr("Show the colors the selected color edit changes on the preview"));
    bottom->addWidget(showOverlay_);
    // The clicked signal is used, not toggled, so closeTools has to click the box to have the mask
    // parameters updated too.
    connect(showOverlay_, &QCheckBox::clicked, this, &ColorEditorWidget::updateMaskParameters);
    if (ColorEditorTools* tools = ColorEditorTools::installed()) {
        if (QWidget* options = tools->createOverlayOptions(this))
            bottom->addWidget(options);
    } else {
        LogToConsole(QStringLiteral("[Warning] - ColorEditorWidget: no mask tools: the overlay has no display "
                                    "options and the ranges no eyedropper"));
    }
    // The brush panel, and with the button held down its eraser.
    brushButton_ = new QToolButton;
    brushButton_->setObjectName(QStringLiteral("brushToolButton"));
    if (QAction* brushPanel = ShortcutManager::instance()
            ? ShortcutManager::instance()->actionForWindow(QStringLiteral("brushPanel"), commandWindow())
            : nullptr)
        brushButton_->setDefaultAction(brushPanel);
    else
        LogToConsole(QStringLiteral("[Warning] - ColorEditorWidget: no \"brushPanel\" action for the brush button"));
    // The default action has handled the click by itself; this adds to it. A click that leaves the
    // button unchecked triggers nothing more.
    connect(brushButton_, &QToolButton::clicked, this, [this](bool checked) {
        if (!checked)
            return;
        if (QAction* eraser = ShortcutManager::instance()
                ? ShortcutManager::instance()->actionForWindow(QStringLiteral("forceEraser"), commandWindow())
                : nullptr)
            eraser->trigger();
    });
    bottom->addWidget(brushButton_);
    bottom->addStretch();
    resetAll_ = new QToolButton;
    resetAll_->setObjectName(QStringLiteral("resetButton"));
    resetAll_->setText(tr("Reset"));
    resetAll_->setToolTip(tr("Clear all color edits"));
    bottom->addWidget(resetAll_);
    connect(resetAll_, &QToolButton::clicked, this, &ColorEditorWidget::onReset);
    // Made after the stretch and the mode list, so it stands at the right end of the top row,
    // although the bottom row is being filled around it.
    presetButton_ = button("colorEditActionButton", QString(), tr("Color edit presets"));
    presetButton_->setFixedSize(22, 22);
    presetButton_->setFocusPolicy(Qt::ClickFocus);
    QIcon gear;
    gear.addFile(QStringLiteral(":/res/gear_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    gear.addFile(QStringLiteral(":/res/gear_active.png"), QSize(), QIcon::Active, QIcon::Off);
    presetButton_->setIcon(gear);
    presetButton_->setIconSize(QSize(20, 20));
    presetButton_->setAutoRaise(true);
    presetButton_->setProperty("MenuIndicator", false);
    presetButton_->setPopupMode(QToolButton::InstantPopup);
    presetMenu_ = new QMenu(presetButton_);
    presetMenu_->setObjectName(QStringLiteral("colorEditPresetsMenu"));
    presetMenu_->setToolTipsVisible(true);
    presetButton_->setMenu(presetMenu_);
    convert_ = new QAction(tr("Convert to Color Constraint"), this);
    copy_ = new QAction(tr("Copy to Color Constraint"), this);
    connect(convert_, &QAction::triggered, this, &ColorEditorWidget::onConvertToColorConstraint);
    connect(copy_, &QAction::triggered, this, &ColorEditorWidget::onCopyToColorConstraint);
    connect(presetMenu_, &QMenu::aboutToShow, this, &ColorEditorWidget::colorEditActionMenuAboutToShow);
    connect(presetMenu_, &QMenu::aboutToHide, this, &ColorEditorWidget::colorEditActionMenuAboutToHide);
    layout->addWidget(topHolder);
    layout->addSpacing(4);
    layout->addWidget(createHorizontalLine(QStringLiteral("line")));
    layout->addSpacing(4);
    connect(add_, &QToolButton::clicked, this, &ColorEditorWidget::onAddConstraint);
    // activeIndex_ is read when the click arrives, not when the connection is made, so the buttons
    // act on the edit selected at that time.
    connect(remove_, &QToolButton::clicked, this, [this] { onRemoveConstraint(activeIndex_); });
    connect(up_, &QToolButton::clicked, this, [this] { onMoveConstraintUp(activeIndex_); });
    connect(down_, &QToolButton::clicked, this, [this] { onMoveConstraintDown(activeIndex_); });
    connect(reset_, &QToolButton::clicked, this, [this] { onResetConstraint(activeIndex_); });
    // Choosing the mode the edit already has ends in setCompositingMode without a publish or an
    // undo step.
    connect(mode_, &PicklistWidget::currentIndexEdited, this,
            [this] { setCompositingMode(activeIndex_, mode_->currentData().toInt()); });
    // With the mask tools the edits are swatches, ordered and matched from
    // their menus; the plain numbered cells and buttons stand aside.
    if (ColorEditorTools* tools = ColorEditorTools::installed()) {
        matchInput_ = new QAction(tr("Match on input values"), this);
        matchCumulative_ = new QAction(tr("Match on cumulative values"), this);
        matchInput_->setCheckable(true);
        matchCumulative_->setCheckable(true);
        // The menu may belong to a cell other than the active one, so these actions work on
        // contextEdit_, which aboutToShow sets before the menu can be used.
        connect(matchInput_, &QAction::triggered, this, [this] { setCompositingMode(contextEdit_, 0); });
        connect(matchCumulative_, &QAction::triggered, this, [this] { setCompositingMode(contextEdit_, 1); });
        ColorEditorTools::ChooserHooks hooks;
        hooks.add = [this] { onAddConstraint(); };
        hooks.reset = [this](int index) { onResetConstraint(index); };
        hooks.remove = [this](int index) { onRemoveConstraint(index); };
        hooks.changeActive = [this](int index) { onChangeActiveConstraint(index); };
        hooks.moveUp = [this](int index) { onMoveConstraintUp(index); };
        hooks.moveDown = [this](int index) { onMoveConstraintDown(index); };
        hooks.aboutToShow = [this](int index) {
            contextEdit_ = index;
            ColorEdit edit;
            edits_.colorEditAt(index - 1, edit);
            // An index outside the list leaves both modes unchecked, so the values of the local
            // edit never show as those of a real one.
            const bool known = index >= 1 && index <= edits_.numEdits();
            matchInput_->setChecked(known && edit.compositingMode == 0);
            matchCumulative_->setChecked(known && edit.compositingMode == 1);
        };
        hooks.additionalActions = { matchInput_, matchCumulative_ };
        chooser_ = tools->createChooser(this, hooks);
    }
    if (chooser_) {
        // The strips above the range controls take room: the sides scroll
        // below the form's minimum rather than cut a control.
        top->insertWidget(0, chooser_, 1);
        // The plain controls are hidden rather than left out, because refreshControls sets their
        // state whether or not the chooser is there.
        for (QWidget* plain : std::initializer_list<QWidget*>{ add_, remove_, up_, down_, reset_, mode_ })
            plain->hide();
    }

    // The rows stand in the order of the axis constants, since axes[axis] picks them by number. A
    // feather may reach a tenth of the range beyond each end: luminance 0 to 100 gives -10 to 110,
    // saturation 0 to 70 gives -7 to 77. Hue is a circle and has no room beyond 0 to 360. The
    // texts are only marked for translation here and go through tr() where they are used.
    const struct
    {
        const char* name;
        const char* label;
        double featherMinimum, rangeMinimum, rangeMaximum, featherMaximum;
        const char* directionToolTip;
    } axes[3] = {
        { "luminance", QT_TR_NOOP("Luminance"), -10, 0, 100, 110,
          QT_TR_NOOP("Reverse the mapping of the luminance from left-to-right to right-to-left") },
        { "saturation", QT_TR_NOOP("Saturation"), -7, 0, 70, 77,
          QT_TR_NOOP("Reverse the mapping of the saturation from left-to-right to right-to-left") },
        { "hue", QT_TR_NOOP("Hue"), 0, 0, 360, 360,
          QT_TR_NOOP("Reverse the mapping of the hue from clockwise to counter-clockwise") },
    };
    // The link (lock) and mapping direction (rotate) buttons, on and off.
    const auto icon = [](const char* off, const char* offActive, const char* on, const char* onActive) {
        QIcon made;
        made.addFile(QStringLiteral(":/res/%1.png").arg(QLatin1String(off)), QSize(), QIcon::Normal, QIcon::Off);
        made.addFile(QStringLiteral(":/res/%1.png").arg(QLatin1String(offActive)), QSize(), QIcon::Active, QIcon::Off);
        made.addFile(QStringLiteral(":/res/%1.png").arg(QLatin1String(on)), QSize(), QIcon::Normal, QIcon::On);
        made.addFile(QStringLiteral(":/res/%1.png").arg(QLatin1String(onActive)), QSize(), QIcon::Active, QIcon::On);
        return made;
    };
    const QIcon linkIcon = icon("unlocked-normal", "unlocked-active", "locked-normal", "locked-active");
    const QIcon directionIcon = icon("rotate-left-normal-20x20", "rotate-left-active-20x20",
                                     "rotate-right-normal-20x20", "rotate-right-active-20x20");
    const auto iconButton = [](const QString& name, const QIcon& shown, const QString& tip) {
        auto* made = new QToolButton;
        made->setObjectName(name);
        made->setIcon(shown);
        made->setIconSize(QSize(20, 20));
        made->setFixedSize(24, 24);
        made->setCheckable(true);
        made->setAutoRaise(true);
        made->setToolTip(tip);
        return made;
    };
    // The hue's typed values, shown and read in the same locale.
    auto* hueValidator = new QDoubleValidator(0, 360, 2, this);
    // Standard notation keeps exponents such as 1e2 out of the fields.
    hueValidator->setNotation(QDoubleValidator::StandardNotation);
    // Builds one hue side: the wheel, with its range row and feather row of typed values below.
    // The same function serves both sides; from decides the object names, the side of the indent
    // and the slot in hueFields_. The fields fetch the value to show through the callback to
    // shownHue, so they follow the active edit instead of keeping a number of their own.
    const auto hueColumn = [this, hueValidator](QuadWheelParameterControl* wheel, bool from, int indent) {
        const QString side = from ? QStringLiteral("from") : QStringLiteral("to");
        auto* column = new QWidget;
        column->setObjectName(side + QStringLiteral("HueHolder"));
        auto* layout = new QVBoxLayout(column);
        layout->setObjectName(side + QStringLiteral("HueLayout"));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(wheel, 1);
        auto* fields = new QuadValueFields(column, hueValidator, hueValidator,
                                           [this, from](QuadValues::Handle handle) { return shownHue(from, handle); },
                                           false);
        const struct
        {
            QuadValues::Handle handle;
            const char* name;
        } names[4] = { { QuadValues::Left, "FromLineEdit" }, { QuadValues::Right, "ToLineEdit" },
                       { QuadValues::LeftFeather, "FeatherFromLineEdit" },
                       { QuadValues::RightFeather, "FeatherToLineEdit" } };
        for (const auto& name : names) {
            QLineEdit* field = fields->field(name.handle);
            field->setObjectName(side + QLatin1String(name.name));
            field->setProperty("isFrom", from);
            // As wide as the other ranges' fields, so "360.00" shows whole.
            const int width = field->fontMetrics().horizontalAdvance(QStringLiteral("-100.00")) + 14;
            field->setMinimumWidth(width);
            field->setMaximumWidth(width);
        }
        // The range and feather rows, under the wheel.
        auto* controls = new QWidget(column);
        controls->setObjectName(side + QStringLiteral("ControlHolder"));
        auto* rows = new QVBoxLayout(controls);
        rows->setObjectName(side + QStringLiteral("ControlLayout"));
        rows->setSpacing(0);
        // The labels stand on the outer edges, so the sides are mirror images: a label width of 70
        // gives the from side a left margin of 70 and the to side a right margin of 70.
        rows->setContentsMargins(from ? indent : 0, 0, from ? 0 : indent, 0);
        const QString capitalised = from ? QStringLiteral("From") : QStringLiteral("To");
        for (bool range : { true, false }) {
            auto* row = new QWidget(controls);
            row->setObjectName((range ? QStringLiteral("top") : QStringLiteral("bottom")) + capitalised
                               + QStringLiteral("ControlHolder"));
            row->setLayout(range ? fields->rangeRow(row) : fields->featherRow(row));
            rows->addWidget(row);
        }
        layout->addWidget(controls);
        // Typed numbers are handed to the wheel instead of being written into the edit here, so
        // the wheel stays the one source of hue values for onHueUpdateValues. With the wheel as
        // context, the connection ends when the wheel is deleted.
        connect(fields, &QuadValueFields::requested, wheel, [wheel](QuadValues::Handle handle, double value) {
            wheel->applyValueChange(handle, value, Qt::NoModifier);
        });
        // Place 0 is the from side and 1 the to side; hueField, refreshControls and the destructor
        // count on it.
        hueFields_[from ? 0 : 1] = fields;
        return column;
    };
    // One label width for the three axes, so the controls line up; the hue's
    // value rows are indented by it on the side the labels stand.
    QStringList axisNames;
    for (const auto& spec : axes)
        axisNames << tr(spec.label);
    // Without a window the widest translated name decides, measured with a right margin of 6
    // pixels. All the names have to be measured before the first control is built, as each control
    // takes the width in its constructor.
    int labelWidth = 0;
    if (window_) {
        labelWidth = window_->sliderLabelWidth(axisNames);
    } else {
        QLabel measure;
        measure.setContentsMargins(0, 0, 6, 0);
        for (const QString& name : axisNames) {
            measure.setText(name);
            labelWidth = std::max(labelWidth, measure.sizeHint().width());
        }
    }
    // The from side, the lock buttons between, the to side; the axes from
    // the top: hue, saturation, luminance.
    auto* fromToHolder = new QWidget;
    fromToHolder->setObjectName(QStringLiteral("fromToHolder"));
    auto* sidesContent = new QWidget;
    sidesContent->setObjectName(QStringLiteral("fromToContent"));
    auto* grid = new QGridLayout(sidesContent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(0);
    for (const auto& heading : { std::make_pair(QT_TR_NOOP("Convert From Color..."), 0),
                                 std::make_pair(QT_TR_NOOP("To Color..."), 2) }) {
        auto* label = new QLabel(tr(heading.first));
        label->setObjectName(heading.second == 0 ? QStringLiteral("label_7") : QStringLiteral("label_8"));
        label->setProperty("Section", true);
        grid->addWidget(label, 0, heading.second);
    }
    // From the heading: 6 pixels to the hue, 16 between the axes.
    grid->setRowMinimumHeight(1, 6);
    grid->setRowMinimumHeight(3, 16);
    grid->setRowMinimumHeight(5, 16);
    for (int axis = 0; axis < 3; ++axis) {
        const auto& spec = axes[axis];
        // Turns the axis order upside down on screen and skips the gap rows: hue (2) goes to row
        // 2, saturation (1) to row 4 and luminance (0) to row 6. Row 0 holds the headings.
        const int row = 2 + 2 * (Hue - axis);
        for (bool from : { true, false }) {
            QuadParameterControl* control = nullptr;
            QWidget* cell = nullptr;
            if (axis == Hue) {
                // Named as the usage events name the axis, from and to alike.
                auto* wheel = new QuadWheelParameterControl(QStringLiteral("Color Editor"), QLatin1String(spec.label),
                                                            tr(spec.label), labelWidth, !from, 360);
                control = wheel;
                cell = hueColumn(wheel, from, labelWidth);
            } else {
                auto* range = new QuadRangeParameterControl(QStringLiteral("Color Editor"), QLatin1String(spec.label),
                                                            tr(spec.label), labelWidth, !from, spec.featherMinimum,
                                                            spec.rangeMinimum, spec.rangeMaximum, spec.featherMaximum);
                // Room for "-100.00" inside the field's frame.
                for (QuadValues::Handle handle :
                     { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather })
                    if (QLineEdit* field = range->field(handle)) {
                        const int width = field->fontMetrics().horizontalAdvance(QStringLiteral("-100.00")) + 14;
                        field->setMinimumWidth(width);
                        field->setMaximumWidth(width);
                    }
                control = range;
                cell = new QWidget;
                const QString holder = (from ? QStringLiteral("from") : QStringLiteral("to"))
                                       + (axis == Luminance ? QStringLiteral("Luminance") : QStringLiteral("Saturation"));
                cell->setObjectName(holder + QStringLiteral("Holder"));
                auto* cellLayout = new QVBoxLayout(cell);
                cellLayout->setObjectName(holder + QStringLiteral("Layout"));
                cellLayout->setContentsMargins(0, 0, 0, 0);
                cellLayout->setSpacing(0);
                cellLayout->addWidget(range);
            }
            control->setObjectName(QLatin1String(spec.name) + (from ? QStringLiteral("FromRange")
                                                                   : QStringLiteral("ToRange")));
            // Both sides of an axis report to the same slot; onSenderValues reads this property to
            // tell them apart. Without it, the values of a from control would be written to the to
            // side.
            control->setProperty("which", from ? QStringLiteral("from") : QStringLiteral("to"));
            connect(control, &QuadParameterControl::updateValues, this,
                    axis == Luminance    ? &ColorEditorWidget::onLuminanceUpdateValues
                    : axis == Saturation ? &ColorEditorWidget::onSaturationUpdateValues
                                         : &ColorEditorWidget::onHueUpdateValues);
            // The range's own undo points pass through.
            connect(control, &QuadParameterControl::AddUndoStep, this, &ColorEditorWidget::AddUndoStep);
            (from ? from_ : to_)[axis] = control;
            QWidget* strip = nullptr;
            if (ColorEditorTools* tools = ColorEditorTools::installed()) {
                const auto notice = [this](const QString& text) {
                    if (window_)
                        window_->showUIActionNotification(text, 2000);
                };
                strip = tools->createRangeTools(this, axis, from, control, notice);
            }
            if (from) {
                control->setToolsWidget(strip);
            } else {
                // The to side's tools carry the axis's direction button.
                const QString capitalised = QLatin1String(spec.label);
                // The object name is built from the untranslated label, so it is
                // toHueDirectionButton in each language, while the tooltip is translated.
                reverse_[axis] = iconButton(QStringLiteral("to%1DirectionButton").arg(capitalised), directionIcon,
                                            tr(spec.directionToolTip));
                // clicked comes from the user or a click() call and not from setChecked, so
                // refreshControls can set the button's state without starting a new change. The
                // link buttons rely on the same.
                connect(reverse_[axis], &QToolButton::clicked, this,
                        axis == Luminance    ? &ColorEditorWidget::onLuminanceDirectionClicked
                        : axis == Saturation ? &ColorEditorWidget::onSaturationDirectionClicked
                                             : &ColorEditorWidget::onHueDirectionClicked);
                auto* holder = new QWidget;
                auto* column = new QVBoxLayout(holder);
                column->setContentsMargins(0, 0, 0, 0);
                column->setSpacing(0);
                if (strip)
                    column->addWidget(strip);
                column->addWidget(reverse_[axis]);
                control->setToolsWidget(holder);
            }
            // The from side takes column 0 and the to side column 2; column 1 between them is left
            // for the link button.
            grid->addWidget(cell, row, from ? 0 : 2);
        }
        link_[axis] = iconButton(QLatin1String(spec.name) + QStringLiteral("LinkButton"), linkIcon,
                                 tr("Keep settings in sync"));
        if (axis == Hue) {
            // Midway beside the wheels.
            grid->addWidget(link_[axis], row, 1, Qt::AlignCenter);
        } else {
            // 32 pixels over the foot of its row, beside the slider.
            auto* place = new QWidget;
            auto* placeLayout = new QVBoxLayout(place);
            placeLayout->setContentsMargins(0, 0, 0, kLinkFromRowFoot);
            placeLayout->setSpacing(0);
            placeLayout->addStretch(1);
            placeLayout->addWidget(link_[axis]);
            grid->addWidget(place, row, 1);
        }
        connect(link_[axis], &QToolButton::clicked, this,
                axis == Luminance    ? &ColorEditorWidget::onLuminanceLinkClicked
                : axis == Saturation ? &ColorEditorWidget::onSaturationLinkClicked
                                     : &ColorEditorWidget::onHueLinkClicked);
    }
    // The two sides share the spare width equally, and the link column stays as wide as its
    // buttons.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    // Room to spare goes to the hue wheels.
    grid->setRowStretch(2, 1);
    // Below the form's minimum the sides scroll; no control is cut.
    auto* sidesLayout = new QHBoxLayout(fromToHolder);
    sidesLayout->setContentsMargins(0, 0, 0, 0);
    // A window sized to its hint still opens with the sides whole.
    auto* sides = new ContentSizedScrollArea;
    sides->setObjectName(QStringLiteral("fromToScrollArea"));
    sides->setFrameShape(QFrame::NoFrame);
    // The content follows the width and height of the area while there is room, so the stretch
    // factors above still work; scroll bars come in only below its minimum size.
    sides->setWidgetResizable(true);
    sides->setWidget(sidesContent);
    // The dialog's own background shows through.
    sides->viewport()->setAutoFillBackground(false);
    sidesContent->setAutoFillBackground(false);
    sidesLayout->addWidget(sides);
    layout->addWidget(fromToHolder, 1);
    layout->addSpacing(4);
    layout->addWidget(createHorizontalLine(QStringLiteral("line_2")));
    layout->addSpacing(4);
    layout->addWidget(bottomHolder);
    // Fills the controls from the default list, so the editor shows a complete state before the
    // first value arrives.
    refreshControls();
}

// The fields are children and are deleted by the base class destructor, after this class's own
// members are gone. Their callback and connections reach back into the editor, so they are cut
// here, while it is still whole.
ColorEditorWidget::~ColorEditorWidget()
{
    // A focused field finishing its edit while the editor goes would
    // publish from a half-destroyed editor.
    for (QuadValueFields* fields : hueFields_)
        if (fields) {
            fields->detach();
            disconnect(fields, nullptr, nullptr, nullptr);
        }
}

QVector<int> ColorEditorWidget::GetParameterKeys() const
{
    return { Key };
}

// Rebuilds edits_ from storedValue_. An empty text, an inactive editor, text that does not parse
// and a missing or empty colorEdits list all give the default list. storedValue_ is left as it is,
// so an inactive editor gets its edits back on the next setActive(true).
void ColorEditorWidget::load()
{
    if (storedValue_.isEmpty() || !active_) {
        edits_ = defaultEdits_;
        return;
    }
    QJsonParseError error;
    // The text is parsed here only to judge it; once accepted, edits_ reads it again on its own.
    const QJsonDocument document = QJsonDocument::fromJson(storedValue_.toUtf8(), &error);
    const QJsonArray list = document.object().value(QStringLiteral("colorEdits")).toArray();
    // Text that is no list of edits reads as the default list, never as
    // none: an empty list would publish as a list without edits.
    if (error.error != QJsonParseError::NoError || !document.isObject() || list.isEmpty()) {
        edits_ = defaultEdits_;
        return;
    }
    // Every edit is kept, however many: the next change writes them all back.
    edits_.fromJson(storedValue_);
}

// Takes a value from outside, including the editor's own publishes coming back. Text equal to
// lastPublished_ is such a return and leaves the link states alone: an axis the user has just
// unlocked still has equal ranges, and working the links out again would lock it at once. Any
// other text, say from an undo, asks for new link states.
void ColorEditorWidget::SetValueWithKey(int key, QVariant value)
{
    if (key != Key)
        return;
    storedValue_ = value.toString();
    if (storedValue_ != lastPublished_)
        linkRefreshPending_ = true;
    load();
    // An inactive editor keeps the text and the pending flag but shows nothing; setActive redraws
    // from them later.
    if (!active_)
        return;
    // The default list has a single edit, so an active index of 3 left from a longer list has to
    // go back to 1 before anything reads the active edit.
    if (edits_ == defaultEdits_) {
        activeIndex_ = 1;
        refreshLinkStates();
    } else if (linkRefreshPending_) {
        refreshLinkStates();
        linkRefreshPending_ = false;
    }
    refreshControls();
}

// Reloads in both directions. Going inactive puts the default list into edits_ without publishing
// it, so the stored value stays as it was; going active reads the stored text again and works out
// the links, as the text may have changed meanwhile.
void ColorEditorWidget::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    load();
    if (active_) {
        refreshLinkStates();
        refreshControls();
    }
}

// The default list goes out as an empty text, which load reads back as the default list.
void ColorEditorWidget::publish()
{
    // Set before the signal goes out: a receiver may push the value straight back within the emit,
    // and SetValueWithKey must already know it as the editor's own.
    lastPublished_ = edits_ == defaultEdits_ ? QString() : edits_.toJson();
    emit ValueChanged(Key, lastPublished_);
}

// The step text joins the editor's name and the change with two semicolons, for example "Color
// Editor;;Added" untranslated. Callers publish first, so the new value is out before the step is
// announced.
void ColorEditorWidget::undo(const QString& change)
{
    emit AddUndoStep(QStringLiteral("%1;;%2").arg(tr("Color Editor"), change));
}

// Gives a copy, so changes to it have no effect until setActiveEdit writes them back. An
// activeIndex_ of 3 reads place 2 of the list.
ColorEdit ColorEditorWidget::activeEdit() const
{
    ColorEdit edit;
    edits_.colorEditAt(activeIndex_ - 1, edit);
    return edit;
}

void ColorEditorWidget::setActiveEdit(const ColorEdit& edit)
{
    edits_.setColorEditAt(activeIndex_ - 1, edit);
}

// Works the links out from the edit, which has no link flag of its own. An axis counts as linked
// when its two ranges are equal and its mapping is not reversed: 10, 20, 30, 40 on both sides is
// linked, the same points with the direction reversed are not. The result for a freshly unlocked
// axis would be linked again, so this must not run after the editor's own range changes.
void ColorEditorWidget::refreshLinkStates()
{
    ColorEdit edit = activeEdit();
    for (int axis = 0; axis < 3; ++axis)
        linked_[axis] = axisOf(edit.to, axis) == axisOf(edit.from, axis) && !reversedOf(edit, axis);
}

// Brings all the controls in line with edits_, activeIndex_ and linked_, without publishing. Link
// states are only shown here, not worked out, so a caller that needs new ones calls
// refreshLinkStates first.
void ColorEditorWidget::refreshControls()
{
    const int count = edits_.numEdits();
    while (cells_.size() > count)
        delete cells_.takeLast();
    while (cells_.size() < count) {
        auto* cell = new QToolButton;
        // Cells are added and removed only at the end, so the index caught by the click handler
        // stays right for the life of the cell. Going from three edits to five makes cells 4 and
        // 5.
        const int index = cells_.size() + 1;
        cell->setObjectName(QStringLiteral("colorEditCell%1").arg(index));
        cell->setText(QString::number(index));
        cell->setCheckable(true);
        connect(cell, &QToolButton::clicked, this, [this, index] { onChangeActiveConstraint(index); });
        cellRow_->addWidget(cell);
        cells_.append(cell);
    }
    for (int i = 0; i < cells_.size(); ++i) {
        cells_.at(i)->setChecked(i + 1 == activeIndex_);
        // The cells are kept up to date even when the chooser stands in for them, but then stay
        // hidden.
        cells_.at(i)->setVisible(!chooser_);
    }
    if (chooser_)
        if (ColorEditorTools* tools = ColorEditorTools::installed())
            tools->showColorEdits(chooser_, edits_, activeIndex_);
    // The last edit cannot be removed, as the list must hold at least one. With three edits and
    // the first one active, moving up is off and moving down is on.
    remove_->setEnabled(count >= 2);
    up_->setEnabled(activeIndex_ > 1);
    down_->setEnabled(activeIndex_ < count);
    ColorEdit edit = activeEdit();
    // The entry is looked up by its mode number, not by its row, so the order of the list may
    // change without touching the stored modes.
    mode_->setCurrentIndex(mode_->findData(edit.compositingMode));
    for (int axis = 0; axis < 3; ++axis) {
        for (bool from : { true, false }) {
            QuadValues shown = QuadValues::displayedPoints(axisOf(from ? edit.from : edit.to, axis));
            QuadParameterControl* control = (from ? from_ : to_)[axis];
            if (auto* wheel = qobject_cast<QuadWheelParameterControl*>(control)) {
                // 2π in single precision shows as a hair over 360, which the
                // wheel would wrap to 0 and so lose the whole circle.
                for (QuadValues::Handle h :
                     { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather })
                    shown[h] = qBound(0.0, shown[h], 360.0);
                wheel->setValues(shown);
            }
            else if (auto* range = qobject_cast<QuadRangeParameterControl*>(control))
                range->setValues(shown);
        }
        // A lock shows the remembered state rather than a comparison of the ranges, so an axis can
        // be unlocked while both sides are still equal.
        link_[axis]->setChecked(linked_[axis]);
        reverse_[axis]->setChecked(reversedOf(edit, axis));
    }
    for (bool from : { true, false })
        if (QuadValueFields* fields = hueFields_[from ? 0 : 1])
            for (int handle = 1; handle <= 4; ++handle)
                fields->show(QuadValues::Handle(handle), shownHue(from, handle));
    // The overlay depends on the active edit, so its parameters are renewed whenever the shown
    // edit may have changed.
    updateMaskParameters();
}

// Appends a default edit and makes it the active one.
void ColorEditorWidget::onAddConstraint()
{
    edits_.append(defaultEdit_);
    // Moved before the publish, because a value pushed back within the emit redraws the controls
    // with this index.
    activeIndex_ = edits_.numEdits();
    // The returning text will equal lastPublished_, which on its own would leave the links of the
    // formerly active edit in place. The flag asks for new ones. The other handlers that put
    // different contents under the active index set it for the same reason.
    linkRefreshPending_ = true;
    publish();
    undo(tr("Added"));
    updateMaskParameters();
}

void ColorEditorWidget::onResetConstraint(int index)
{
    ColorEdit edit;
    edits_.colorEditAt(index - 1, edit);
    if (index < 1 || index > edits_.numEdits() || edit == defaultEdit_) {
        // Nothing to reset: no step for a stale or default entry.
        refreshLinkStates();
        refreshControls();
        return;
    }
    edits_.setColorEditAt(index - 1, defaultEdit_);
    // Link states exist for the active edit only; resetting another one leaves the shown locks as
    // they are.
    if (index == activeIndex_)
        linkRefreshPending_ = true;
    publish();
    undo(tr("Reset"));
}

void ColorEditorWidget::onRemoveConstraint(int index)
{
    // The list never empties; a stale index changes nothing.
    if (edits_.numEdits() < 2 || index < 1 || index > edits_.numEdits())
        return;
    // The active index follows its edit. With edit 3 active, removing 2 makes it 2, still the same
    // edit; removing 4 leaves it at 3; removing 3 itself makes edit 2 active, and that one needs
    // its own link states.
    edits_.removeAt(index - 1);
    if (activeIndex_ >= index && activeIndex_ > 1) {
        if (index == activeIndex_)
            linkRefreshPending_ = true;
        --activeIndex_;
    }
    publish();
    undo(tr("Removed"));
    updateMaskParameters();
}

// The choice of edit is not part of the value, so nothing is published and no undo step is added.
// That also means no value comes back, and the links and controls have to be refreshed here.
void ColorEditorWidget::onChangeActiveConstraint(int index)
{
    if (index < 1 || index > edits_.numEdits())
        return;
    // The check mark named the preset of the edit chosen before.
    if (presets_)
        presets_->clearSelection();
    activeIndex_ = index;
    refreshLinkStates();
    refreshControls();
}

// Swaps the edit with the one before it and keeps the same edit active. With edit 2 active, moving
// 3 up turns the active index into 3, and moving 2 up turns it into 1. As the active edit itself
// stays the same, its link states remain right.
void ColorEditorWidget::onMoveConstraintUp(int index)
{
    if (index < 2 || index > edits_.numEdits())
        return;
    edits_.moveUp(index - 1);
    if (index == activeIndex_)
        activeIndex_ = index - 1;
    else if (index - 1 == activeIndex_)
        activeIndex_ = index;
    publish();
    undo(tr("Moved"));
}

// Moving an edit down is moving the next one up, so one method holds the index rules. With three
// edits, moving down 3 asks for 4 and is refused; a stale 0 asks for 1 and is refused too.
void ColorEditorWidget::onMoveConstraintDown(int index)
{
    onMoveConstraintUp(index + 1);
}

void ColorEditorWidget::onReset()
{
    // An already empty list gives no undo step; the refresh only puts the controls back in line.
    if (edits_ == defaultEdits_) {
        refreshLinkStates();
        refreshControls();
        return;
    }
    // The active index is not touched here. SetValueWithKey sets it to 1 when the default list
    // comes back as an empty text.
    edits_ = defaultEdits_;
    linkRefreshPending_ = true;
    publish();
    undo(tr("Reset"));
}

// Takes one edit as JSON. If nothing has been set yet, it replaces the single default edit instead
// of leaving that in front as a first edit without effect; otherwise it goes to the end and
// becomes active.
void ColorEditorWidget::addColorEdit(const QString& colorEditJson)
{
    ColorEdit edit;
    edit.fromJson(colorEditJson);
    if (edits_ == defaultEdits_) {
        edits_.setColorEditAt(0, edit);
    } else {
        edits_.append(edit);
        activeIndex_ = edits_.numEdits();
    }
    linkRefreshPending_ = true;
    publish();
    undo(tr("Added"));
}

// Works on the edit at index, which need not be the active one when the call comes from a cell's
// menu. Ranges and directions stay the same, so no new link states are asked for.
void ColorEditorWidget::setCompositingMode(int index, int mode)
{
    ColorEdit edit;
    if (index < 1 || index > edits_.numEdits())
        return;
    edits_.colorEditAt(index - 1, edit);
    if (edit.compositingMode == mode)
        return;
    edit.compositingMode = mode;
    edits_.setColorEditAt(index - 1, edit);
    publish();
    undo(tr("Mode"));
}

// Takes the four points of one control into the active edit. On a linked axis a change of the from
// side is copied to the to side: 10, 20, 40, 50 lands on both. A change of the to side alone
// breaks the link. The undo step is left to the control, since many of these calls can belong to
// one drag.
void ColorEditorWidget::onRangeValues(int axis, bool from, const QuadValues& values)
{
    ColorEdit edit = activeEdit();
    const float p0 = float(values.leftFeather), p1 = float(values.left), p2 = float(values.right),
                p3 = float(values.rightFeather);
    if (from) {
        axisOf(edit.from, axis).setDisplayPoints(p0, p1, p2, p3);
        if (linked_[axis])
            axisOf(edit.to, axis).setDisplayPoints(p0, p1, p2, p3);
    } else {
        axisOf(edit.to, axis).setDisplayPoints(p0, p1, p2, p3);
        linked_[axis] = false;
        // The lock has to open at once; the value coming back would show it, but only later and
        // only if it does come back.
        link_[axis]->setChecked(false);
    }
    setActiveEdit(edit);
    publish();
}

// Unlocking is only remembered: the edit stays the same, so there is nothing to publish. Locking
// copies the from range over the to range and clears the reversal, which are the conditions
// refreshLinkStates tests for.
void ColorEditorWidget::onLinkClicked(int axis, bool checked)
{
    linked_[axis] = checked;
    if (!checked)
        return;
    ColorEdit edit = activeEdit();
    // The two sides may already match, as after unlocking and locking again; that must not leave
    // an empty undo step.
    if (axisOf(edit.to, axis) == axisOf(edit.from, axis) && !reversedOf(edit, axis))
        return;
    TrapazoidPoints& to = axisOf(edit.to, axis);
    const TrapazoidPoints& source = axisOf(edit.from, axis);
    // The stored points are copied, not the displayed ones, so no conversion comes between and the
    // two ranges compare equal afterwards.
    to.setPoints(source.min(), source.low(), source.high(), source.max());
    reversedOf(edit, axis) = false;
    setActiveEdit(edit);
    publish();
    undo(tr("Linked"));
}

// Either direction breaks the link, also when the reversal is switched off again: a later change
// of the from side then no longer carries over until the user locks the axis.
void ColorEditorWidget::onDirectionClicked(int axis, bool checked)
{
    ColorEdit edit = activeEdit();
    reversedOf(edit, axis) = checked;
    linked_[axis] = false;
    setActiveEdit(edit);
    publish();
    // Ordered like the axis constants, as axis is the index. The texts are marked here and
    // translated in the call below.
    static const char* const changes[3] = { QT_TR_NOOP("Luminance Direction"), QT_TR_NOOP("Saturation Direction"),
                                            QT_TR_NOOP("Hue Direction") };
    undo(tr(changes[axis]));
}

// sender() is set only while a slot runs for a signal, so the slots below must be reached through
// their connections; a plain call finds no control and changes nothing.
void ColorEditorWidget::onSenderValues(int axis, const QuadValues& values)
{
    const QObject* control = sender();
    if (!control)
        return;
    onRangeValues(axis, control->property("which").toString() == QLatin1String("from"), values);
}

// The control's signal carries the values but not the axis, so each axis has its own slot that
// adds it; the side comes from the sender.
void ColorEditorWidget::onLuminanceUpdateValues(const QuadValues& values)
{
    onSenderValues(Luminance, values);
}

void ColorEditorWidget::onSaturationUpdateValues(const QuadValues& values)
{
    onSenderValues(Saturation, values);
}

void ColorEditorWidget::onHueUpdateValues(const QuadValues& values)
{
    onSenderValues(Hue, values);
}

// The link and direction slots also exist once per axis, because a button's clicked signal tells
// only the checked state.
void ColorEditorWidget::onLuminanceLinkClicked(bool checked)
{
    onLinkClicked(Luminance, checked);
}

void ColorEditorWidget::onSaturationLinkClicked(bool checked)
{
    onLinkClicked(Saturation, checked);
}

void ColorEditorWidget::onHueLinkClicked(bool checked)
{
    onLinkClicked(Hue, checked);
}

void ColorEditorWidget::onLuminanceDirectionClicked(bool checked)
{
    onDirectionClicked(Luminance, checked);
}

void ColorEditorWidget::onSaturationDirectionClicked(bool checked)
{
    onDirectionClicked(Saturation, checked);
}

void ColorEditorWidget::onHueDirectionClicked(bool checked)
{
    onDirectionClicked(Hue, checked);
}

// Null for the hue axis, whose control is a wheel and fails the cast.
QuadRangeParameterControl* ColorEditorWidget::rangeControl(int axis, bool from) const
{
    return qobject_cast<QuadRangeParameterControl*>((from ? from_ : to_)[axis]);
}

// The handle is a QuadValues::Handle number; refreshControls uses 1 to 4 for the four fields of a
// side.
QLineEdit* ColorEditorWidget::hueField(bool from, int handle) const
{
    QuadValueFields* fields = hueFields_[from ? 0 : 1];
    return fields ? fields->field(QuadValues::Handle(handle)) : nullptr;
}

QuadWheelParameterControl* ColorEditorWidget::hueWheel(bool from) const
{
    return qobject_cast<QuadWheelParameterControl*>((from ? from_ : to_)[Hue]);
}

// Reads the hue from the active edit, not from the wheel, and limits it as refreshControls does,
// so field and wheel agree: a full circle that converts to 360.00002 shows as 360 in both.
double ColorEditorWidget::shownHue(bool from, int handle) const
{
    ColorEdit edit = activeEdit();
    const QuadValues shown = QuadValues::displayedPoints(from ? edit.from.hue : edit.to.hue);
    return qBound(0.0, shown[QuadValues::Handle(handle)], 360.0);
}


// Ends what the editor has under way outside its own window. ColorEditorDialog calls it before it
// hides and releases the editor. The overlay box is clicked rather than unchecked with setChecked,
// because updateMaskParameters is connected to clicked.
void ColorEditorWidget::closeTools()
{
    if (ColorEditorTools* tools = ColorEditorTools::installed())
        tools->closeTools(this);
    // The preview leaves the overlay with the editor.
    if (showOverlay_->isChecked())
        showOverlay_->click();
}
