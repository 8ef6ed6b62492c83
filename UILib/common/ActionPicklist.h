#pragma once

#include "PicklistWidget.h"

#include <QPointer>

// A picklist of two choices bound to a checkable action: the first choice
// stands for the action being off, the second for on. Picking a choice
// triggers the action; the action changed elsewhere moves the picklist
// without triggering it back.
class ActionPicklist : public PicklistWidget
{
    Q_OBJECT

public:
    explicit ActionPicklist(QWidget* parent = nullptr);

    // Refuses a null or non-checkable action, and a second binding.
    void setAction(QAction* action, const QString& offText, const QString& onText);
    QAction* action() const { return action_; }

private:
    void refresh();

    QPointer<QAction> action_;
};
