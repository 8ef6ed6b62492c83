/*
 * Builds the page once in the constructor and fills its five lists from the panel registry when it
 * is shown. A drag reaches the registry through the coordinator: its updated signal runs
 * updatePanels, which reads the corner lists back into an order. Two flags steer this. armed_ is
 * true while the page is shown with its lists filled, and nothing is written without it; pending_
 * marks a drag still to be written, which hideEvent does before it empties the lists. The check
 * boxes and picklists take no part in this: they are tied to actions, where these exist.
 */
#include "PanelPreferences.h"

#include <QAction>

#include "ActionCheckBox.h"
#include "ActionPicklist.h"
#include "ControlPanel.h"
#include "CustomListCoordinator.h"
#include "CustomListWidget.h"
#include "DockTypes.h"
#include "FilterSortSettings.h"
#include "PanelMaster.h"
#include "PreferencesPaneLayout.h"
#include "PresetControls.h"
#include "ThumbnailControlState.h"
#include "WindowConfiguration.h"
#include "WorkspacePresetManager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// An item shows the panel's display name; its identifier sits under this role and is what
// updatePanels writes back, so the shown text never reaches the registry.
constexpr int kIdentifierRole = Qt::UserRole;
const QString kTestPanel = QStringLiteral("Test");

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    return line;
}

QLabel* resizer(QWidget* parent)
{
    auto* picture = new QLabel(parent);
    picture->setPixmap(QPixmap(QStringLiteral(":/res/resizer-vertical.png")));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedHeight(20);
    return picture;
}

} // namespace

// Without a configuration the boxes and picklists it feeds are still made, but get no action;
// without a panel registry the lists stay empty.
PanelPreferences::PanelPreferences(WorkspacePresetManager* manager, PanelMaster* panels,
                                   WindowConfiguration* configuration, QWidget* parent)
    : PreferencesPane(parent)
    , manager_(manager)
    , panels_(panels)
    , configuration_(configuration)
    , coordinator_(new CustomListCoordinator(this))
{
    setObjectName(QStringLiteral("PanelPreferences"));
    setWindowTitle(tr("Workspaces"));
    connect(coordinator_, &CustomListCoordinator::updated, this, &PanelPreferences::updatePanels);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("PanelPreferences", true);
    layout->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(8);
    column->setContentsMargins(0, 0, 0, 0);
    presetControls_ = new PresetControls(holder);
    presetControls_->setObjectName(QStringLiteral("presetControls"));
    presetControls_->setPresetManager(manager_);
    column->addWidget(presetControls_);
    column->addWidget(divider(holder));
    column->addSpacing(8);
    auto* info = new QLabel(tr("Drag panels to reorder or move to another corner"), holder);
    info->setProperty("Information", true);
    column->addWidget(info);

    auto* listHolder = new QWidget(holder);
    listHolder->setObjectName(QStringLiteral("lists"));
    listHolder->setProperty("PanelCustomizer", true);
    auto* columns = new QHBoxLayout(listHolder);
    columns->setSpacing(20);
    columns->setContentsMargins(0, 0, 0, 0);
    // Registers the list under its location, the key by which fillLists asks the registry for
    // panels and updatePanels writes them back. side is the name of the property to set, not its
    // value.
    auto makeList = [this, listHolder](int location, const char* name, const char* side) {
        auto* list = new CustomListWidget(listHolder);
        list->setObjectName(QLatin1String(name));
        list->setProperty(side, true);
        lists_.insert(location, list);
        return list;
    };
    auto makeColumn = [listHolder, columns](const QString& top, QWidget* first, QWidget* second, const QString& bottom,
                                            bool divided) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(PreferencesPaneLayout::sectionLabel(top, listHolder));
        box->addWidget(first);
        if (second) {
            if (divided)
                box->addWidget(resizer(listHolder));
            box->addWidget(second);
        }
        box->addWidget(PreferencesPaneLayout::sectionLabel(bottom, listHolder));
        columns->addLayout(box);
    };
    CustomListWidget* topLeft = makeList(DockTopLeft, "topLeft", "LeftPanelCustomizer");
    CustomListWidget* bottomLeft = makeList(DockBottomLeft, "bottomLeft", "LeftPanelCustomizer");
    CustomListWidget* unassigned = makeList(DockNone, "unassigned", "LeftPanelCustomizer");
    CustomListWidget* topRight = makeList(DockTopRight, "topRight", "RightPanelCustomizer");
    CustomListWidget* bottomRight = makeList(DockBottomRight, "bottomRight", "RightPanelCustomizer");
    makeColumn(tr("Top Left"), topLeft, bottomLeft, tr("Bottom Left"), true);
    makeColumn(tr("Unassigned"), unassigned, nullptr, QString(), false);
    makeColumn(tr("Top Right"), topRight, bottomRight, tr("Bottom Right"), true);
    column->addWidget(listHolder);
    column->addWidget(divider(holder));

    // The object name is what checkBox() searches by. A null action still gives a box, so the
    // lookup and the row's layout don't depend on it.
    auto actionBox = [this](const char* name, QAction* action, QWidget* parent) {
        auto* box = new ActionCheckBox(parent);
        box->setObjectName(QLatin1String(name));
        if (action)
            box->setAction(action);
        checkBoxes_.append(box);
        return box;
    };
    column->addWidget(actionBox("secondaryShowCheckbox",
                                configuration_ ? configuration_->dualWindowsAction() : nullptr, holder));
    auto* docks = new QWidget(holder);
    docks->setObjectName(QStringLiteral("dockOptionsHolder"));
    auto* dockColumn = new QVBoxLayout(docks);
    dockColumn->setSpacing(0);
    dockColumn->setContentsMargins(20, 0, 0, 0);
    const QString primary = tr("Primary Display");
    // The labels are only marked for translation here; tr(dock.label) in the loop looks them up.
    // All four docks share the first text, while the second is "Both" for top and bottom and
    // "Secondary Display" for left and right.
    const struct
    {
        const char* name;
        const char* label;
        QAction* action;
        QString onText;
    } dockRows[] = {
        { "topDockPicklist", QT_TR_NOOP("Top Dock:"), configuration_ ? configuration_->topDockAction() : nullptr,
          tr("Both") },
        { "bottomDockPicklist", QT_TR_NOOP("Bottom Dock:"),
          configuration_ ? configuration_->bottomDockAction() : nullptr, tr("Both") },
        { "leftDockPicklist", QT_TR_NOOP("Left Dock:"), configuration_ ? configuration_->leftDockAction() : nullptr,
          tr("Secondary Display") },
        { "rightDockPicklist", QT_TR_NOOP("Right Dock:"), configuration_ ? configuration_->rightDockAction() : nullptr,
          tr("Secondary Display") },
    };
    for (const auto& dock : dockRows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(new QLabel(tr(dock.label), docks));
        auto* picklist = new ActionPicklist(docks);
        picklist->setObjectName(QLatin1String(dock.name));
        if (dock.action)
            picklist->setAction(dock.action, primary, dock.onText);
        picklists_.append(picklist);
        row->addWidget(picklist);
        row->addStretch(1);
        dockColumn->addLayout(row);
    }
    column->addWidget(docks);

    FilterSortSettings* filters = manager_ ? manager_->filterSortSettings() : nullptr;
    // Returns the inner row, not the box. Callers reach the box through the row's parentWidget()
    // and make it the parent of their check boxes.
    auto outline = [column, holder](const QString& title, const char* name) {
        column->addWidget(PreferencesPaneLayout::sectionLabel(title, holder));
        auto* box = new QWidget(holder);
        box->setObjectName(QLatin1String(name));
        box->setProperty("Outline", true);
        auto* row = new QHBoxLayout(box);
        row->setSpacing(8);
        row->setContentsMargins(8, 8, 8, 8);
        column->addWidget(box);
        return row;
    };
    QHBoxLayout* editBar = outline(tr("Top Dock Edit Controls"), "editBarHolder");
    ThumbnailControlState* editState = filters ? filters->editBarState() : nullptr;
    // The edit bar's controls by their place in its state's list.
    const struct
    {
        const char* name;
        int index;
    } editControls[] = { { "editMetadata", 0 }, { "editFlag", 2 }, { "editRating", 3 }, { "editColor", 4 },
                         { "editRotate", 1 } };
    for (const auto& control : editControls) {
        // Guards the lookup against a shorter list. With four actions, "editColor" at index 4 gets
        // none, while indices 0 to 3 get theirs.
        QAction* action = editState && control.index < editState->actions().size()
                              ? editState->actions().at(control.index)
                              : nullptr;
        editBar->addWidget(actionBox(control.name, action, editBar->parentWidget()));
    }
    editBar->addStretch(1);
    QHBoxLayout* filterBar = outline(tr("Bottom Dock Filter Controls"), "filterSortBarHolder");
    const struct
    {
        const char* name;
        QAction* action;
    } barControls[] = {
        { "fsbFlag", filters ? filters->flagAction() : nullptr },
        { "fsbRating", filters ? filters->ratingAction() : nullptr },
        { "fsbColor", filters ? filters->colorLabelAction() : nullptr },
        { "fsbKeywords", filters ? filters->keywordsAction() : nullptr },
        { "fsbSearch", filters ? filters->searchTextAction() : nullptr },
        { "fsbCounter", filters ? filters->counterAction() : nullptr },
    };
    for (const auto& control : barControls)
        filterBar->addWidget(actionBox(control.name, control.action, filterBar->parentWidget()));
    filterBar->addStretch(1);
    column->addStretch(1);

    dragIcon_.addFile(QStringLiteral(":/res/pan_16_cursor.png"), QSize(), QIcon::Normal, QIcon::Off);
    // The same picture is given for the selected state, since QIcon would otherwise make one from
    // the normal picture in the style's selected look.
    dragIcon_.addFile(QStringLiteral(":/res/pan_16_cursor.png"), QSize(), QIcon::Selected, QIcon::Off);
    shownFont_ = font();
    hiddenFont_ = shownFont_;
    hiddenFont_.setStrikeOut(true);
    for (CustomListWidget* list : qAsConst(lists_)) {
        list->setMinimumHeight(150);
        list->setFocusPolicy(Qt::NoFocus);
        coordinator_->addView(list);
        // A drag while shown is written, even when the page hides before
        // the coordinator's 50 ms are up.
        connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this] { pending_ = armed_; });
        // Both handlers copy armed_ rather than set true: during the fill in showEvent armed_ is
        // still false, so the inserted rows don't count as a drag. In refresh it is true, which is
        // why refresh clears pending_ afterwards.
        connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this] { pending_ = armed_; });
    }
    if (panels_)
        connect(panels_, &PanelMaster::panelOrderChanged, this, &PanelPreferences::refresh);
}

// Searches the boxes of all three groups, the secondary display, edit bar and filter bar ones, and
// gives null for an unknown name.
ActionCheckBox* PanelPreferences::checkBox(const QString& objectName) const
{
    for (ActionCheckBox* box : checkBoxes_)
        if (box->objectName() == objectName)
            return box;
    return nullptr;
}

ActionPicklist* PanelPreferences::dockPicklist(const QString& objectName) const
{
    for (ActionPicklist* picklist : picklists_)
        if (picklist->objectName() == objectName)
            return picklist;
    return nullptr;
}

// Adds to the lists without clearing them, so they must be empty on entry. All five locations are
// filled, "Unassigned" included.
void PanelPreferences::fillLists()
{
    if (!panels_)
        return;
    const bool testPanelShown = QSettings().value(QStringLiteral("Debug/ShowTestPanel"), false).toBool();
    for (auto it = lists_.cbegin(); it != lists_.cend(); ++it) {
        for (const QString& identifier : panels_->panelIdentifiers(it.key(), false)) {
            if (identifier == kTestPanel && !testPanelShown)
                continue;
            ControlPanel* panel = panels_->panel(identifier);
            // An order naming a panel nobody registered would otherwise end
            // the list there, and the next drag would write back only what
            // was listed: the panels after it would drop out of the layout.
            if (!panel)
                continue;
            auto* item = new QListWidgetItem(dragIcon_, panel->displayName());
            // Hidden panels stay in the list, struck out, since a panel left out here would be
            // missing from the order written after the next drag.
            item->setFont(panel->isShown() ? shownFont_ : hiddenFont_);
            item->setData(kIdentifierRole, identifier);
            it.value()->addItem(item);
        }
    }
}

void PanelPreferences::emptyLists()
{
    for (CustomListWidget* list : qAsConst(lists_))
        list->clear();
}

// The lists are filled before the coordinator is set notifying and armed_ goes up, so the filling
// isn't taken for a drag. A further show while armed would list every panel twice.
void PanelPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    if (armed_)
        return;
    fillLists();
    coordinator_->setNotifying(true);
    armed_ = true;
}

void PanelPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    if (!armed_)
        return;
    // Must come first: updatePanels needs armed_ still true and the lists still full.
    if (pending_)
        updatePanels();
    // Quiet and disarmed before the lists are emptied, so the emptying can't be written as an
    // order without panels.
    coordinator_->setNotifying(false);
    armed_ = false;
    emptyLists();
}

void PanelPreferences::refresh()
{
    if (!armed_)
        return;
    // Quiet while refilling: the refill is not the user's drag.
    coordinator_->setNotifying(false);
    emptyLists();
    fillLists();
    // The refill raised pending_ through rowsInserted, but the lists now match the registry and
    // there is nothing to write.
    pending_ = false;
    coordinator_->setNotifying(true);
}

// Runs from the coordinator's signal after a drag, or straight from hideEvent when the page hides
// sooner. Reads the identifiers top down, so row 0 becomes first in its corner.
void PanelPreferences::updatePanels()
{
    // Hidden, the lists are empty: written, they would take every panel
    // out of the docks.
    if (!panels_ || !armed_)
        return;
    pending_ = false;
    QMap<int, QStringList> order;
    for (int location : { int(DockTopLeft), int(DockTopRight), int(DockBottomRight), int(DockBottomLeft) }) {
        CustomListWidget* list = lists_.value(location);
        if (!list)
            continue;
        QStringList identifiers;
        for (int row = 0; row < list->count(); ++row)
            identifiers << list->item(row)->data(kIdentifierRole).toString();
        // A corner emptied by the drag still goes in, with an empty list, so the registry gets an
        // order for it too.
        order.insert(location, identifiers);
    }
    // A panel dragged to "Unassigned" is in no corner's order. The test
    // panel, when not listed, keeps its corner.
    const bool testPanelShown = QSettings().value(QStringLiteral("Debug/ShowTestPanel"), false).toBool();
    // The registry still has the old order here, which tells the test panel's corner, so this must
    // run before setPanelOrder. If a corner holds A, Test, B, its list shows A and B, and what is
    // written is A, B, Test.
    if (!testPanelShown) {
        for (auto it = order.begin(); it != order.end(); ++it)
            if (panels_->panelIdentifiers(it.key(), false).contains(kTestPanel) && !it->contains(kTestPanel))
                it->append(kTestPanel);
    }
    panels_->setPanelOrder(order);
    // The docks' division follows the panels they now hold.
    panels_->refitSplitters();
}
