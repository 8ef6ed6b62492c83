#pragma once

#include "ColorConstraintSet.h"
#include "ColorEdit.h"
#include "ColorEditList.h"

#include <QHash>
#include <QList>
#include <QWidget>

class ClickableColorConstraintWidget;
class QAction;
class QGridLayout;
class QMenu;
class QToolButton;

// The colour constraints of a mask (or the colour edits of the colour
// editor) as swatches, five to a row, then a plus button. It only asks: the
// host changes its constraints and hands the chooser the new state.
class ConstraintChooserWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columns = 5;

    explicit ConstraintChooserWidget(QWidget* parent = nullptr);

    void setColorConstraints(const ColorConstraintSet& set);
    void setConstraints(const ColorConstraintSet& set, const QHash<int, ColorEdit>& edits);
    // The colour editor's edits, keyed by their 1-based place in the list.
    void setColorEdits(const ColorEditList& edits);
    // The colour editor's cells move left and right from their menu.
    void setReorderEnabled(bool enabled) { reorderEnabled = enabled; }
    bool isReorderEnabled() const { return reorderEnabled; }
    // The host's actions, added to every cell's menu (not owned).
    void setAdditionalActions(const QList<QAction*>& actions) { additionalActions = actions; }
    // The cell menu of a key as it would open, for the tests.
    QMenu* buildMenu(int key);
    void updateActiveConstraint(const ColorConstraintSet& set);
    int activeKey() const { return active; }
    void setActiveKey(int key) { active = key; }
    ClickableColorConstraintWidget* swatch(int key) const { return swatches.value(key); }
    QToolButton* addButton() const { return plus; }
    // Where the plus button sits: row, column.
    QPair<int, int> addButtonCell() const;
    static ColorEdit editOf(const LCHpod& constraint);

signals:
    void addConstraint();
    void resetConstraint(int key);
    void removeConstraint(int key);
    void changeActiveConstraint(int key);
    void moveConstraintUp(int key);
    void moveConstraintDown(int key);
    // Before the menu shows the host's actions for this key.
    void additionalActionsAboutToShow(int key);

private slots:
    void onConstraintClicked();
    void onCustomContextMenuRequested(const QPoint& pos);

private:
    void rebuild(QList<int> keys, const QHash<int, ColorEdit>& edits);

    QGridLayout* grid = nullptr;
    bool reorderEnabled = false;
    QList<QAction*> additionalActions;
    QHash<int, ClickableColorConstraintWidget*> swatches;
    QList<QWidget*> placeholders;
    QToolButton* plus = nullptr;
    int active = 1;
};
