/*
 * Shows the setting files of one folder as a tree: loose settings first, then categories with
 * their settings. setModeName picks the folder and PopulateList has it read on the pool;
 * listingDone builds the rows, and finishListing then runs whatever waited for them. Selecting a
 * row ends in NewItemSelected, which loads the file into the GeneralFilter and clears the other
 * list's selection. Save, edit and drop write the file first, then adjust the rows by hand, then
 * select through the pending name and category. The user list and the factory list find each other
 * through process-wide pointers.
 */
#include "SettingsTreeWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

#include "EditSettingsDlg.h"
#include "GeneralFilter.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "SettingDragPayload.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "ShellMessages.h"
#include "SiblingTemporaryFile.h"

namespace amplon {

namespace {

// Set by setModeName, so the list set up last is the one found. The QPointer turns null by itself
// when that list is destroyed, which is why callers test it.
QPointer<SettingsTreeWidget>& CustomList()
{
    static QPointer<SettingsTreeWidget> list;
    return list;
}

QPointer<SettingsTreeWidget>& FactoryList()
{
    static QPointer<SettingsTreeWidget> list;
    return list;
}

// The drag data this program made last, and the list that made it.
struct OwnDrag
{
    QPointer<QMimeData> data;
    QPointer<SettingsTreeWidget const> origin;
};

OwnDrag& CurrentDrag()
{
    static OwnDrag drag;
    return drag;
}

SettingsTreeWidget::FolderChooser& Chooser()
{
    static SettingsTreeWidget::FolderChooser chooser;
    return chooser;
}

int const selectDelayMs = 100;

// This is how a category row is told from a setting throughout. It holds because listingDone and
// addSettingItem give a category its first entry before it enters the tree, and removeSettingItem
// deletes it along with its last one.
bool HasChildren(QTreeWidgetItem const* item)
{
    return item->childCount() > 0;
}

QString CategoryOf(QTreeWidgetItem const* item)
{
    return item->parent() ? item->parent()->text(0) : QString();
}

} // namespace

// Only signals and looks are set here; the list has no folder and no rows until setModeName is
// called.
SettingsTreeWidget::SettingsTreeWidget(int kind, bool autoRotateOption)
    : listKind(kind), autoRotate(autoRotateOption)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(15);
    setStyleSheet(QStringLiteral("QTreeView { font-size:11pt; }"));
    setColumnCount(1);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &SettingsTreeWidget::NewItemSelected);
    // A click on the setting already selected changes no selection, so this second connection is
    // what loads it from its file again.
    connect(this, &QTreeWidget::itemClicked, this, &SettingsTreeWidget::ItemClicked);
    connect(&listingWatcher, &QFutureWatcherBase::finished, this, &SettingsTreeWidget::listingDone);
    // Activating the current entry picks it, as a click does: the list's
    // first entry is current without being selected when the keyboard
    // arrives (Space selects it too; Return is the window's OK).
    connect(this, &QTreeWidget::itemActivated, this, [](QTreeWidgetItem* item) {
        if (item && !item->isSelected())
            item->setSelected(true);
    });
}

SettingsTreeWidget::~SettingsTreeWidget() = default;

SettingsTreeWidget* SettingsTreeWidget::customList()
{
    return CustomList().data();
}

SettingsTreeWidget* SettingsTreeWidget::factoryList()
{
    return FactoryList().data();
}

void SettingsTreeWidget::setFolderChooser(FolderChooser chooser)
{
    Chooser() = std::move(chooser);
}

// The list's folder is the base folder, a slash and the mode name, or empty when there is no base.
// Only the user's folder is created when missing, and only the user list takes drops. Calling this
// again for another mode lists anew.
void SettingsTreeWidget::setModeName(QString const& mode)
{
    modeName = mode;
    GeneralFilter* general = GeneralFilter::instance();
    QString header;
    if (listKind == User)
    {
        QString const base = general ? general->userSettingsFolder() : QString();
        listFolder = base.isEmpty() ? QString() : base + QLatin1Char('/') + mode;
        if (!listFolder.isEmpty())
            QDir().mkpath(listFolder);
        header = tr("User Settings");
        CustomList() = this;
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(true);
    }
    else
    {
        QString const base = general ? general->factorySettingsFolder() : QString();
        listFolder = base.isEmpty() ? QString() : base + QLatin1Char('/') + mode;
        header = tr("Factory Settings");
        FactoryList() = this;
    }
    setHeaderLabels(QStringList{header});
    PopulateList();
}

// Category rows carry no path, so they give an empty string, as a null item does; callers use that
// to tell that there is no file behind a row.
QString SettingsTreeWidget::itemPath(QTreeWidgetItem const* item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// Breaks only at spaces, after the word that brings the line to 41 characters or more with its
// trailing space, so a line can run longer than that. Five words of nine letters make 10, 20, 30,
// 40 and 50: the break comes after the fifth. Texts of up to 39 characters are returned unchanged.
QString SettingsTreeWidget::wrapToolTip(QString const& text)
{
    if (text.size() <= 39)
        return text;
    QString result;
    int lineStart = 0;
    for (QString const& part : text.split(QLatin1Char(' ')))
    {
        result += part;
        // A line break inside a word starts the count afresh after that word, so the text's own
        // breaks are not followed closely by an added one.
        if (part.contains(QLatin1Char('\n')))
            lineStart = result.size();
        result += QLatin1Char(' ');
        if (result.size() - lineStart >= 41)
        {
            result += QLatin1Char('\n');
            lineStart = result.size();
        }
    }
    return result;
}

QTreeWidgetItem* SettingsTreeWidget::newSettingEntry(QString const& name, QString const& path,
                                                     QString const& description) const
{
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, Qt::UserRole, path);
    item->setToolTip(0, description.isEmpty() ? name : wrapToolTip(description));
    return item;
}

// True means only that the folder is there and a listing has begun; the tree stays empty until
// listingDone. Code that needs the rows goes through whenListed.
bool SettingsTreeWidget::PopulateList()
{
    // clear() deletes the items, so the plain pointers to them are dropped first.
    lastSelectedItem = nullptr;
    contextItem = nullptr;
    clear();
    // Whether the folder is there is answered at once; its files are read
    // on the pool. A listing still running is left to end unheard.
    if (listFolder.isEmpty() || !QFileInfo(listFolder).isDir())
    {
        finishListing();
        return false;
    }
    // A folder of many settings, or on a network home, takes a while.
    listingRunning = true;
    listingWatcher.setFuture(QtConcurrent::run(&SettingsListing::read, listFolder, modeName));
    return true;
}

// Calls then at once when no listing runs, otherwise from finishListing. A waiting call is dropped
// when its context has been destroyed by then, and a null context counts as destroyed.
void SettingsTreeWidget::whenListed(QObject* context, std::function<void()> then)
{
    if (!listingRunning)
    {
        then();
        return;
    }
    afterListing.append(qMakePair(QPointer<QObject>(context), std::move(then)));
}

void SettingsTreeWidget::listingDone()
{
    // When PopulateList finds the folder gone it ends the listing while an older job may still
    // run; that job's late signal stops here. result() must not be asked for when the job left
    // none.
    if (!listingRunning || listingWatcher.future().resultCount() == 0)
        return;
    SettingsListing const listing = listingWatcher.result();
    // Only the listing of the folder and mode shown now is taken.
    if (listing.folder != listFolder || listing.modeName != modeName)
        return;
    // An entry was added or removed while the files were being read, so this result may or may not
    // know of it. The folder is read once more, and waiting calls and selections stay queued until
    // that listing is in.
    if (relistAfter)
    {
        relistAfter = false;
        PopulateList();
        return;
    }
    clear();
    QMap<QString, QTreeWidgetItem*> categories;
    QList<QTreeWidgetItem*> loose;
    for (SettingsListing::Entry const& found : listing.entries)
    {
        QTreeWidgetItem* entry = newSettingEntry(found.name, found.path, found.description);
        if (found.category.isEmpty())
        {
            loose.append(entry);
            continue;
        }
        QTreeWidgetItem*& parent = categories[found.category];
        if (!parent)
            parent = new QTreeWidgetItem(QStringList{found.category});
        parent->addChild(entry);
    }
    // The loose settings are sorted while they are the only rows. The categories are appended
    // afterwards, as sorting them together would mix both kinds.
    addTopLevelItems(loose);
    sortItems(0, Qt::AscendingOrder);
    // QMap orders by character codes: "Alpha", "Zeta", "beta".
    for (QTreeWidgetItem* parent : categories)
    {
        addTopLevelItem(parent);
        parent->sortChildren(0, Qt::AscendingOrder);
        parent->setExpanded(false);
    }
    finishListing();
}

// The flags are cleared first: with listingRunning still set, SelectSettingInTree would only put
// itself off again.
void SettingsTreeWidget::finishListing()
{
    listingRunning = false;
    relistAfter = false;
    if (selectWhenListed)
    {
        selectWhenListed = false;
        SelectSettingInTree();
    }
    // Moved out before the loop, so a call that itself uses whenListed during a new listing adds
    // to the emptied member and not to the list being walked.
    auto const waiting = std::move(afterListing);
    afterListing.clear();
    for (auto const& then : waiting)
        if (then.first)
            then.second();
}

void SettingsTreeWidget::ItemClicked(QTreeWidgetItem*, int)
{
    NewItemSelected();
}

// Runs for selection changes and for clicks. A category is only remembered as the starting point
// for stepping. For a setting the file is loaded and an undo step announced, unless suppressLoad
// was set; that flag holds for one selection and is cleared here.
void SettingsTreeWidget::NewItemSelected()
{
    QList<QTreeWidgetItem*> const selected = selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    lastSelectedItem = item;
    if (HasChildren(item) || itemPath(item).isEmpty())
        return;
    if (!suppressLoad)
    {
        loadSettingFile(itemPath(item));
        emit AddUndoStep();
    }
    suppressLoad = false;
    SettingsTreeWidget* other = listKind == User ? factoryList() : customList();
    // At most one of the two lists shows a selection. Clearing the other one sends its own
    // selection signal, which ends at the empty-selection test above, so the lists do not call
    // each other in turn.
    if (other && other != this)
    {
        other->setCurrentItem(nullptr);
        other->clearSelection();
    }
    // Making the item current must not send another selection signal, which would lead back into
    // this method.
    QSignalBlocker const blocker(this);
    setCurrentItem(item);
}

// The file's values are laid over an empty setting. Whether it counts as user made follows from
// the list it came from, not from the file. A file that cannot be read changes nothing in the
// filter and sends no signal.
bool SettingsTreeWidget::loadSettingFile(QString const& path)
{
    FilterParameters parameters = emptySettingParameters();
    if (!SettingsFile::readSettingsFileParameters(path, parameters))
        return true;
    parameters.insert(keys::SettingUserMade, listKind == User);
    if (GeneralFilter* general = GeneralFilter::instance())
        general->loadSettingAndNotify(parameters);
    emit SettingLoadedFromControl();
    return true;
}

// The request is kept in members and not in the timer. Two delayed calls within 100 ms therefore
// both select what the second one asked for.
void SettingsTreeWidget::selectSetting(QString const& category, QString const& name, bool load, bool deselect,
                                       bool delayed)
{
    loadWhenSelected = load;
    deselectAfter = deselect;
    pendingCategory = category;
    pendingName = name;
    if (delayed)
        QTimer::singleShot(selectDelayMs, this, &SettingsTreeWidget::SelectSettingInTree);
    else
        SelectSettingInTree();
}

// Carries out the pending request. During a listing it is put off to finishListing, since the rows
// are not there yet; a setting that is not found drops the request's name and category.
void SettingsTreeWidget::SelectSettingInTree()
{
    if (listingRunning)
    {
        selectWhenListed = true;
        return;
    }
    QTreeWidgetItem* item = findSettingItem(pendingName, pendingCategory);
    if (!item)
    {
        pendingCategory.clear();
        pendingName.clear();
        return;
    }
    // setCurrentItem calls NewItemSelected before it returns if the selection changes, and that
    // clears suppressLoad. If the flag is still set further down, the item was selected already.
    suppressLoad = !loadWhenSelected;
    setCurrentItem(item);
    // An item that was already selected sends no signal, so the load is asked for directly.
    if (loadWhenSelected)
        NewItemSelected();
    if (suppressLoad)
    {
        // Nothing changed the selection: the setting is named as current
        // without being loaded again.
        suppressLoad = false;
        if (GeneralFilter* general = GeneralFilter::instance())
        {
            general->currentParameters.insert(keys::SettingName, pendingName);
            general->currentParameters.insert(keys::SettingCategory, pendingCategory);
        }
    }
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    // lastSelectedItem outlives this, so the next or previous step still starts from the setting
    // just shown.
    if (deselectAfter)
    {
        setCurrentItem(nullptr);
        clearSelection();
    }
}

// Both texts must match exactly, including case. With an empty category only top-level rows are
// compared; two empty texts find nothing.
QTreeWidgetItem* SettingsTreeWidget::findSettingItem(QString const& name, QString const& category) const
{
    if ((name.isEmpty() && category.isEmpty()) || topLevelItemCount() == 0)
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* top = topLevelItem(i);
        if (top->text(0) == category)
            for (int c = 0; c < top->childCount(); ++c)
                if (top->child(c)->text(0) == name)
                    return top->child(c);
        if (category.isEmpty() && top->text(0) == name)
            return top;
    }
    return nullptr;
}

// Answers from the rows and not from the disk. After PopulateList the tree is empty, so a setting
// still being listed is reported as absent.
bool SettingsTreeWidget::hasSetting(QString const& category, QString const& name) const
{
    if (category.isEmpty())
    {
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (topLevelItem(i)->text(0) == name)
                return true;
        return false;
    }
    QList<QTreeWidgetItem*> matches;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == category)
            matches.append(topLevelItem(i));
    if (matches.size() != 1)
        return false;
    for (int c = 0; c < matches.first()->childCount(); ++c)
        if (matches.first()->child(c)->text(0) == name)
            return true;
    return false;
}

void SettingsTreeWidget::movetoNextSetting()
{
    step(true);
}

void SettingsTreeWidget::movetoPreviousSetting()
{
    step(false);
}

// Moves to the neighbouring setting across category borders and stops at either end without
// wrapping round. The step starts at the current row or, if there is none, at the one selected
// last.
void SettingsTreeWidget::step(bool forward)
{
    SettingsTreeWidget* custom = customList();
    // Calls on the factory list are handed to the user list while that one has the keyboard focus.
    if (listKind == Factory && custom && custom != this && custom->hasFocus())
    {
        custom->step(forward);
        return;
    }
    QTreeWidgetItem* from = currentItem() ? currentItem() : lastSelectedItem;
    if (!from)
        return;
    QTreeWidgetItem* target = nullptr;
    QTreeWidgetItem* parent = from->parent();
    if (forward)
    {
        if (!parent)
        {
            int const index = indexOfTopLevelItem(from);
            QTreeWidgetItem* next = topLevelItem(index + 1);
            if (next)
                target = HasChildren(next) ? next->child(0) : next;
        }
        else
        {
            int const index = parent->indexOfChild(from);
            // After a category's last entry comes the first entry of the next category. With
            // "Bass" holding A and B and "Lead" holding C, going forward from B gives C, and going
            // back from C gives B through lastOf.
            if (index + 1 < parent->childCount())
                target = parent->child(index + 1);
            else if (QTreeWidgetItem* next = topLevelItem(indexOfTopLevelItem(parent) + 1); next && HasChildren(next))
                target = next->child(0);
        }
    }
    else
    {
        auto lastOf = [](QTreeWidgetItem* item) { return HasChildren(item) ? item->child(item->childCount() - 1) : item; };
        if (!parent)
        {
            int const index = indexOfTopLevelItem(from);
            if (index > 0)
                target = lastOf(topLevelItem(index - 1));
        }
        else
        {
            int const index = parent->indexOfChild(from);
            if (index > 0)
                target = parent->child(index - 1);
            else if (int const top = indexOfTopLevelItem(parent); top > 0)
                target = lastOf(topLevelItem(top - 1));
        }
    }
    if (!target)
        return;
    if (target->parent())
        target->parent()->setExpanded(true);
    // This changes the selection, and NewItemSelected then loads the setting.
    setCurrentItem(target);
}

// Puts one row in its sorted place without reading the folder again, making the category if it is
// new. It does not look for an existing row of that name, so callers remove such a row first.
QTreeWidgetItem* SettingsTreeWidget::addSettingItem(QString const& name, QString const& category, QString const& path,
                                                    QString const& description)
{
    if (listingRunning)
        relistAfter = true;
    QTreeWidgetItem* parent = nullptr;
    bool newParent = false;
    if (!category.isEmpty())
    {
        // The test for children keeps a loose setting that happens to bear the category's name
        // from being taken for it.
        for (int i = 0; i < topLevelItemCount() && !parent; ++i)
            if (topLevelItem(i)->text(0) == category && HasChildren(topLevelItem(i)))
                parent = topLevelItem(i);
        if (!parent)
        {
            parent = new QTreeWidgetItem(QStringList{category});
            newParent = true;
        }
    }
    QTreeWidgetItem* entry = newSettingEntry(name, path, description);
    if (!parent)
    {
        insertTopLevelSorted(entry);
        return entry;
    }
    // The entry goes in before the category is placed, because insertTopLevelSorted knows a
    // category by its children. Expanding has to wait until the category is in the tree; before
    // that it has no effect.
    parent->insertChild(0, entry);
    if (newParent)
        insertTopLevelSorted(parent);
    parent->setExpanded(true);
    parent->sortChildren(0, Qt::AscendingOrder);
    return entry;
}

// Keeps loose settings ahead of categories, each group in character order. With loose "Alpha" and
// "Zeta" and categories "Bass" and "Rock", a loose "Beta" stops at "Zeta", index 1, while a
// category "Lead" passes both loose rows and "Bass" and stops at "Rock", index 3. If nothing is
// greater, the item goes to the end.
void SettingsTreeWidget::insertTopLevelSorted(QTreeWidgetItem* item)
{
    bool const category = HasChildren(item);
    int at = topLevelItemCount();
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        QTreeWidgetItem const* top = topLevelItem(i);
        bool const topIsCategory = HasChildren(top);
        bool const greater = QString::compare(top->text(0), item->text(0), Qt::CaseSensitive) > 0;
        if ((!category && (topIsCategory || greater)) || (category && topIsCategory && greater))
        {
            at = i;
            break;
        }
    }
    insertTopLevelItem(at, item);
}

// Deletes the row and, when it was a category's last one, the category as well. lastSelectedItem
// and contextItem are plain pointers and are reset before the item they point to is deleted. The
// file is not touched.
void SettingsTreeWidget::removeSettingItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    QTreeWidgetItem* parent = item->parent();
    auto forget = [this](QTreeWidgetItem* gone) {
        if (lastSelectedItem == gone)
            lastSelectedItem = nullptr;
        if (contextItem == gone)
            contextItem = nullptr;
    };
    forget(item);
    if (parent)
    {
        parent->removeChild(item);
        delete item;
        if (parent->childCount() == 0)
        {
            forget(parent);
            delete takeTopLevelItem(indexOfTopLevelItem(parent));
        }
    }
    else
        delete takeTopLevelItem(indexOfTopLevelItem(item));
}

// Removes at most one row and no file. The category is compared without regard to case and must
// match exactly one category row; the setting's name has to match exactly. With both "Rock" and
// "rock" in the list nothing is removed.
void SettingsTreeWidget::removeItemByName(QString const& category, QString const& name)
{
    // The running listing may still bring the removed row back, so the folder is read again when
    // it ends.
    if (listingRunning)
        relistAfter = true;
    if (category.isEmpty())
    {
        for (int i = 0; i < topLevelItemCount(); ++i)
        {
            QTreeWidgetItem* top = topLevelItem(i);
            if (!HasChildren(top) && top->text(0) == name)
            {
                removeSettingItem(top);
                return;
            }
        }
        return;
    }
    QList<QTreeWidgetItem*> matches;
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* top = topLevelItem(i);
        if (HasChildren(top) && top->text(0).compare(category, Qt::CaseInsensitive) == 0)
            matches.append(top);
    }
    if (matches.size() != 1)
        return;
    for (int c = 0; c < matches.first()->childCount(); ++c)
        if (matches.first()->child(c)->text(0) == name)
        {
            removeSettingItem(matches.first()->child(c));
            return;
        }
}

// The four references are inputs and outputs. They are written only after the dialog was accepted,
// so on a cancel the caller's values are what they were.
bool SettingsTreeWidget::runEditSettingsDialog(QString& name, QString& category, QString& description,
                                               FilterParameters& parameters, bool option, bool force)
{
    QStringList categories;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (HasChildren(topLevelItem(i)))
            categories.append(topLevelItem(i)->text(0));
    std::sort(categories.begin(), categories.end());
    EditSettingsDlg dialog(this, name, category, categories, description, true, option);
    dialog.setAutoRotateFromParameters(parameters, force);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    category = dialog.category();
    name = dialog.name();
    description = dialog.description();
    dialog.storeAutoRotateInParameters(parameters);
    return true;
}

// Saves the filter's present values as a user setting: ask for the texts, confirm a replacement,
// write the file, then bring the row and the filter's state in line with it. Each early return
// before the write leaves disk and rows as they were.
void SettingsTreeWidget::onSaveCurrentSetting()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (listKind != User || !general)
        return;
    FilterParameters parameters = emptySettingParameters();
    FilterParameters const current = general->parametersToSave();
    for (auto it = current.constBegin(); it != current.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
    QString name = parameters.value(keys::SettingName).toString();
    // A setting without a name of its own is offered one to type over.
    if (name.isEmpty() || name == QLatin1String("Factory Default"))
        name = tr("New Setting");
    QString category = parameters.value(keys::SettingCategory).toString();
    QString description = parameters.value(keys::SettingDescription).toString();
    if (!runEditSettingsDialog(name, category, description, parameters, autoRotate, true))
        return;
    QString const base = general->userSettingsFolder();
    if (base.isEmpty())
    {
        ShellMessages::critical(this, tr("The file could not be written."));
        return;
    }
    QString const path = SettingFiles::settingFilePath(category, name, base, modeName);
    if (!SettingFiles::confirmReplace(this, path, name))
        return;
    SettingFiles::setSettingTexts(parameters, name, category, description);
    // The new file replaces an old one of that name only once it is whole.
    if (!SettingFiles::writeReplacing(this, path, parameters, modeName))
    {
        setCurrentItem(nullptr);
        return;
    }
    // When the current row of a single-selection view is removed, Qt selects a neighbour, and that
    // would load another setting. Having no current row avoids this before the replaced row goes.
    setCurrentItem(nullptr);
    removeItemByName(category, name);
    {
        // The values are already the filter's own; they are loaded again for the new texts while
        // the filter's signals are held back. What is current now matches the file, so it is
        // marked unmodified afterwards.
        QSignalBlocker const blocker(general);
        general->loadSettingAndNotify(parameters);
    }
    general->currentParameters.insert(keys::SettingModified, false);
    SettingsTreeWidget* custom = customList() ? customList() : this;
    if (custom->addSettingItem(name, category, path, description))
    {
        // Selected without loading, as the filter already holds these values.
        custom->loadWhenSelected = false;
        custom->deselectAfter = false;
        custom->pendingCategory = category;
        custom->pendingName = name;
        custom->SelectSettingInTree();
    }
}

void SettingsTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (listKind != User)
        return;
    // contextItem is set only while the menu is up. The three actions run inside exec() and take
    // their row from it; over empty space or a category there is no menu.
    contextItem = itemAt(event->pos());
    if (!contextItem || HasChildren(contextItem))
    {
        contextItem = nullptr;
        return;
    }
    QMenu menu(this);
    menu.addAction(tr("Delete"), this, &SettingsTreeWidget::onDeleteSetting);
    menu.addAction(tr("Export"), this, &SettingsTreeWidget::onExportSetting);
    menu.addSeparator();
    menu.addAction(tr("Edit Name, Category, or Comment"), this, &SettingsTreeWidget::onEditSetting);
    menu.exec(event->globalPos());
    contextItem = nullptr;
}

void SettingsTreeWidget::onDeleteSetting()
{
    if (!contextItem)
        return;
    QTreeWidgetItem* item = contextItem;
    if (!ShellMessages::confirm(
            this, tr("Are you sure you want to delete '%1'? This operation cannot be undone.").arg(item->text(0))))
        return;
    // The file goes first; if it could not be deleted the row stays.
    if (SettingFiles::deleteSettingFile(this, itemPath(item)))
        removeSettingItem(item);
}

// Copies the file's bytes unchanged under its own file name into a chosen folder, which is
// remembered for each mode. A chooser set through setFolderChooser takes the place of the folder
// dialog.
void SettingsTreeWidget::onExportSetting()
{
    if (!contextItem)
        return;
    QString const source = itemPath(contextItem);
    QString const name = contextItem->text(0);
    QSettings settings;
    QString const key = QStringLiteral("FilterDialog/%1/Export Folder").arg(modeName);
    QString start = settings.value(key).toString();
    if (start.isEmpty())
    {
        QStringList const documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty())
            start = documents.first();
    }
    QString const chosen = Chooser() ? Chooser()(this, start)
                                     : QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    // Stored before the copy, so the next export starts in this folder even if this one is
    // declined or fails.
    settings.setValue(key, chosen);
    QString const destination = chosen + QLatin1Char('/') + QFileInfo(source).fileName();
    if (QFileInfo::exists(destination) &&
        !ShellMessages::confirm(
            this, tr(" '%1' already exists. Would you like to replace it? This operation cannot be undone").arg(name)))
        return;
    // A copy made whole in a fresh file beside the destination, then renamed
    // over it: never written through a link at any name there.
    QFile in(source);
    bool copied = in.open(QIODevice::ReadOnly);
    if (copied)
    {
        QByteArray const bytes = in.readAll();
        SiblingTemporaryFile partial(destination);
        copied = partial.Create();
        if (copied)
        {
            QFile out(partial.path());
            // write() may only fill QFile's buffer, so a full disk can show first at flush().
            // Commit is reached only when every step before it succeeded, and after the file was
            // closed.
            copied = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
            out.close();
        }
        copied = copied && partial.Commit();
    }
    if (copied)
        ShellMessages::information(this, tr("The setting file was exported successfully."));
    else
        ShellMessages::warning(this, tr("The setting file could not be exported."));
}

// Rewrites the setting with its new texts, which can change its path since that is built from
// category and name. The new file is written before any row changes; then the old row is replaced
// and the setting is selected and loaded.
void SettingsTreeWidget::onEditSetting()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!contextItem || !general)
        return;
    QTreeWidgetItem* item = contextItem;
    QString name = item->text(0);
    QString category = CategoryOf(item);
    QString const oldPath = itemPath(item);
    FilterParameters parameters = emptySettingParameters();
    SettingsFile::readSettingsFileParameters(oldPath, parameters);
    QString description = parameters.value(keys::SettingDescription).toString();
    if (!runEditSettingsDialog(name, category, description, parameters, autoRotate, false))
        return;
    QString const newPath = SettingFiles::settingFilePath(category, name, general->userSettingsFolder(), modeName);
    // With the path unchanged the setting replaces itself, and there is nothing to ask.
    bool const moved = QFileInfo(newPath).absoluteFilePath() != QFileInfo(oldPath).absoluteFilePath();
    if (moved && !SettingFiles::confirmReplace(this, newPath, name))
        return;
    SettingFiles::setSettingTexts(parameters, name, category, description);
    // The new file is complete before the old one goes; a failure keeps both
    // the old file and its entry.
    if (!SettingFiles::writeReplacing(this, newPath, parameters, modeName, oldPath))
        return;
    if (moved)
    {
        // The user agreed to replace a setting of that name, so its row goes too. The comparison
        // with item keeps the edited row from being deleted twice.
        QTreeWidgetItem* replaced = findSettingItem(name, category);
        if (replaced && replaced != item)
            removeSettingItem(replaced);
    }
    removeSettingItem(item);
    addSettingItem(name, category, newPath, description);
    loadWhenSelected = true;
    deselectAfter = false;
    pendingCategory = category;
    pendingName = name;
    SelectSettingInTree();
}

void SettingsTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        dragStart = event->pos();
        dragArmed = true;
    }
    else if (event->button() == Qt::RightButton)
    {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void SettingsTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragArmed = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void SettingsTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both directions and must exceed the platform's limit. With a
    // limit of 10, moving 6 across and 4 down is not yet a drag, 7 and 4 is.
    if (dragArmed && (event->buttons() & Qt::LeftButton) &&
        (event->pos() - dragStart).manhattanLength() > QApplication::startDragDistance())
        startSettingDrag();
    QTreeWidget::mouseMoveEvent(event);
}

// Only a setting with a file can be dragged. The new data object is recorded together with this
// list, and acceptsDrop recognises the program's own drags by that record.
QMimeData* SettingsTreeWidget::createDragData(QTreeWidgetItem* item) const
{
    if (!item || HasChildren(item) || itemPath(item).isEmpty())
        return nullptr;
    SettingDragPayload payload;
    payload.fromFactory = listKind == Factory;
    payload.category = CategoryOf(item);
    payload.name = item->text(0);
    payload.path = itemPath(item);
    auto* data = new QMimeData;
    data->setData(SettingDragPayload::mimeType(), payload.encode());
    CurrentDrag() = OwnDrag{data, this};
    return data;
}

void SettingsTreeWidget::startSettingDrag()
{
    if (dragging)
        return;
    // Taken from where the button went down, as the pointer may have reached another row by now.
    QMimeData* data = createDragData(itemAt(dragStart));
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec() runs its own event loop, in which mouse moves can arrive here again; the flag stops a
    // second drag. The drag also takes the button's release, so dragArmed is cleared here.
    dragging = true;
    dragArmed = false;
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    dragging = false;
}

// Over a category or one of its settings the answer is that category, over a loose setting none.
// On empty space a factory setting keeps its category, while a user setting becomes loose: "Clean"
// stays "Clean" from the factory list and becomes empty from the user list.
QString SettingsTreeWidget::targetCategory(QPoint const& position, bool fromFactory, QString const& draggedCategory) const
{
    QTreeWidgetItem const* over = itemAt(position);
    if (!over)
        return fromFactory ? draggedCategory : QString();
    if (over->parent())
        return over->parent()->text(0);
    return HasChildren(over) ? over->text(0) : QString();
}

// The payload may already be filled in when this returns false, so it counts only with a true
// result.
bool SettingsTreeWidget::acceptsDrop(QDropEvent const* event, SettingDragPayload& payload) const
{
    if (listKind != User)
        return false;
    // Only this program's own lists offer settings; anything else could
    // name a file to delete.
    OwnDrag const& own = CurrentDrag();
    if (!own.data || event->mimeData() != own.data || !own.origin)
        return false;
    if (own.origin != customList() && own.origin != factoryList())
        return false;
    if (!SettingDragPayload::decode(event->mimeData()->data(SettingDragPayload::mimeType()), payload))
        return false;
    // The origin named in the payload must agree with the list the drag began in, since it decides
    // which base folder the path is checked against.
    if (payload.fromFactory != (own.origin->kind() == Factory))
        return false;
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general)
        return false;
    QString const base = payload.fromFactory ? general->factorySettingsFolder() : general->userSettingsFolder();
    return !base.isEmpty() && SettingFiles::isInsideFolder(payload.path, base) && QFileInfo(payload.path).isFile();
}

void SettingsTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is looked at here. Accepting lets the move events through, and those and the
    // drop make the full check.
    if (event->mimeData()->hasFormat(SettingDragPayload::mimeType()))
        event->accept();
    else
        event->ignore();
}

void SettingsTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    SettingDragPayload payload;
    if (!acceptsDrop(event, payload))
    {
        event->ignore();
        return;
    }
    QString const target = targetCategory(event->pos(), payload.fromFactory, payload.category);
    // A user setting over its own category has nowhere to move. A factory setting may land in a
    // category of the same name, because it is copied into the user's folder.
    if (!payload.fromFactory && target == payload.category)
    {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Copies a factory setting into the user's folder or moves a user setting to another category.
// Everything is checked again, as a drop need not follow from the last move event's answer. If
// reading, confirming or writing fails, the rows stay as they are.
void SettingsTreeWidget::dropEvent(QDropEvent* event)
{
    SettingDragPayload payload;
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !acceptsDrop(event, payload))
    {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    FilterParameters parameters = emptySettingParameters();
    if (!SettingsFile::readSettingsFileParameters(payload.path, parameters))
        return;
    QString const target = targetCategory(event->pos(), payload.fromFactory, payload.category);
    if (!payload.fromFactory && target == payload.category)
        return;
    QString const storedName = parameters.value(keys::SettingName).toString();
    QString const newPath = SettingFiles::settingFilePath(target, storedName, general->userSettingsFolder(), modeName);
    bool const sameFile = QFileInfo(newPath).absoluteFilePath() == QFileInfo(payload.path).absoluteFilePath();
    if (!sameFile && !SettingFiles::confirmReplace(this, newPath, payload.name))
        return;
    QString const locale = QLocale().name();
    // With a new category the name, category and description maps are each cut down to the current
    // locale's entry. The description is read out before its map is replaced. A factory setting
    // dropped into a category of its own name skips this and keeps its texts in every language.
    if (parameters.value(keys::SettingCategory).toString() != target)
    {
        QString const description = parameters.value(keys::SettingDescriptions).toMap().value(locale).toString();
        parameters.insert(keys::SettingNames, QVariantMap{{locale, storedName}});
        parameters.insert(keys::SettingCategories, QVariantMap{{locale, target}});
        parameters.insert(keys::SettingCategory, target);
        parameters.insert(keys::SettingDescriptions, QVariantMap{{locale, description}});
    }
    // A move takes its source away only after the copy is complete.
    QString const moveFrom = payload.fromFactory || sameFile ? QString() : payload.path;
    if (!SettingFiles::writeReplacing(this, newPath, parameters, modeName, moveFrom))
        return;
    // First the row of a setting that was replaced at the target, then the row the setting came
    // from. A factory setting's source row belongs to the other list and stays.
    removeItemByName(target, payload.name);
    if (!moveFrom.isEmpty())
        removeItemByName(payload.category, payload.name);
    addSettingItem(payload.name, target, newPath, parameters.value(keys::SettingDescriptions).toMap().value(locale).toString());
    setCurrentItem(nullptr);
    loadWhenSelected = true;
    deselectAfter = false;
    pendingCategory = target;
    pendingName = payload.name;
    // Selecting loads the setting, so it is left to the event loop 100 ms later instead of being
    // done inside the drop event.
    QTimer::singleShot(selectDelayMs, this, &SettingsTreeWidget::SelectSettingInTree);
}

} // namespace amplon
