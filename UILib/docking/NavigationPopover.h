#pragma once

#include "Popover.h"

#include <QList>
#include <QMap>
#include <QPointer>

class ClickableLabel;
class ControlPanel;
class PanelGroup;
class QTimer;
class QToolButton;

// The popup that jumps to a panel of a panel group or switches the
// workspace: the group's panels in one column, the workspaces in the other,
// and a gear button with the group's menu. The arrow keys and the wheel
// rotate the panel rows so that the wanted one comes under the pointer;
// Return picks the row under the pointer.
class NavigationPopover : public Popover
{
    Q_OBJECT

public:
    NavigationPopover(PanelGroup* group, const QList<ControlPanel*>& panels);

    // Runs until the popover hides; the row of the panel at `index` comes to
    // lie at the anchor.
    void execAt(const QRect& anchor, int index, bool dismissOnHover);
    // Empty when no panel was chosen.
    QString selectedIdentifier() const { return selectedIdentifier_; }
    int rotation() const { return rotation_; }
    QList<ClickableLabel*> panelRows() const { return panelLabels_; }
    QList<ClickableLabel*> workspaceRows() const { return workspaceLabels_; }
    QToolButton* actionButton() const { return actionButton_; }

    // The offsets that put the row of the panel at `index` under the anchor.
    static QPoint offsets(int popoverWidth, int index, bool onRightSide);
    // Rows a wheel delta moves (20 steps a row; one notch of 120 with three
    // scroll lines is one row): the steps it adds.
    static int wheelSteps(int delta, int scrollLines);

    void scrollRows(int rows);

protected slots:
    void onPanelClicked();
    void onWorkspaceClicked();
    void updateActive();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutPanelRows();
    void applyWheel();
    ClickableLabel* makeRow(const QString& text);

    QPointer<PanelGroup> group_;
    QList<ControlPanel*> panels_;
    QList<ClickableLabel*> panelLabels_;
    QList<ClickableLabel*> workspaceLabels_;
    QMap<QString, ControlPanel*> panelsById_;
    QWidget* rowsHolder_ = nullptr;
    QToolButton* actionButton_ = nullptr;
    QString selectedIdentifier_;
    int rotation_ = 0;
    bool dismissOnHover_ = false;
    int wheelAccumulator_ = 0;
    QTimer* wheelTimer_;
    QTimer* graceTimer_;
};
