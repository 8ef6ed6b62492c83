/*
 * Keeps a button's caption and width in step with the checked action of its menu. The caption is
 * renewed by updateText, which searches the menu, or by menuTriggered, which takes the picked
 * action directly; both pass through setButtonText, which also sets the width. Code that checks
 * actions itself has to call updateText afterwards.
 */
#include "Picklist.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

Picklist::Picklist(QWidget* parent) : LvPushButton(parent)
{
    setProperty("Picklist", true);
}

void Picklist::setMenu(QMenu* newMenu)
{
    // The old menu has to be read before the base class replaces it. Disconnecting stops it from
    // changing the caption, and keeps a menu that is set twice from being connected twice.
    if (QMenu* old = menu())
        disconnect(old, SIGNAL(triggered(QAction*)), this, SLOT(menuTriggered(QAction*)));
    if (newMenu)
        connect(newMenu, SIGNAL(triggered(QAction*)), this, SLOT(menuTriggered(QAction*)));
    QPushButton::setMenu(newMenu);
    updateText();
}

void Picklist::updateText()
{
    if (!m_fixedText.isEmpty()) {
        setButtonText(m_fixedText);
        return;
    }
    QAction* checked = checkedAction();
    setButtonText(checked ? checked->text() : QString());
}

void Picklist::setFixedText(const QString& text)
{
    if (text == m_fixedText)
        return;
    m_fixedText = text;
    setProperty("FixedText", !text.isEmpty());
    updateText();
}

void Picklist::setFlexibleWidth(bool flexible)
{
    if (flexible == m_flexibleWidth)
        return;
    m_flexibleWidth = flexible;
    // The width limits are set along with the caption, so the new mode takes effect only by
    // setting the caption again.
    updateText();
}

void Picklist::setButtonText(const QString& text)
{
    setText(text);
    QString measured = text;
    // Qt draws "&&" as a single ampersand, so "Black && White" is measured as "Black & White".
    measured.replace(QStringLiteral("&&"), QStringLiteral("&"));
    // A caption 60 pixels wide gives 76: the exact width in fixed mode, the upper limit in
    // flexible mode.
    const int width = QFontMetrics(font()).boundingRect(measured).width() + 16;
    if (m_flexibleWidth) {
        setMinimumWidth(26);
        setMaximumWidth(width);
    } else {
        setFixedWidth(width);
    }
}

QAction* Picklist::checkedAction() const
{
    return checkedAction(menu());
}

QAction* Picklist::checkedAction(QMenu* menu)
{
    if (!menu)
        return nullptr;
    // The first match in menu order wins. An action that opens a sub-menu is not tested itself,
    // only searched.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = checkedAction(sub))
                return found;
        } else if (!action->isSeparator() && action->isChecked()) {
            return action;
        }
    }
    return nullptr;
}

QAction* Picklist::actionWithData(const QVariant& value) const
{
    return actionWithData(menu(), value);
}

QAction* Picklist::actionWithData(QMenu* menu, const QVariant& value)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = actionWithData(sub, value))
                return found;
        } else if (!action->isSeparator() && action->data() == value) {
            return action;
        }
    }
    return nullptr;
}

void Picklist::checkActionsWithData(const QVariant& value)
{
    checkActionsWithData(menu(), value);
}

// Goes on after a match, so several actions can become checked; in an exclusive group the last
// match remains. setChecked does not emit triggered, so the caption does not follow by itself.
void Picklist::checkActionsWithData(QMenu* menu, const QVariant& value)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            checkActionsWithData(sub, value);
        else if (!action->isSeparator() && action->data() == value)
            action->setChecked(true);
    }
}

QSize Picklist::sizeHint() const
{
    return m_flexibleWidth ? QSize(26, 22) : QPushButton::sizeHint();
}

QSize Picklist::minimumSizeHint() const
{
    return m_flexibleWidth ? QSize(26, 22) : QPushButton::minimumSizeHint();
}

void Picklist::menuTriggered(QAction* action)
{
    // Actions that cannot be checked are plain commands and leave the caption alone. A checkable
    // action can opt out as well, with its "ignore" property.
    if (!action || !action->isCheckable() || action->property("ignore").toBool())
        return;
    if (!m_fixedText.isEmpty())
        setButtonText(m_fixedText);
    else
        setButtonText(action->isChecked() ? action->text() : QString());
}

void Picklist::showEvent(QShowEvent* event)
{
    // The style sheet has set the font by now: measure the caption again.
    setButtonText(text());
    LvPushButton::showEvent(event);
}
