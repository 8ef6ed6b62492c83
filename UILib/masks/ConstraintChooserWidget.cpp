/*
 * Lays out colour constraints as a grid of swatches with a plus button after the last, and turns
 * clicks and menu choices into signals that carry a constraint's key. The bulk setters end in
 * rebuild, which keeps swatches by key and seats them again, while updateActiveConstraint
 * refreshes just the selected swatch. Key and cell position travel as dynamic properties on the
 * swatch, where the slots and the menu read them back. A click leaves the active key alone: the
 * host calls setActiveKey first and then hands over its constraints, because rebuild reads the key
 * to mark the selection.
 */
#include "ConstraintChooserWidget.h"

#include "ClickableColorConstraintWidget.h"
#include "LCHpod.h"
#include "WindowUtils.h"

#include <QCursor>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>
#include <QVector>
#include <QVBoxLayout>

ConstraintChooserWidget::ConstraintChooserWidget(QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setSpacing(4);
    box->setContentsMargins(0, 0, 0, 0);
    grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    // One hidden filler per column is made up front, so rebuild can pad the row of the plus button
    // without creating widgets.
    for (int c = 0; c < columns; ++c) {
        grid->setColumnStretch(c, 1);
        auto* placeholder = new QWidget(this);
        placeholder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        placeholder->hide();
        placeholders << placeholder;
    }
    box->addLayout(grid);
    // The stretch takes surplus height, which keeps the rows together at the top.
    box->addStretch(1);
    plus = new QToolButton(this);
    plus->setObjectName(QStringLiteral("addButton"));
    QIcon plusIcon;
    plusIcon.addFile(QStringLiteral(":/res/plus_normal.png"), QSize(), QIcon::Normal);
    plusIcon.addFile(QStringLiteral(":/res/plus_active.png"), QSize(), QIcon::Active);
    plusIcon.addFile(QStringLiteral(":/res/plus_disabled.png"), QSize(), QIcon::Disabled);
    plus->setIcon(plusIcon);
    plus->setIconSize(QSize(18, 18));
    plus->setText(QStringLiteral("+"));
    // Without its pictures (a build without resources) the sign shows.
    plus->setToolButtonStyle(plusIcon.availableSizes().isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    plus->setToolTip(tr("Add another color constraint (remove by right-clicking constraints)"));
    plus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    plus->setFixedHeight(24);
    // Signal is joined to signal: no swatch appears until the host passes back a larger set.
    connect(plus, &QToolButton::clicked, this, &ConstraintChooserWidget::addConstraint);
}

// Shows a plain constraint as an edit that changes nothing, with both ends equal, so masks and the
// colour editor can share one kind of swatch.
ColorEdit ConstraintChooserWidget::editOf(const LCHpod& constraint)
{
    ColorEdit edit;
    edit.from = constraint;
    edit.to = constraint;
    return edit;
}

void ConstraintChooserWidget::setColorConstraints(const ColorConstraintSet& set)
{
    QHash<int, ColorEdit> edits;
    for (int id : set.ids())
        edits.insert(id, editOf(set.constraint(id)));
    setConstraints(set, edits);
}

void ConstraintChooserWidget::setColorEdits(const ColorEditList& list)
{
    // The list numbers its edits the way the mask constraints do.
    ColorConstraintSet from;
    ColorConstraintSet to;
    QHash<int, ColorEdit> edits;
    // The conversion delivers both sides, but here just the ids of from are needed; the colours
    // shown come from edits.
    list.toColorConstraints(from, to, edits);
    QList<int> keys = from.ids();
    // An empty list still shows its one default edit.
    if (keys.isEmpty())
        keys << 1;
    // Goes to rebuild directly, since keys may hold the default 1 that the converted set lacks.
    rebuild(keys, edits);
}

void ConstraintChooserWidget::setConstraints(const ColorConstraintSet& set, const QHash<int, ColorEdit>& edits)
{
    rebuild(set.ids(), edits);
}

// Brings the grid in line with keys, whose order is the cell order. The active key is settled
// first because the selection marks depend on it, then stale swatches go, missing ones are made
// and all cells are seated. Keys must be unique, as a swatch can sit in one cell only.
void ConstraintChooserWidget::rebuild(QList<int> keys, const QHash<int, ColorEdit>& edits)
{
    // With active 3 and keys 1 and 2 the choice falls back to 1. No signal tells of this; the host
    // can ask activeKey().
    if (keys.isEmpty())
        active = 1;
    else if (!keys.contains(active))
        active = keys.first();
    for (auto it = swatches.begin(); it != swatches.end();) {
        if (keys.contains(it.key())) {
            ++it;
            continue;
        }
        grid->removeWidget(it.value());
        // The swatch may be the sender of the signal that led here, so it is deleted later rather
        // than at once, and hidden meanwhile because it is still a child of this widget.
        it.value()->hide();
        it.value()->deleteLater();
        it = swatches.erase(it);
    }
    for (int key : keys) {
        if (swatches.contains(key))
            continue;
        auto* swatch = new ClickableColorConstraintWidget(this);
        swatch->setProperty("key", key);
        swatch->setMargin(3);
        swatch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        swatch->setFixedHeight(24);
        swatch->setMinimumWidth(24);
        swatch->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(swatch, &ClickableColorWidget::clicked, this, &ConstraintChooserWidget::onConstraintClicked);
        connect(swatch, &QWidget::customContextMenuRequested, this,
                &ConstraintChooserWidget::onCustomContextMenuRequested);
        swatches.insert(key, swatch);
    }
    const int n = keys.size();
    // Swatches plus the button, rounded up to whole rows: 4 swatches give 5 cells, while 5 give
    // 10, so the button opens a second row followed by four fillers.
    const int cells = ((n + 1 + columns - 1) / columns) * columns;
    QVector<bool> used(columns, false);
    for (int k = 0; k < cells; ++k) {
        const int row = k / columns;
        const int column = k % columns;
        if (k < n) {
            ClickableColorConstraintWidget* swatch = swatches.value(keys[k]);
            // buildMenu reads this position to decide which moves are possible, so it must be
            // renewed for kept swatches too.
            swatch->setProperty("cellIndex", k);
            swatch->setSelected(keys[k] == active);
            swatch->setColorEdit(edits.value(keys[k], ColorEdit()));
            // Adding a widget that is already in the grid moves it, so kept swatches need no
            // removal first.
            grid->addWidget(swatch, row, column);
            swatch->show();
        } else if (k == n) {
            grid->addWidget(plus, row, column);
        } else {
            grid->addWidget(placeholders[column], row, column);
            used[column] = true;
        }
    }
    // Fillers not needed this time are hidden so that they take no room.
    for (int c = 0; c < columns; ++c)
        placeholders[c]->setVisible(used[c]);
}

// Gives -1, -1 until the first rebuild, since the constructor does not put the button into the
// grid.
QPair<int, int> ConstraintChooserWidget::addButtonCell() const
{
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
    const int index = grid->indexOf(plus);
    if (index >= 0)
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return qMakePair(row, column);
}

void ConstraintChooserWidget::updateActiveConstraint(const ColorConstraintSet& set)
{
    // Goes by the swatch's selected flag rather than by active, which setActiveKey may already
    // have moved ahead of what is shown.
    for (ClickableColorConstraintWidget* swatch : qAsConst(swatches))
        if (swatch->isSelected()) {
            swatch->setColorEdit(editOf(set.constraint(swatch->property("key").toInt())));
            return;
        }
}

void ConstraintChooserWidget::onConstraintClicked()
{
    auto* swatch = qobject_cast<ClickableColorConstraintWidget*>(sender());
    if (!swatch)
        return;
    const int key = swatch->property("key").toInt();
    // A click on the active swatch is dropped, so the host hears of real changes only.
    if (key != active)
        emit changeActiveConstraint(key);
}

void ConstraintChooserWidget::onCustomContextMenuRequested(const QPoint&)
{
    auto* swatch = qobject_cast<ClickableColorConstraintWidget*>(sender());
    if (!swatch)
        return;
    // The menu has no parent, so it is deleted here once exec returns.
    QMenu* menu = buildMenu(swatch->property("key").toInt());
    menu->exec(nearestPointOnAScreen(QCursor::pos()));
    delete menu;
}

// The caller owns the returned menu. The key is captured by value, so the signals name the
// constraint the menu was built for. An unknown key gives cell -1, which disables both moves.
QMenu* ConstraintChooserWidget::buildMenu(int key)
{
    auto* menu = new QMenu;
    const ClickableColorConstraintWidget* swatch = swatches.value(key);
    const int cell = swatch ? swatch->property("cellIndex").toInt() : -1;
    const int count = swatches.size();
    if (reorderEnabled) {
        QAction* left = menu->addAction(tr("Move Left"));
        left->setEnabled(cell > 0);
        connect(left, &QAction::triggered, this, [this, key] { emit moveConstraintUp(key); });
        QAction* right = menu->addAction(tr("Move Right"));
        // With three swatches, cell 0 can move right only, cell 2 left only and cell 1 both ways.
        right->setEnabled(cell >= 0 && cell < count - 1);
        connect(right, &QAction::triggered, this, [this, key] { emit moveConstraintDown(key); });
        menu->addSeparator();
    }
    if (!additionalActions.isEmpty()) {
        emit additionalActionsAboutToShow(key);
        // addActions takes no ownership, so the host's actions outlive this menu and can serve the
        // next one.
        menu->addActions(additionalActions);
        menu->addSeparator();
    }
    connect(menu->addAction(tr("Reset")), &QAction::triggered, this, [this, key] { emit resetConstraint(key); });
    QAction* remove = menu->addAction(tr("Remove"));
    // The last constraint cannot go.
    remove->setEnabled(count > 1);
    connect(remove, &QAction::triggered, this, [this, key] { emit removeConstraint(key); });
    return menu;
}
