/*
 * Builds a panel's content frame and header bar, and turns the toggle and the reset button into
 * signals. A click on the toggle goes through OnOffChanged, which greys the content, reports the
 * value and then the undo step; a pushed value goes through SetValueWithKey and reports nothing.
 * Reset and resetParameterKeys both work from resetControls, so the keys BFRollUpMonitor checks to
 * show the button belong to the controls the button resets.
 */
#include "BFRollUpControl.h"

#include "BFRollUpMonitor.h"
#include "CheckboxControl.h"
#include "LogToConsole.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

BFRollUpControl::BFRollUpControl(const QString& title, const QString& identifier, QWidget* parent,
                                 const RollUpOptions& options)
    : identifier_(identifier), toggleKey_(options.hasToggle ? options.toggleKey : 0), title_(title)
{
    setObjectName(QStringLiteral("RollUpControl") + identifier);
    if (parent)
        setParent(parent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setContentsMargins(0, 0, 0, 0);

    contentLayout_ = new QVBoxLayout;
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(2);
    frame_ = new QFrame;
    frame_->setContentsMargins(0, 0, 0, 0);
    frame_->setLayout(contentLayout_);
    frame_->setObjectName(QStringLiteral("Frame") + identifier);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 0, 3, 0);
    outer->setSpacing(0);
    outer->addWidget(frame_);

    // The header is a child of this widget but joins no layout here; whoever takes headerWidget()
    // places it. The content frame alone fills the outer layout.
    header_ = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header_);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);

    if (options.hasToggle) {
        QIcon icon;
        icon.addFile(QStringLiteral(":/res/toggle-on.png"), QSize(), QIcon::Normal, QIcon::On);
        icon.addFile(QStringLiteral(":/res/toggle-off.png"), QSize(), QIcon::Normal, QIcon::Off);
        toggle_ = new CheckboxControl(options.toggleKey, icon, QSize(18, 18), options.toggleToolTip);
        toggle_->setParent(header_);
        toggle_->SetEnableDisableToolTip(true);
        connect(toggle_, &ParameterControl::ValueChanged, this, &BFRollUpControl::OnOffChanged);
        headerLayout->addWidget(toggle_);
    }

    QIcon resetIcon;
    resetIcon.addFile(QStringLiteral(":/res/FilterReset_Active.png"), QSize(), QIcon::Active, QIcon::Off);
    resetIcon.addFile(QStringLiteral(":/res/FilterReset_Normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    resetIcon.addFile(QStringLiteral(":/res/FilterReset_Disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    resetButton_ = new QToolButton(header_);
    resetButton_->setObjectName(QStringLiteral("resetButton"));
    resetButton_->setAutoRaise(true);
    resetButton_->setIcon(resetIcon);
    resetButton_->setIconSize(QSize(18, 18));
    resetButton_->setFixedSize(22, 22);
    resetButton_->setToolTip(tr("Reset controls in this panel to their default state"));
    connect(resetButton_, &QToolButton::clicked, this, &BFRollUpControl::Reset);
    headerLayout->addWidget(resetButton_);

    // Registration happens only here, so the monitor has to exist before the roll-up is built; a
    // roll-up made earlier keeps its reset button shown.
    if (BFRollUpMonitor* monitor = BFRollUpMonitor::instance())
        monitor->addRollUp(this);
    else
        LogToConsole(QStringLiteral("[Warning] - %1: no roll-up monitor; the reset button stays shown")
                         .arg(objectName()));
}

QBoxLayout* BFRollUpControl::contentLayout() const
{
    return contentLayout_;
}

void BFRollUpControl::addWidget(QWidget* widget)
{
    contentLayout_->addWidget(widget);
}

void BFRollUpControl::addLayout(QLayout* layout)
{
    contentLayout_->addLayout(layout);
}

void BFRollUpControl::addSpacing(int size)
{
    contentLayout_->addSpacing(size);
}

void BFRollUpControl::addResetControl(ParameterControl* control)
{
    if (control)
        extraResetControls_.insert(control);
}

void BFRollUpControl::excludeFromReset(QWidget* widget)
{
    if (widget && !excluded_.contains(widget))
        excluded_.append(widget);
}

void BFRollUpControl::setResetControls(const QSet<ParameterControl*>& controls)
{
    explicitResetControls_ = controls;
}

// A non-empty explicit set wins outright: the frame, the extra controls and the exclusions are
// then not looked at. Otherwise the result is the controls in the frame plus the extra ones, less
// the excluded. With A and B in the frame, C extra and B excluded, it is A and C.
QList<ParameterControl*> BFRollUpControl::resetControls() const
{
    if (!explicitResetControls_.isEmpty())
        return explicitResetControls_.values();
    // The search goes down through nested widgets, so controls inside a sub-panel count too. The
    // toggle sits in the header, outside the frame, and is not found here: a reset leaves the
    // panel's on/off state alone.
    QList<ParameterControl*> candidates = frame_->findChildren<ParameterControl*>();
    for (ParameterControl* control : extraResetControls_)
        candidates.append(control);
    QList<ParameterControl*> result;
    for (ParameterControl* control : candidates)
        if (!excluded_.contains(control))
            result.append(control);
    return result;
}

QList<int> BFRollUpControl::resetParameterKeys() const
{
    QList<int> keys;
    for (const ParameterControl* control : resetControls())
        for (int key : control->GetParameterKeys())
            keys.append(key);
    return keys;
}

void BFRollUpControl::setResetButtonVisible(bool visible)
{
    resetButton_->setVisible(visible);
}

QVector<int> BFRollUpControl::GetParameterKeys() const
{
    // Without a toggle toggleKey_ is 0, which must not be reported as a key of this panel.
    if (!toggle_)
        return {};
    return { toggleKey_ };
}

void BFRollUpControl::SetValueWithKey(int key, QVariant value)
{
    if (!toggle_)
        return;
    toggle_->SetValueWithKey(key, value);
    // A pushed value greys the content out or in, and reports nothing.
    showOnOff(toggle_->IsChecked());
}

// Only the frame and the reset button are greyed. The header stays enabled, as a disabled parent
// would disable the toggle too and the panel could not be turned on again.
void BFRollUpControl::showOnOff(bool on)
{
    frame_->setEnabled(on);
    resetButton_->setEnabled(on);
}

void BFRollUpControl::OnOffChanged(int key, QVariant value)
{
    // Reached from the user's clicks only: the toggle reports no pushes.
    const bool on = value.toBool();
    showOnOff(on);
    // The value goes out before the undo step, so a listener that records the step already has the
    // new state.
    emit ValueChanged(key, value);
    emit AddUndoStep(QVariant(QStringLiteral("Turn %1 Panel %2").arg(title_, on ? QStringLiteral("ON")
                                                                                  : QStringLiteral("OFF"))));
}

void BFRollUpControl::Reset()
{
    // Each control resets itself, so whatever hears a control hears its
    // reset; the window holds the changes between the two signals and
    // writes the selection once.
    emit ResetStarted();
    // The toggle's value is untouched, and controls are reset one after another, each reporting
    // its own change between ResetStarted and ResetFinished. The undo step follows ResetFinished,
    // once the changes are complete.
    for (ParameterControl* control : resetControls())
        control->ResetToDefaults();
    emit ResetWasPressed();
    emit ResetFinished();
    emit AddUndoStep(QVariant(QStringLiteral("Reset %1 Panel").arg(title_)));
}
