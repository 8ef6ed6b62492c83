/*
 * Builds one row of the profile list and keeps it current, tied to a position in the manager's
 * order. The profile is looked up afresh whenever it is needed, so after a reorder the row shows
 * whatever now stands at its position. Edits pass through editableProfile and go straight into the
 * profile, while a move only hands the manager a new order, whose change signal then refreshes the
 * row. The part menus are filled from the part managers, and their actions carry the part preset's
 * id, which links a menu entry to the id stored in the profile.
 */
#include "ExportSpec.h"

#include "ChildSignals.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "IconToolButton.h"
#include "Picklist.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Describes one picklist line of the row: the type is the key of both hashes and of the manager
// lookup, picklist and label become object names, and text is the untranslated caption.
struct PartRow
{
    ExportPresetType type;
    const char* picklist;
    const char* label;
    const char* text;
};

// The order here is both the order of the lines on screen and the tab order. The macro only marks
// the captions for translation; the constructor translates them with tr when it builds the labels.
const PartRow kParts[] = {
    {ExportPresetType::Destination, "destinationPicklist", "label_2", QT_TRANSLATE_NOOP("ExportSpec", "Destination:")},
    {ExportPresetType::FileNaming, "fileNamingPicklist", "label_3", QT_TRANSLATE_NOOP("ExportSpec", "File Naming:")},
    {ExportPresetType::FileType, "fileSettingsPicklist", "label_4", QT_TRANSLATE_NOOP("ExportSpec", "File Settings:")},
    {ExportPresetType::MetadataExport, "metadataPicklist", "label_5", QT_TRANSLATE_NOOP("ExportSpec", "Metadata:")},
    {ExportPresetType::ImageSizing, "imageSizingPicklist", "label_6", QT_TRANSLATE_NOOP("ExportSpec", "Image Sizing:")},
};

void setInformation(QWidget* widget, bool information)
{
    // A property that was never set reads as false, so a first call with false costs no restyling.
    if (widget->property("Information").toBool() == information)
        return;
    widget->setProperty("Information", information);
    // Style rules that test a property are not applied again when it changes; unpolish and polish
    // make the style look at the widget anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QWidget* buttonColumn(QWidget* parent, const char* name)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Matches the 12 pixel top margin of the grid beside it, so the buttons start level with the
    // name line.
    layout->addSpacing(12);
    return column;
}

} // namespace

ExportSpec::ExportSpec(ExportPresetManager* manager, int row, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_row(row)
{
    setObjectName(QStringLiteral("ExportSpec"));
    // Leaves before any child or connection is made, so the widget pointers stay null; name and
    // focusName check for that.
    if (!m_manager || m_row < 0 || m_row >= m_manager->presetOrder().size())
        return;

    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setSpacing(8);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* widget_2 = buttonColumn(this, "widget_2");
    m_shortcutButton = new QToolButton(widget_2);
    m_shortcutButton->setObjectName(QStringLiteral("shortcutButton"));
    m_shortcutButton->setAutoRaise(true);
    m_shortcutButton->setProperty("ShortcutKey", true);
    m_shortcutButton->setText(QStringLiteral("1"));
    // It only shows the number that runs the profile in quick export.
    m_shortcutButton->setEnabled(false);
    widget_2->layout()->addWidget(m_shortcutButton);
    // buttonColumn always installs a QVBoxLayout, which the cast relies on: addStretch is not part
    // of QLayout.
    static_cast<QVBoxLayout*>(widget_2->layout())->addStretch();
    horizontalLayout->addWidget(widget_2);

    auto* specHolder = new QWidget(this);
    specHolder->setObjectName(QStringLiteral("specHolder"));
    specHolder->setFixedHeight(180);
    specHolder->setProperty("CollapsableSectionHolder", true);
    auto* grid = new QGridLayout(specHolder);
    grid->setSpacing(4);
    grid->setContentsMargins(12, 12, 12, 12);
    auto* nameLabel = new QLabel(tr("Name:"), specHolder);
    nameLabel->setObjectName(QStringLiteral("label"));
    m_nameLineEdit = new QLineEdit(specHolder);
    m_nameLineEdit->setObjectName(QStringLiteral("nameLineEdit"));
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameLineEdit, 0, 1);
    // Takes up the spare height of the fixed 180 pixels, keeping the name at the top and the part
    // lines together at the bottom.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    QWidget* previous = m_nameLineEdit;
    int gridRow = 2;
    for (const PartRow& part : kParts) {
        auto* label = new QLabel(tr(part.text), specHolder);
        label->setObjectName(QLatin1String(part.label));
        auto* picklist = new Picklist(specHolder);
        picklist->setObjectName(QLatin1String(part.picklist));
        picklist->setProperty("flat", true);
        picklist->setFlat(true);
        grid->addWidget(label, gridRow, 0);
        grid->addWidget(picklist, gridRow, 1, Qt::AlignLeft);
        ++gridRow;
        setTabOrder(previous, picklist);
        previous = picklist;

        const int type = int(part.type);
        auto* menu = new QMenu(picklist);
        menu->setToolTipsVisible(true);
        auto* group = new QActionGroup(this);
        // The groups share one slot, which reads the part type back from this property of the
        // sender.
        group->setProperty("exportPresetType", type);
        connect(group, &QActionGroup::triggered, this, &ExportSpec::onActionGroupTriggered);
        m_picklists.insert(type, picklist);
        m_groups.insert(type, group);
        picklist->setMenu(menu);
        // fillMenu finds the picklist and the group through the hashes and the menu through the
        // picklist, so it has to run after the lines above or it would return without adding
        // anything.
        fillMenu(part.type);
        if (PresetManager* parts = m_manager->partManager(part.type)) {
            // Queued: a renamed or deleted part preset is shown once its change is done.
            connect(parts, &PresetManager::presetAdded, this, &ExportSpec::refreshPicklists, Qt::QueuedConnection);
            connect(parts, &PresetManager::presetRemoved, this, &ExportSpec::refreshPicklists, Qt::QueuedConnection);
            connect(parts, &PresetManager::presetNameChanged, this, &ExportSpec::refreshPicklists,
                    Qt::QueuedConnection);
        }
    }
    horizontalLayout->addWidget(specHolder, 1);

    QWidget* widget_3 = buttonColumn(this, "widget_3");
    auto* editButtons = new QWidget(widget_3);
    editButtons->setObjectName(QStringLiteral("editButtons"));
    auto* horizontalLayout_5 = new QHBoxLayout(editButtons);
    horizontalLayout_5->setSpacing(0);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    m_moveUpButton = makeIconToolButton(editButtons, QStringLiteral("moveUpButton"), QStringLiteral("move-up"),
                                        tr("Move up"));
    m_moveDownButton = makeIconToolButton(editButtons, QStringLiteral("moveDownButton"), QStringLiteral("move-down"),
                                          tr("Move down"));
    QToolButton* removeButton = makeIconToolButton(editButtons, QStringLiteral("removeButton"),
                                                   QStringLiteral("trash-icon"), tr("Remove this export profile"));
    horizontalLayout_5->addWidget(m_moveUpButton);
    horizontalLayout_5->addWidget(m_moveDownButton);
    horizontalLayout_5->addWidget(removeButton);
    widget_3->layout()->addWidget(editButtons);
    static_cast<QVBoxLayout*>(widget_3->layout())->addStretch();
    horizontalLayout->addWidget(widget_3);
    setTabOrder(previous, m_moveUpButton);
    setTabOrder(m_moveUpButton, m_moveDownButton);
    setTabOrder(m_moveDownButton, removeButton);

    // textEdited is sent for typing only, so the setText in showProfile does not write the name
    // back or create a user copy.
    connect(m_nameLineEdit, &QLineEdit::textEdited, this, &ExportSpec::onNameTextEdited);
    connect(m_moveUpButton, &QToolButton::clicked, this, &ExportSpec::onUpClicked);
    connect(m_moveDownButton, &QToolButton::clicked, this, &ExportSpec::onDownClicked);
    connect(removeButton, &QToolButton::clicked, this, &ExportSpec::onRemoveClicked);
    connect(m_manager, &ExportPresetManager::presetOrderChanged, this, &ExportSpec::onPresetOrderChanged);
    resize(381, 180);
    showProfile();
    showNumberAndButtons();
}

ExportSpec::~ExportSpec()
{
    ChildSignals::endEditAndCutFrom(this);
}

QString ExportSpec::name() const
{
    return m_nameLineEdit ? m_nameLineEdit->text() : QString();
}

void ExportSpec::focusName()
{
    if (m_nameLineEdit)
        m_nameLineEdit->setFocus(Qt::OtherFocusReason);
}

ExportPreset* ExportSpec::profile() const
{
    const QList<QUuid>& order = m_manager->presetOrder();
    // The order may have become shorter than this row's position after a removal; the row then has
    // no profile and its edits do nothing.
    if (m_row < 0 || m_row >= order.size())
        return nullptr;
    return qobject_cast<ExportPreset*>(m_manager->findPreset(order.at(m_row)));
}

ExportPreset* ExportSpec::editableProfile()
{
    // Callers must write to the returned profile and not to one they looked up before, since a
    // factory profile is replaced by its copy here. Null means there is nothing to edit.
    ExportPreset* current = profile();
    if (current && current->isFactory())
        current = m_manager->makeUserCopy(current);
    return current;
}

void ExportSpec::fillMenu(ExportPresetType type)
{
    Picklist* picklist = m_picklists.value(int(type));
    QActionGroup* group = m_groups.value(int(type));
    QMenu* menu = picklist ? picklist->menu() : nullptr;
    if (!menu || !group)
        return;
    // Deleting an action takes it out of the group and the menu.
    qDeleteAll(group->actions());
    // Clears whatever the menu holds outside the group, so that a refill does not add to old
    // entries.
    menu->clear();
    // Without a part manager the menu stays empty, and showProfile then marks the part as missing.
    if (PresetManager* parts = m_manager->partManager(type))
        parts->addActionsTo(*menu, group);
}

void ExportSpec::showProfile()
{
    ExportPreset* current = profile();
    if (!current)
        return;
    // Only a name that differs: the line being typed in keeps its cursor.
    if (m_nameLineEdit->text() != current->presetName())
        m_nameLineEdit->setText(current->presetName());
    for (const PartRow& part : kParts) {
        Picklist* picklist = m_picklists.value(int(part.type));
        // The default preset's id is null, so an unset part finds its
        // "Defaults" entry here, as it does in quick export and the manager.
        const QUuid id = current->presetUuid(part.type);
        QAction* found = nullptr;
        for (QAction* action : m_groups.value(int(part.type))->actions())
            if (action->data().toUuid() == id) {
                found = action;
                break;
            }
        if (found) {
            // Checking an action from code does not send the group's triggered signal, so showing
            // a profile never counts as an edit.
            found->setChecked(true);
            picklist->updateText();
        } else {
            // Only the display says so: the profile keeps the id it has until the user picks
            // another entry.
            picklist->setButtonText(tr("missing"));
        }
        setInformation(picklist, !found);
    }
}

void ExportSpec::showNumberAndButtons()
{
    // Rows 0 to 8 show the numbers 1 to 9; from row 9 on the button is blank.
    m_shortcutButton->setText(m_row < 9 ? QString::number(m_row + 1) : QString());
    const int count = m_manager->presetOrder().size();
    // With three profiles, row 0 can only move down, row 2 only up, and row 1 both ways.
    m_moveUpButton->setEnabled(m_row > 0);
    m_moveDownButton->setEnabled(m_row < count - 1);
}

void ExportSpec::onNameTextEdited(const QString& text)
{
    // Stored as typed, blanks included: the page's check refuses a blank
    // name and keeps the preferences open.
    if (ExportPreset* editable = editableProfile())
        editable->setPresetName(text);
}

void ExportSpec::onActionGroupTriggered(QAction* action)
{
    auto* group = qobject_cast<QActionGroup*>(sender());
    if (!action || !group || !profile())
        return;
    ExportPreset* editable = editableProfile();
    if (!editable)
        return;
    const auto type = ExportPresetType(group->property("exportPresetType").toInt());
    // The profile stores itself when its data change.
    editable->setPresetUuid(type, action->data().toUuid());
    // The chosen preset came from the menu and so exists, which ends a "missing" mark without
    // another showProfile.
    if (Picklist* picklist = m_picklists.value(int(type)))
        setInformation(picklist, false);
}

void ExportSpec::moveBy(int step)
{
    QList<QUuid> order = m_manager->presetOrder();
    const int other = m_row + step;
    if (m_row < 0 || m_row >= order.size() || other < 0 || other >= order.size())
        return;
    // Works on a copy of the order and hands it back whole. For row 2 and step -1 the entries 2
    // and 1 change places; this widget stays at row 2 and now shows the former neighbour.
    order.swapItemsAt(m_row, other);
    m_manager->setPresetOrder(order);
}

void ExportSpec::onUpClicked()
{
    moveBy(-1);
}

void ExportSpec::onDownClicked()
{
    moveBy(1);
}

void ExportSpec::onRemoveClicked()
{
    // The page may delete this row while the removal runs; it does so later.
    if (ExportPreset* current = profile())
        m_manager->hideOrDeletePreset(current);
}

void ExportSpec::onPresetOrderChanged(const QList<QUuid>& presetOrder)
{
    // While a factory profile is being copied the order is in flux, and a refresh would disturb
    // the edit that caused the copy. A row beyond the new end keeps its last display.
    if (m_manager->isCopyingPreset() || m_row < 0 || m_row >= presetOrder.size())
        return;
    showProfile();
    showNumberAndButtons();
}

void ExportSpec::refreshPicklists()
{
    for (const PartRow& part : kParts)
        fillMenu(part.type);
    // Has to follow the refill, which deleted the checked actions: this finds the current entries
    // again, updates renamed ones and marks those that are gone.
    showProfile();
}
