/*
 * Fills a picklist menu with two independent exclusive groups, the sort fields and the time
 * groupings. Each action carries its value as data, and the getters read it back from the checked
 * action. Both setters and user picks check an action, whose toggled signal sends the changed
 * signals; the groups' triggered signal, which setChecked does not cause, sends the clicked ones.
 */
#include "SortFieldPicklist.h"

#include "MediaItemsModel.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// Shown as the role, sorted by the field: file names sort by their path role.
const struct
{
    int shown;
    // Stored as the action's data, so this, not the shown role, is what sortField() returns and
    // setSortField() looks for. The first entry is shown as 258 and found as 260.
    int field;
} kSortFields[] = { { 258, 260 }, { 280, 280 }, { 278, 278 }, { 279, 279 }, { 261, 261 }, { 268, 268 },
                    { 269, 269 }, { 286, 286 }, { 270, 270 }, { 281, 281 }, { 267, 267 }, { 283, 283 },
                    { 285, 285 }, { 284, 284 }, { 272, 272 }, { 288, 288 } };

// A value that no action carries leaves the present choice alone. Checking an action that is
// already checked toggles nothing, so no changed signal follows.
void checkFirstWithData(QActionGroup* group, int value)
{
    for (QAction* action : group->actions()) {
        if (action->data().toInt() == value) {
            action->setChecked(true);
            return;
        }
    }
}

} // namespace

SortFieldPicklist::SortFieldPicklist(QWidget* parent)
    : Picklist(parent), sortGroup_(new QActionGroup(this)), groupByGroup_(new QActionGroup(this))
{
    sortGroup_->setExclusive(true);
    groupByGroup_->setExclusive(true);
    connect(sortGroup_, &QActionGroup::triggered, this,
            [this](QAction* action) { emit sortFieldClicked(action->data().toInt()); });
    connect(groupByGroup_, &QActionGroup::triggered, this,
            [this](QAction* action) { emit groupByClicked(action->data().toInt()); });
    auto* menu = new QMenu(this);
    setMenu(menu);
    for (const auto& entry : kSortFields) {
        // The group creates and owns the action but does not put it in a menu, hence the separate
        // addAction.
        QAction* action = sortGroup_->addAction(MediaItemsModel::roleDisplayName(entry.shown));
        menu->addAction(action);
        action->setData(QVariant(entry.field));
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this, action](bool checked) {
            // A change in an exclusive group toggles two actions, the old one off and the new one
            // on; only the new one is reported.
            if (!checked)
                return;
            updateText();
            emit sortFieldChanged(action->data().toInt());
        });
        // True only for the first entry, which becomes the default. Its handler is already
        // connected, so it runs here.
        if (sortGroup_->actions().size() == 1)
            action->setChecked(true);
    }
    menu->addSeparator();
    groupByMenu_ = menu->addMenu(tr("Group Times By"));
    const char* const names[] = { QT_TR_NOOP("Day"), QT_TR_NOOP("Month"), QT_TR_NOOP("Year") };
    for (int value = 0; value < 3; ++value) {
        QAction* action = groupByGroup_->addAction(tr(names[value]));
        groupByMenu_->addAction(action);
        // The position in names is the value: 0 for day, 1 for month, 2 for year.
        action->setData(QVariant(value));
        action->setCheckable(true);
        // Picking a grouping leaves the caption on the sort field.
        action->setProperty("ignore", true);
        connect(action, &QAction::toggled, this, [this, action](bool checked) {
            if (checked)
                emit groupByChanged(action->data().toInt());
        });
        if (value == 0)
            action->setChecked(true);
    }
    updateText();
}

int SortFieldPicklist::sortField() const
{
    const QAction* checked = checkedAction();
    return checked ? checked->data().toInt() : 257;
}

int SortFieldPicklist::groupBy() const
{
    const QAction* checked = groupByGroup_->checkedAction();
    return checked && checked->isChecked() ? checked->data().toInt() : 0;
}

void SortFieldPicklist::setSortField(int sortField)
{
    checkFirstWithData(sortGroup_, sortField);
}

void SortFieldPicklist::setGroupBy(int groupBy)
{
    checkFirstWithData(groupByGroup_, groupBy);
}
