/*
 * Holds a ring of values with one of them current and draws nothing itself; its owner shows what
 * the signals bring. setValue, click and a pick in the menu lead to setCurrentIndex, which emits
 * changeIcon and valueChanged. The last two then emit clicked, so an owner can tell the user's
 * choice from the program's.
 */
#include "RotatorButton.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "WindowUtils.h"

RotatorButton::RotatorButton(QObject* parent)
    : QObject(parent)
    , group_(new QActionGroup(this))
{
    group_->setExclusive(true);
}

RotatorButton::~RotatorButton() = default;

void RotatorButton::addItem(const QString& text, const QIcon& icon, const QIcon& smallIcon, int value,
                            qreal devicePixelRatio)
{
    auto* action = new QAction(icon, text, group_);
    action->setCheckable(true);
    // The action remembers its position in items_, 0 for the first, and actionTriggered reads it
    // back. This holds as long as items are only appended.
    action->setData(items_.size());
    connect(action, &QAction::triggered, this, &RotatorButton::actionTriggered);
    items_.append({ text, action, devicePixelRatio, smallIcon, value });
    if (current_ == -1)
        setValue(value);
}

QList<QAction*> RotatorButton::actions() const
{
    QList<QAction*> out;
    for (const Item& item : items_)
        out << item.action;
    return out;
}

void RotatorButton::setActiveIcon(int value, const QString& fileName)
{
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).value != value)
            continue;
        // This icon is a copy, so it has to be set on the action again after the file is added.
        QIcon icon = items_.at(i).action->icon();
        icon.addFile(fileName, QSize(), QIcon::Active, QIcon::Off);
        items_.at(i).action->setIcon(icon);
        if (i == current_)
            emit changeIcon(icon, items_.at(i).devicePixelRatio);
        return;
    }
}

int RotatorButton::value() const
{
    // An empty ring also gives 0, so 0 alone does not prove that an item is current.
    return current_ >= 0 ? items_.at(current_).value : 0;
}

QIcon RotatorButton::currentIcon() const
{
    // Needs a current item; the callers here make sure there is one.
    const Item& item = items_.at(current_);
    return useSmallIcons_ ? item.smallIcon : item.action->icon();
}

void RotatorButton::setUseSmallIcons(bool useSmall)
{
    if (useSmall == useSmallIcons_)
        return;
    useSmallIcons_ = useSmall;
    if (current_ >= 0)
        emit changeIcon(currentIcon(), items_.at(current_).devicePixelRatio);
}

void RotatorButton::setValue(int value)
{
    // An unknown value changes nothing, and of two items with the same value the first is taken.
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).value == value) {
            setCurrentIndex(i);
            return;
        }
    }
}

void RotatorButton::click()
{
    if (readOnly_ || items_.isEmpty())
        return;
    // Three items run 0, 1, 2 and back to 0. A single item is its own successor: clicked is still
    // emitted, though the value stays.
    const int next = current_ + 1 == items_.size() ? 0 : current_ + 1;
    setCurrentIndex(next);
    emit clicked(value());
}

void RotatorButton::actionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int index = action->data().toInt();
    if (index == current_ && !notifyUnchanged_) {
        // The exclusive group keeps the current action checked.
        action->setChecked(true);
        return;
    }
    setCurrentIndex(index);
    emit clicked(value());
}

void RotatorButton::setCurrentIndex(int index)
{
    if (index < 0 || index >= items_.size() || (index == current_ && !notifyUnchanged_))
        return;
    // The index is stored before any signal, so a listener that calls value() gets the new one.
    // setChecked does not emit triggered and so does not lead back into actionTriggered.
    current_ = index;
    const Item& item = items_.at(index);
    item.action->setChecked(true);
    emit changeIcon(currentIcon(), item.devicePixelRatio);
    emit valueChanged(item.value);
}

void RotatorButton::showMenu(QWidget* parent, const QPoint& globalPos)
{
    if (readOnly_ || items_.isEmpty())
        return;
    QMenu menu(parent);
    // The actions belong to group_, so they outlive this temporary menu.
    for (const Item& item : qAsConst(items_))
        menu.addAction(item.action);
    // Kept on a screen, near where it was asked for.
    menu.exec(nearestPointOnAScreen(globalPos));
}
