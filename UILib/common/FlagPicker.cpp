/*
 * Shows a pick flag as a button and supplies the names, icons and rotator entries that other flag
 * widgets use too. The value lives in the RotatorButton: clicks, the context menu and the setters
 * are handed to it, and its int signals come back out as FlagState signals. The icons form one
 * shared set, built on first use.
 */
#include "FlagPicker.h"

#include "RotatorButton.h"

#include <QContextMenuEvent>

namespace {

struct FlagIcons
{
    // Both arrays are indexed by FlagState: 0 unset, 1 pick, 2 reject.
    QIcon large[3];
    QIcon small[3];
};

FlagIcons* icons = nullptr;

} // namespace

void FlagPicker::loadIcons()
{
    if (icons)
        return;
    // Shared by every picker and the thumbnails' flag display for the run.
    icons = new FlagIcons;
    // The order must match the enum's values, as the counter is both the array index and the
    // state: state 1, FlagPick, takes the "on" files.
    const char* const files[3] = { "unset", "on", "off" };
    for (int state = 0; state < 3; ++state) {
        icons->large[state] = QIcon(QStringLiteral(":/res/flag-%1-20x20.png").arg(QLatin1String(files[state])));
        icons->small[state] = QIcon(QStringLiteral(":/res/flag-%1-12x12.png").arg(QLatin1String(files[state])));
    }
}

QIcon FlagPicker::flagIcon(FlagState state, bool small)
{
    loadIcons();
    // Protects the array index: a FlagState cast from 3 gets a null icon instead of a read past
    // the end.
    if (state < FlagUnset || state > FlagReject)
        return QIcon();
    return small ? icons->small[state] : icons->large[state];
}

// These names are never translated, so flagStateFromString can read them back;
// flagStateDisplayName gives the translated text for showing.
QString FlagPicker::flagStateName(FlagState state)
{
    switch (state) {
    case FlagUnset:
        return QStringLiteral("Unset");
    case FlagPick:
        return QStringLiteral("Pick");
    case FlagReject:
        return QStringLiteral("Reject");
    }
    return QString();
}

QString FlagPicker::flagStateDisplayName(FlagState state)
{
    switch (state) {
    case FlagUnset:
        return tr("Unset");
    case FlagPick:
        return tr("Pick");
    case FlagReject:
        return tr("Reject");
    }
    return QString();
}

FlagPicker::FlagState FlagPicker::flagStateFromString(const QString& text)
{
    // The comparison is case-sensitive and knows the untranslated names only: "pick" gives
    // FlagUnset.
    if (text == QLatin1String("Pick"))
        return FlagPick;
    if (text == QLatin1String("Reject"))
        return FlagReject;
    return FlagUnset;
}

void FlagPicker::setReadOnly(bool readOnly)
{
    rotator_->setReadOnly(readOnly);
}

void FlagPicker::setNotifyUnchanged(bool notify)
{
    rotator_->setNotifyUnchanged(notify);
}

FlagPicker::FlagPicker(QWidget* parent)
    : QToolButton(parent)
    , rotator_(new RotatorButton(this))
{
    // The state travels in queued signals too.
    qRegisterMetaType<FlagPicker::FlagState>("FlagPicker::FlagState");
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    setFixedSize(24, 24);
    // Connected before addItems, so an icon change during the adding would already reach the
    // button.
    connect(rotator_, &RotatorButton::changeIcon, this, [this](const QIcon& icon) { setIcon(icon); });
    connect(rotator_, &RotatorButton::valueChanged, this,
            [this](int value) { emit flagStateChanged(FlagState(value)); });
    connect(rotator_, &RotatorButton::clicked, this, [this](int value) { emit clicked(FlagState(value)); });
    // The ratio is read once, from the window the parent belongs to at construction, and passed on
    // as a whole number; without a parent it is 1.
    const QWidget* window = parent ? parent->window() : nullptr;
    addItems(rotator_, window ? int(window->devicePixelRatio()) : 1);
    // The click only goes to the rotator. The flag signals are emitted when the rotator reports
    // back, which leaves stepping and read-only handling to it.
    connect(this, &QToolButton::clicked, rotator_, &RotatorButton::click);
}

void FlagPicker::addItems(RotatorButton* rotator, int devicePixelRatio)
{
    // The state is also the item's value, which is what lets callers cast the rotator's value back
    // to FlagState.
    for (FlagState state : { FlagUnset, FlagPick, FlagReject })
        rotator->addItem(flagStateDisplayName(state), flagIcon(state, false), flagIcon(state, true), state,
                         devicePixelRatio);
}

FlagPicker::FlagState FlagPicker::flagState() const
{
    return FlagState(rotator_->value());
}

void FlagPicker::setFlagState(FlagState flagState)
{
    // No signal is emitted here; flagStateChanged can only come by way of the rotator's
    // valueChanged.
    rotator_->setValue(flagState);
}

void FlagPicker::contextMenuEvent(QContextMenuEvent* event)
{
    rotator_->showMenu(this, event->globalPos());
}
