/*
 * Keeps each item as an action in two places: the menu, whose order gives the indexes, and an
 * exclusive group, which lets one item at most be checked. A choice by the program goes through
 * setCurrentIndex and reports currentIndexChanged; a pick in the menu arrives in triggered, which
 * reports currentIndexEdited as well. The current index is not stored but looked up from the
 * checked action.
 */
#include "PicklistWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

PicklistWidget::PicklistWidget(QWidget* parent)
    : Picklist(parent), m_group(new QActionGroup(this)), m_menu(new QMenu(this))
{
    connect(m_menu, &QMenu::aboutToShow, this, &PicklistWidget::aboutToShow);
    connect(m_menu, &QMenu::aboutToHide, this, &PicklistWidget::aboutToHide);
    // This connects the base class's menuTriggered before the triggered slot below. Qt calls slots
    // in the order of connection, so the caption is already new when listeners hear of the change.
    setMenu(m_menu);
    // The menu's name follows the button's: "Size" gives "SizeMenu".
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { m_menu->setObjectName(name + QStringLiteral("Menu")); });
    connect(m_menu, &QMenu::triggered, this, &PicklistWidget::triggered);
    connect(m_menu, &QMenu::hovered, this, &PicklistWidget::hovered);
}

QAction* PicklistWidget::actionAt(int index) const
{
    const QList<QAction*> actions = m_menu->actions();
    return index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
}

int PicklistWidget::currentIndex() const
{
    const QList<QAction*> actions = m_menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->isChecked())
            return i;
    }
    return -1;
}

int PicklistWidget::count() const
{
    return m_menu->actions().size();
}

QAction* PicklistWidget::addItem(const QString& text, const QVariant& data)
{
    // The group creates and owns the action; the menu only shows it. clear relies on this.
    QAction* action = m_group->addAction(text);
    m_menu->addAction(action);
    if (data.isValid())
        action->setData(data);
    action->setCheckable(true);
    // The group holds items but no separators, so one action means the first item, also after
    // clear. After clearCurrent the group is not empty, and a new item does not become current.
    if (m_group->actions().size() == 1) {
        action->setChecked(true);
        updateText();
        emit currentIndexChanged(0);
    }
    return action;
}

void PicklistWidget::addItems(const QStringList& texts)
{
    for (const QString& text : texts)
        addItem(text);
}

void PicklistWidget::addSeparator()
{
    m_menu->addSeparator();
}

void PicklistWidget::clear()
{
    // QMenu deletes only the actions it owns, which here are the separators. The items belong to
    // the group and have to be deleted one by one.
    m_menu->clear();
    for (QAction* action : m_group->actions()) {
        m_group->removeAction(action);
        delete action;
    }
}

void PicklistWidget::clearCurrent()
{
    // An exclusive group keeps its checked action.
    m_group->setExclusive(false);
    for (QAction* action : m_group->actions())
        action->setChecked(false);
    // Exclusive again, so that the next choice unchecks the one before it.
    m_group->setExclusive(true);
    updateText();
}

QString PicklistWidget::itemText(int index) const
{
    QAction* action = actionAt(index);
    return action ? action->text() : QString();
}

QVariant PicklistWidget::itemData(int index) const
{
    QAction* action = actionAt(index);
    return action ? action->data() : QVariant();
}

void PicklistWidget::setItemText(int index, const QString& text)
{
    QAction* action = actionAt(index);
    if (!action)
        return;
    action->setText(text);
    // Only the current item's text can be the caption, so other items change without a refresh.
    if (action->isChecked())
        updateText();
}

void PicklistWidget::setItemData(int index, const QVariant& data)
{
    if (QAction* action = actionAt(index))
        action->setData(data);
}

void PicklistWidget::setItemEnabled(int index, bool enabled)
{
    if (QAction* action = actionAt(index))
        action->setEnabled(enabled);
}

bool PicklistWidget::isItemEnabled(int index) const
{
    const QAction* action = actionAt(index);
    return action && action->isEnabled();
}

int PicklistWidget::findText(const QString& text) const
{
    const QList<QAction*> actions = m_menu->actions();
    // The comparison is exact, including case and any "&" in the text, and the first match wins.
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->text() == text)
            return i;
    }
    return -1;
}

int PicklistWidget::findData(const QVariant& data) const
{
    const QList<QAction*> actions = m_menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->data() == data)
            return i;
    }
    return -1;
}

QString PicklistWidget::currentText() const
{
    return itemText(currentIndex());
}

QVariant PicklistWidget::currentData() const
{
    return itemData(currentIndex());
}

void PicklistWidget::setCurrentIndex(int index)
{
    QAction* action = actionAt(index);
    // A separator is no item to choose.
    if (!action || !action->isCheckable() || action->isChecked())
        return;
    // toggle does not emit triggered, so neither menuTriggered nor the triggered slot runs; the
    // caption and the signal are handled here. The group unchecks the former item.
    action->toggle();
    updateText();
    emit currentIndexChanged(index);
}

void PicklistWidget::editCurrentIndex(int index)
{
    QAction* action = actionAt(index);
    // Takes the same path as a pick in the menu: the action checks itself, and the menu's
    // triggered signal updates the caption and emits both index signals.
    if (action && !action->isChecked())
        action->activate(QAction::Trigger);
}

void PicklistWidget::triggered(QAction* action)
{
    // An action that is not directly in this menu, such as one in a sub-menu, has no index and is
    // not reported.
    const int index = m_menu->actions().indexOf(action);
    if (index < 0)
        return;
    emit currentIndexChanged(index);
    emit currentIndexEdited(index);
}

void PicklistWidget::hovered(QAction* action)
{
    const int index = m_menu->actions().indexOf(action);
    if (index >= 0)
        emit indexHovered(index);
}
