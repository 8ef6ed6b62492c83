#pragma once

#include "ColorConstraintSet.h"
#include "ColorEdit.h"

#include <QHash>
#include <QList>
#include <QWidget>

class ClickableColorConstraintWidget;
class QGridLayout;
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

private slots:
    void onConstraintClicked();
    void onCustomContextMenuRequested(const QPoint& pos);

private:
    QGridLayout* grid = nullptr;
    QHash<int, ClickableColorConstraintWidget*> swatches;
    QList<QWidget*> placeholders;
    QToolButton* plus = nullptr;
    int active = 1;
};
