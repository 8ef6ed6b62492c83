/*
 * Builds a popover with a check box and a strength slider for each auto type the manager lists,
 * plus a bias slider for Exposure. User input goes to the manager, and the manager's change
 * signals come back to refresh the controls, so the manager holds the values and the widgets
 * mirror them. The maps from type to widget let those slots find the right control. The Auto
 * Enhance button starts a run, and a progress row at the bottom appears while the manager reports
 * work.
 */
#include "AutoPopover.h"

#include "DoubleSliderControl.h"
#include "IntSliderControl.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Recovers the type stored as an integer property on a control. A missing property would read as 0
// and pass for a real type value, so the property has to be set before the control's handlers can
// run.
AutoManager::AutoType typeOf(QObject* sender)
{
    return AutoManager::AutoType(sender->property("autoType").toInt());
}

} // namespace

// The manager must not be null: it is used without a check from here on.
AutoPopover::AutoPopover(AutoManager* manager, bool whiteBalanceAvailable, QWidget* parent)
    : Popover(parent), manager_(manager), whiteBalanceAvailable_(whiteBalanceAvailable)
{
    auto* contents = new QWidget;
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->setSpacing(0);
    setWidget(contents);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    contentsLayout->addLayout(grid);
    auto* typeHeader = new QLabel(tr("Type"));
    auto* strengthHeader = new QLabel(tr("Strength"));
    typeHeader->setProperty("Information", true);
    strengthHeader->setProperty("Information", true);
    grid->addWidget(typeHeader, 0, 0);
    grid->addWidget(strengthHeader, 0, 1);
    grid->setColumnMinimumWidth(1, 150);

    // Row 0 holds the headers. Exposure and WhiteBalance use two rows each, other types one. If
    // Exposure came first and a plain type second, Exposure would take row 1, its bias row 2 and
    // the plain type row 3.
    int row = 1;
    for (const AutoManager::AutoType type : manager_->autoTypes()) {
        auto* box = new QCheckBox(AutoManager::autoTypeName(type));
        box->setObjectName(QStringLiteral("checkBox%1").arg(int(type)));
        box->setProperty("autoType", int(type));
        box->setChecked(manager_->isChecked(type));
        // clicked is emitted for user clicks and not for setChecked(), so a refresh from the
        // manager is not sent back to it.
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) {
            manager_->setChecked(typeOf(box), checked);
        });
        grid->addWidget(box, row, 0);
        checkBoxes_.insert(type, box);

        auto* strength = new IntSliderControl(0, QString(), QString(), 0, 100, 0);
        strength->setObjectName(QStringLiteral("slider%1").arg(int(type)));
        strength->setCenteredStyleDisabled(true);
        strength->setProperty("autoType", int(type));
        // The starting value is set before the connection below, so filling the slider in does not
        // write to the manager.
        strength->SetValueWithKey(0, manager_->strength(type));
        connect(strength, &ParameterControl::ValueChanged, this, [this, strength](int, const QVariant& value) {
            manager_->setStrength(typeOf(strength), value.toInt());
        });
        // A reset asks the manager for 50 and then reads the strength back, so the slider shows
        // what the manager holds even if that differs from 50.
        connect(strength, &SliderControl::resetRequested, this, [this, strength] {
            const AutoManager::AutoType of = typeOf(strength);
            manager_->setStrength(of, 50);
            strength->SetValueWithKey(0, manager_->strength(of));
        });
        grid->addWidget(strength, row, 1);
        strengthSliders_.insert(type, strength);

        if (type == AutoManager::Exposure) {
            auto* biasRow = new QHBoxLayout;
            biasRow->setContentsMargins(0, 0, 0, 0);
            biasRow->setSpacing(0);
            biasRow->addSpacing(16);
            const QString tip = tr("How many stops darker or lighter to vary from the standard exposure target");
            auto* label = new QLabel(tr("Exposure Bias"));
            label->setToolTip(tip);
            biasRow->addWidget(label);
            grid->addLayout(biasRow, row + 1, 0);
            auto* bias = new DoubleSliderControl(0, QString(), tip, 0, 2, -2.0, 2.0, 0.1);
            bias->setObjectName(QStringLiteral("biasSlider%1").arg(int(type)));
            bias->setStepSizes(0.01, 0.05, 0.25);
            bias->setCenteredStyleDisabled(true);
            bias->setProperty("autoType", int(type));
            bias->SetValueWithKey(0, double(manager_->bias(type)));
            // The manager takes the bias as a float while the slider works in doubles, so 0.1
            // comes back as roughly 0.1000000015. Exact comparisons between the two sides would
            // fail.
            connect(bias, &ParameterControl::ValueChanged, this, [this, bias](int, const QVariant& value) {
                manager_->setBias(typeOf(bias), value.toFloat());
            });
            // Same pattern as the strength reset, with 0 as the neutral bias: neither darker nor
            // lighter than the standard target.
            connect(bias, &SliderControl::resetRequested, this, [this, bias] {
                const AutoManager::AutoType of = typeOf(bias);
                manager_->setBias(of, 0.0f);
                bias->SetValueWithKey(0, double(manager_->bias(of)));
            });
            grid->addWidget(bias, row + 1, 1);
            biasLabels_.insert(type, label);
            biasSliders_.insert(type, bias);
            row += 2;
        } else if (type == AutoManager::WhiteBalance) {
            auto* noteRow = new QHBoxLayout;
            noteRow->setContentsMargins(0, 0, 0, 0);
            noteRow->setSpacing(0);
            noteRow->addSpacing(18);
            const QString tip = tr("Auto White Balance relies on Kelvin temperature and tint data recorded\n"
                                   "by the camera at the time the image was captured. This information is\n"
                                   "usually only available in RAW and DNG files.");
            // Note and help button exist only if the manager lists WhiteBalance; otherwise both
            // members are tested as null in updateEnabled().
            kelvinNote_ = new QLabel(tr("Available only with Kelvin temp"));
            kelvinNote_->setProperty("Information", true);
            kelvinNote_->setToolTip(tip);
            helpButton_ = new QToolButton;
            QIcon help;
            help.addFile(QStringLiteral(":/res/help-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
            help.addFile(QStringLiteral(":/res/help-active.png"), QSize(), QIcon::Active, QIcon::Off);
            helpButton_->setIcon(help);
            helpButton_->setIconSize(QSize(18, 18));
            helpButton_->setFixedSize(18, 18);
            helpButton_->setAutoRaise(true);
            helpButton_->setProperty("MenuIndicator", false);
            helpButton_->setToolTip(tip);
            // Reacts to the press itself, so the explanation appears at the cursor at once,
            // without the usual hover delay.
            connect(helpButton_, &QToolButton::pressed, this,
                    [this] { QToolTip::showText(QCursor::pos(), helpButton_->toolTip(), helpButton_); });
            noteRow->addWidget(kelvinNote_);
            noteRow->addWidget(helpButton_);
            noteRow->addStretch();
            // Spans both columns because this row has no slider beside it.
            grid->addLayout(noteRow, row + 1, 0, 1, 2);
            row += 2;
        } else {
            row += 1;
        }
    }
    // Connected after the loop, when the maps these slots search are complete.
    connect(manager_, &AutoManager::checkedChanged, this, &AutoPopover::onCheckedChanged);
    connect(manager_, &AutoManager::strengthChanged, this, &AutoPopover::onStrengthChanged);
    connect(manager_, &AutoManager::biasChanged, this, &AutoPopover::onBiasChanged);

    auto* enhanceRow = new QHBoxLayout;
    autoEnhanceButton_ = new QToolButton;
    autoEnhanceButton_->setObjectName(QStringLiteral("autoEnhanceButton"));
    autoEnhanceButton_->setText(tr("Auto Enhance"));
    autoEnhanceButton_->setProperty("Link", true);
    connect(autoEnhanceButton_, &QToolButton::clicked, this, [this] {
        // The popover is asked to close before the manager starts the run.
        close();
        manager_->startAutoEnhance();
    });
    enhanceRow->addWidget(autoEnhanceButton_);
    enhanceRow->addStretch();
    contentsLayout->addLayout(enhanceRow);

    progressWidget_ = new QWidget;
    auto* progressRow = new QHBoxLayout(progressWidget_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(0);
    progressLabel_ = new QLabel;
    auto* cancel = new QToolButton;
    cancel->setIcon(QIcon(QPixmap(QStringLiteral(":/res/clear.png"))));
    cancel->setIconSize(QSize(17, 17));
    // Goes straight to the manager. The progress row is not touched here; it changes when
    // inProgressChanged arrives.
    connect(cancel, &QToolButton::clicked, manager_, &AutoManager::cancel);
    progressRow->addWidget(progressLabel_);
    progressRow->addStretch();
    progressRow->addWidget(cancel);
    contentsLayout->addWidget(progressWidget_);
    // Sets the first state by hand, since a run may already be going when the popover is built and
    // no signal would announce it.
    updateProgress();
    connect(manager_, &AutoManager::inProgressChanged, this, &AutoPopover::updateProgress);

    contentsLayout->addStretch();
    contents->adjustSize();
    // Fixes the size from the finished contents plus 20 pixels of width: a hint of 300 gives 320.
    // This happens before updateEnabled() can hide the Kelvin note, so the height includes the
    // note, and later changes of visibility do not resize the contents.
    contents->setFixedSize(contents->sizeHint().width() + 20, contents->sizeHint().height());
    // Has to come after the button is created, because updateEnabled() uses it without a null
    // check.
    updateEnabled();
}

void AutoPopover::updateEnabled()
{
    // Each check box governs the controls of its own type. Types without a bias slider yield null
    // from the bias maps and are skipped. One checked box is enough to enable Auto Enhance.
    bool anyChecked = false;
    for (auto it = checkBoxes_.cbegin(); it != checkBoxes_.cend(); ++it) {
        const bool on = it.value()->isChecked();
        anyChecked = anyChecked || on;
        if (SliderControl* strength = strengthSliders_.value(it.key()))
            strength->setEnabled(on);
        if (QLabel* label = biasLabels_.value(it.key()))
            label->setEnabled(on);
        if (SliderControl* bias = biasSliders_.value(it.key()))
            bias->setEnabled(on);
    }
    autoEnhanceButton_->setEnabled(anyChecked);
    // White balance needs kelvin data: its own availability decides last.
    if (QCheckBox* box = checkBoxes_.value(AutoManager::WhiteBalance))
        box->setEnabled(whiteBalanceAvailable_);
    if (SliderControl* strength = strengthSliders_.value(AutoManager::WhiteBalance))
        strength->setEnabled(whiteBalanceAvailable_);
    if (kelvinNote_)
        kelvinNote_->setVisible(!whiteBalanceAvailable_);
    if (helpButton_)
        helpButton_->setVisible(!whiteBalanceAvailable_);
}

void AutoPopover::onCheckedChanged(AutoManager::AutoType autoType, bool checked)
{
    // The state may have been changed elsewhere, so the box is brought into line first;
    // updateEnabled() reads the boxes, not the manager, and would otherwise work from the old
    // state.
    if (QCheckBox* box = checkBoxes_.value(autoType))
        box->setChecked(checked);
    updateEnabled();
}

void AutoPopover::onStrengthChanged(AutoManager::AutoType autoType, int strength)
{
    // A type without a slider here is ignored.
    if (SliderControl* slider = strengthSliders_.value(autoType))
        slider->SetValueWithKey(0, strength);
}

void AutoPopover::onBiasChanged(AutoManager::AutoType autoType, float bias)
{
    // Only Exposure has an entry in this map, so a bias change for another type does nothing.
    if (SliderControl* slider = biasSliders_.value(autoType))
        slider->SetValueWithKey(0, double(bias));
}

void AutoPopover::updateProgress()
{
    // The count appears from two upwards: 1 gives "Processing", 3 gives "Processing 3", and 0
    // hides the row together with its cancel button.
    const int n = manager_->inProgress();
    progressLabel_->setText(n >= 2 ? tr("Processing") + QStringLiteral(" %1").arg(n) : tr("Processing"));
    progressWidget_->setVisible(n > 0);
}
