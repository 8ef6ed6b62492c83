#pragma once

#include "ControlPanel.h"

#include <QIcon>
#include <QList>
#include <QPointer>

class QActionGroup;
class QToolBar;

// A side panel whose header is a tool bar of exclusive tools, each with a
// pane of its own: choosing a tool shows its pane and expands the panel,
// choosing it again collapses the panel, another tool swaps the panes at
// once. The header itself no longer toggles the panel.
class ToolbarControlPanel : public ControlPanel
{
    Q_OBJECT

public:
    ToolbarControlPanel(const QString& identifier, const QString& displayName, QWidget* parent = nullptr,
                        bool initiallyExpanded = false);

    // A disabled tool joins the group but not the bar. The caller keeps the
    // pane.
    void addTool(QAction* action, QWidget* pane, bool enabled);
    // A tool's icon from its files res:<name>-normal.png, -active.png (under
    // the pointer) and -selected.png (the tool open).
    static QIcon toolIcon(const QString& name);
    void setIconSize(const QSize& size);
    // The tools after it align to the right.
    void addExpandingSpacer();
    // Activates the checked tool again, which collapses the panel.
    void triggerCheckedAction();
    int currentIndex() const { return currentIndex_; }
    QToolBar* toolBar() const { return toolBar_; }
    QActionGroup* actionGroup() const { return group_; }

protected slots:
    void triggered(QAction* action);
    void onExpandedChanged(bool expanded);
    void animationStarted(bool expanding);
    void animationFinished();

private:
    QAction* checkedTool() const;
    void hideCurrentPane();

    QActionGroup* group_;
    QToolBar* toolBar_;
    QWidget* holder_;
    QList<QPointer<QWidget>> panes_;
    int currentIndex_ = -1;
};

