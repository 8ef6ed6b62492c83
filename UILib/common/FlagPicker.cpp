#include "FlagPicker.h"

#include "RotatorButton.h"

#include <QContextMenuEvent>

namespace {

QIcon flagIcon(const char* state, int size)
{
    return QIcon(QStringLiteral(":/res/flag-%1-%2x%2.png").arg(QLatin1String(state)).arg(size));
}

} // namespace

FlagPicker::FlagPicker(QWidget* parent)
    : QToolButton(parent)
    , rotator_(new RotatorButton(this))
{
    // The state travels in queued signals too.
    qRegisterMetaType<FlagPicker::FlagState>("FlagPicker::FlagState");
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    setFixedSize(24, 24);
    connect(rotator_, &RotatorButton::changeIcon, this, [this](const QIcon& icon) { setIcon(icon); });
    connect(rotator_, &RotatorButton::valueChanged, this,
            [this](int value) { emit flagStateChanged(FlagState(value)); });
    connect(rotator_, &RotatorButton::clicked, this, [this](int value) { emit clicked(FlagState(value)); });
    addItems(rotator_);
    connect(this, &QToolButton::clicked, rotator_, &RotatorButton::click);
}

void FlagPicker::addItems(RotatorButton* rotator)
{
    rotator->addItem(tr("Unset"), flagIcon("unset", 20), flagIcon("unset", 12), FlagUnset);
    rotator->addItem(tr("Pick"), flagIcon("on", 20), flagIcon("on", 12), FlagPick);
    rotator->addItem(tr("Reject"), flagIcon("off", 20), flagIcon("off", 12), FlagReject);
}

FlagPicker::FlagState FlagPicker::flagState() const
{
    return FlagState(rotator_->value());
}

void FlagPicker::setFlagState(FlagState flagState)
{
    rotator_->setValue(flagState);
}

void FlagPicker::setAlwaysNotify(bool alwaysNotify)
{
    rotator_->setNotifyUnchanged(alwaysNotify);
}

void FlagPicker::contextMenuEvent(QContextMenuEvent* event)
{
    rotator_->showMenu(this, event->globalPos());
}
