#pragma once

#include <QCheckBox>
#include <QPointer>

class QAction;

// A check box bound to an action: it shows the action's text, tool tip,
// checked and enabled states, and a click triggers the action.
class ActionCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit ActionCheckBox(QWidget* parent = nullptr);

    // A second binding replaces the first and drops its connections.
    void setAction(QAction* action);
    QAction* action() const { return action_; }

private:
    void refresh();

    QPointer<QAction> action_;
};
