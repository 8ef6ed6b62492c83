// The folder view's header bar and actions, its bookmarks, and the commands
// of its context menu.
#include "FolderView.h"
#include "Analytics.h"

#include "ElidedLabel.h"
#include "CheckedSaveFile.h"
#include "FileBatchController.h"
#include "EditSmartCollection.h"
#include "FileListSmartCollectionDialog.h"
#include "MediaItemsQuery.h"
#include "FilePathString.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderMonitor.h"
#include "FolderMonitorDialog.h"
#include "CollectionManager.h"
#include "CollectionNameDialog.h"
#include "CopyPaster.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "MediaItemsPool.h"
#include "PoolCheck.h"
#include "Scanner.h"
#include "ShowInShell.h"
#include "VolumeManager.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// The button is a fixed 22 pixels square whatever the icon, so iconSide only sets the margin: 20
// leaves 1 pixel on each side, 18 leaves 2. A larger icon side than 22 would no longer fit.
QToolButton* headerButton(QWidget* bar, const QString& name, int iconSide)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Small icon buttons: the actions carry the words for menus and tips.
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setFixedSize(22, 22);
    return button;
}

// "name_normal", "name_active" and "name_disabled" pictures as one icon.
QIcon threeModeIcon(const QString& name)
{
    // The name is completed per mode, so "minus" becomes "res:minus_normal.png",
    // "res:minus_active.png" and "res:minus_disabled.png". The empty QSize lets each picture keep
    // its own size. A name passed here needs all three pictures.
    QIcon icon;
    icon.addFile(QStringLiteral("res:%1_normal.png").arg(name), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral("res:%1_active.png").arg(name), QSize(), QIcon::Active);
    icon.addFile(QStringLiteral("res:%1_disabled.png").arg(name), QSize(), QIcon::Disabled);
    return icon;
}

} // namespace

// Makes the actions first, then the header bar whose buttons borrow them. It has to run once
// before the other methods that touch these members: updateRemoveAction and onExpandedChanged, for
// instance, use the remove action, the label and the spacer without a null check.
void FolderView::buildActions()
{
    includeSubfoldersAction_ = new QAction(tr("Toggle Include Subfolders"), this);
    includeSubfoldersAction_->setObjectName(QStringLiteral("includeSubfolders"));
    includeSubfoldersAction_->setToolTip(includeSubfoldersAction_->text());
    includeSubfoldersAction_->setCheckable(true);
    // The action has only just been made and nothing is connected to it yet, so this starting
    // state reaches no handler as a change.
    includeSubfoldersAction_->setChecked(true);

    addBookmarkAction_ = new QAction(tr("Bookmark a Folder/Drive"), this);
    addBookmarkAction_->setObjectName(QStringLiteral("addBookmark"));
    addBookmarkAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    addBookmarkAction_->setToolTip(tr("Bookmark a folder or drive to add it to the Folders panel"));
    connect(addBookmarkAction_, &QAction::triggered, this, &FolderView::addRootFolder);

    // This action gets no shortcut here, but it still goes through shortcutActions, so it belongs
    // to the view like the others.
    newCollectionAction_ = new QAction(tr("New Collection..."), this);
    newCollectionAction_->setObjectName(QStringLiteral("newCollection"));
    connect(newCollectionAction_, &QAction::triggered, this, &FolderView::newCollection);

    newSmartCollectionAction_ = new QAction(tr("New Smart Collection..."), this);
    newSmartCollectionAction_->setObjectName(QStringLiteral("newSmartCollection"));
    connect(newSmartCollectionAction_, &QAction::triggered, this, &FolderView::newSmartCollection);

    newSmartCollectionFromFileListAction_ = new QAction(tr("New Smart Collection From File List..."), this);
    newSmartCollectionFromFileListAction_->setObjectName(QStringLiteral("newSmartCollectionFromFileList"));
    connect(newSmartCollectionFromFileListAction_, &QAction::triggered, this,
            &FolderView::newSmartCollectionFromFileList);

    renameQuickCollectionAction_ = new QAction(tr("Rename Quick Collection"), this);
    renameQuickCollectionAction_->setObjectName(QStringLiteral("renameQuickCollection"));
    connect(renameQuickCollectionAction_, &QAction::triggered, this, &FolderView::renameQuickCollection);
    deleteQuickCollectionAction_ = new QAction(tr("Delete Quick Collection"), this);
    deleteQuickCollectionAction_->setObjectName(QStringLiteral("deleteQuickCollection"));
    connect(deleteQuickCollectionAction_, &QAction::triggered, this, &FolderView::deleteQuickCollection);

    removeBookmarkAction_ = new QAction(tr("Remove Selected Bookmark or Collection"), this);
    removeBookmarkAction_->setObjectName(QStringLiteral("removeBookmark"));
    removeBookmarkAction_->setToolTip(removeBookmarkAction_->text());
    removeBookmarkAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    connect(removeBookmarkAction_, &QAction::triggered, this, &FolderView::onRemoveRootFolderClicked);

    selectQuickCollectionAction_ = new QAction(tr("Select Quick Collection"), this);
    selectQuickCollectionAction_->setObjectName(QStringLiteral("selectQuickCollection"));
    selectQuickCollectionAction_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_L));
    connect(selectQuickCollectionAction_, &QAction::triggered, this, &FolderView::selectQuickCollection);

    // An action's shortcut works only once the action belongs to a widget. The add menu is emptied
    // after each use, so adding the actions to the view itself is what keeps Ctrl+B and the others
    // working with the menu closed. The window context lets them fire while another widget of the
    // same window has the focus. All the actions must exist by now.
    for (QAction* action : shortcutActions()) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    // The On and Off states follow the checkable action, so the picture changes with a toggle and
    // needs no code of its own. No disabled picture is given; Qt derives one from the normal one.
    QIcon include;
    include.addFile(QStringLiteral("res:include-subfolders-on-normal.png"), QSize(), QIcon::Normal, QIcon::On);
    include.addFile(QStringLiteral("res:include-subfolders-on-active.png"), QSize(), QIcon::Active, QIcon::On);
    include.addFile(QStringLiteral("res:include-subfolders-off-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    include.addFile(QStringLiteral("res:include-subfolders-off-active.png"), QSize(), QIcon::Active, QIcon::Off);
    includeSubfoldersAction_->setIcon(include);
    removeBookmarkAction_->setIcon(threeModeIcon(QStringLiteral("minus")));

    headerBar_ = new QWidget(this);
    headerBar_->setObjectName(QStringLiteral("FolderViewHeaderBar"));
    auto* layout = new QHBoxLayout(headerBar_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    folderMonitorButton_ = headerButton(headerBar_, QStringLiteral("folderMonitorButton"), 20);
    QIcon monitoring;
    monitoring.addFile(QStringLiteral("res:monitoring_folder.png"), QSize(), QIcon::Normal);
    monitoring.addFile(QStringLiteral("res:monitoring_folder_active.png"), QSize(), QIcon::Active);
    folderMonitorButton_->setIcon(monitoring);
    // Starts hidden, and onExpandedChanged leaves it out of its list, so expanding the panel does
    // not bring it up by accident.
    folderMonitorButton_->hide();
    layout->addWidget(folderMonitorButton_);
    includeSubfoldersButton_ = headerButton(headerBar_, QStringLiteral("includeSubfoldersButton"), 20);
    includeSubfoldersButton_->setToolTip(tr("Include images from subfolders"));
    // From here on the action gives the button its words and tip.
    includeSubfoldersButton_->setDefaultAction(includeSubfoldersAction_);
    layout->addWidget(includeSubfoldersButton_);
    headerSpacer_ = new QWidget(headerBar_);
    headerSpacer_->setFixedWidth(15);
    layout->addWidget(headerSpacer_);
    removeFolderButton_ = headerButton(headerBar_, QStringLiteral("removeFolderButton"), 18);
    removeFolderButton_->setToolTip(tr("Remove the selected folder bookmark or collection from the Folders panel "
                                       "(no files or folders will be deleted)"));
    removeFolderButton_->setDefaultAction(removeBookmarkAction_);
    layout->addWidget(removeFolderButton_);
    addButton_ = headerButton(headerBar_, QStringLiteral("addButton"), 18);
    addButton_->setIcon(threeModeIcon(QStringLiteral("plus")));
    addButton_->setToolTip(tr("Bookmark a folder or drive to add it to the Folders panel, or create a collection"));
    addButton_->setPopupMode(QToolButton::InstantPopup);
    addButton_->setProperty("MenuIndicator", false);
    // Filled as it opens, so the four actions stay the window menu's too.
    auto* addMenu = new QMenu(addButton_);
    addMenu->setObjectName(QStringLiteral("addMenu"));
    // The menu is a child of the button and goes with it. The actions shown in it are children of
    // the view and outlive it.
    addButton_->setMenu(addMenu);
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] { addBookmarkActions(addMenu); });
    // Clearing only takes the actions out of the menu: QMenu::clear deletes just the actions the
    // menu owns, and these belong to the view. The timer has the menu as its context, so it does
    // not fire on a menu that is gone.
    connect(addMenu, &QMenu::aboutToHide, addMenu, [addMenu] {
        // After the chosen action has been triggered.
        QTimer::singleShot(0, addMenu, [addMenu] { addMenu->clear(); });
    });
    layout->addWidget(addButton_);
    currentNameLabel_ = new ElidedLabel(headerBar_);
    currentNameLabel_->setObjectName(QStringLiteral("currentNameLabel"));
    // The label is the one item with a stretch factor, so it takes the width the fixed-size
    // buttons leave over.
    layout->addWidget(currentNameLabel_, 1);
}

// The pointers are null until buildActions has made the actions, and its loop uses them unchecked.
// An action added to this list must therefore be created above that loop.
QList<QAction*> FolderView::shortcutActions() const
{
    return { includeSubfoldersAction_, addBookmarkAction_, newCollectionAction_, newSmartCollectionAction_,
             newSmartCollectionFromFileListAction_,
             removeBookmarkAction_, selectQuickCollectionAction_, renameQuickCollectionAction_,
             deleteQuickCollectionAction_ };
}

// Appends the entries in the order they are shown and removes nothing first, so emptying the menu
// between two openings is the caller's part.
void FolderView::addBookmarkActions(QWidget* menu)
{
    menu->addAction(addBookmarkAction_);
    menu->addAction(newCollectionAction_);
    menu->addAction(newSmartCollectionAction_);
    menu->addAction(newSmartCollectionFromFileListAction_);
}

// The kind numbers used throughout: 2 is a bookmarked folder, 3 a folder below a bookmark, 4 a
// collection, 5 a smart collection. Kind 4 also covers the collections header, told apart by
// having no path fragments. A bookmark can be removed, and so can a collection with at least one
// fragment: fragments ["Trips"] enables the action, an empty list or a plain subfolder disables
// it.
void FolderView::updateRemoveAction()
{
    const int kind = kindOf(currentIndex());
    const bool removable = kind == 2 || ((kind == 4 || kind == 5) && !VirtualPath(pathOf(currentIndex())).fragments().isEmpty());
    removeBookmarkAction_->setEnabled(removable);
}

void FolderView::onExpandedChanged(bool expanded)
{
    // Collapsed, the bar names the current node instead of offering buttons.
    currentNameLabel_->setVisible(!expanded);
    // The buttons are tested for null here, while the label and the spacer are not, so this must
    // not be called before buildActions.
    for (QToolButton* button : { includeSubfoldersButton_.data(), removeFolderButton_.data(), addButton_.data() })
        if (button)
            button->setVisible(expanded);
    headerSpacer_->setVisible(expanded);
    QSizePolicy policy = headerBar_->sizePolicy();
    // Collapsed, the bar asks for the spare width of the row it stands in, which gives the name
    // label room. Expanded, it gives that width back.
    policy.setHorizontalStretch(expanded ? 0 : 1);
    headerBar_->setSizePolicy(policy);
}

// The flag is read at two moments: while the context menu is built, to grey out the file commands,
// and again inside createSubfolder, renameNode, moveNodeToTrash and putSelectedFilesIn. The second
// check covers an operation that began while a menu was already open.
void FolderView::setFileOperationInProgress(bool inProgress)
{
    fileOperationInProgress_ = inProgress;
}

// ---- collections ----

void FolderView::newCollection()
{
    // The tree takes the keyboard after a collection made at the top.
    if (createCollectionIn(folderModel_->collectionsRootIndex()))
        setFocus(Qt::OtherFocusReason);
}

void FolderView::newSmartCollection()
{
    // createSmartCollectionIn takes an index of the view, unlike createCollectionIn, which takes
    // one of the source model; hence the mapping here and none in newCollection.
    if (createSmartCollectionIn(proxyIndex(folderModel_->collectionsRootIndex())))
        setFocus(Qt::OtherFocusReason);
}

void FolderView::newSmartCollectionFromFileList()
{
    const QModelIndex collections = folderModel_->collectionsRootIndex();
    // With no row for the collections header in the view there is nothing to expand or select
    // under, so the dialog is not even opened.
    if (!proxyIndex(collections).isValid())
        return;
    // The names already used at the top level go to the dialog, so it knows what is taken before
    // the collection is created.
    QSet<QString> names;
    for (int row = 0; row < folderModel_->rowCount(collections); ++row)
        names.insert(folderModel_->index(row, 0, collections).data(Qt::DisplayRole).toString());
    QString name;
    MediaItemsQuery query;
    // The order matters: the dialog fills name and query, and only when it is accepted does the
    // model get asked to create the collection. A cancelled dialog changes nothing.
    if (!FileListSmartCollectionDialog::getFileListCollection(names, name, query, this)
        || !folderModel_->createSmartCollection(collections, query))
        return;
    expand(proxyIndex(collections));
    // The model answers only whether it succeeded, not with an index, so the new row is looked up
    // by its shown name. The first match ends the search.
    for (int row = 0; row < folderModel_->rowCount(collections); ++row) {
        const QModelIndex child = folderModel_->index(row, 0, collections);
        if (child.data(Qt::DisplayRole).toString() == name) {
            selectFolder(proxyIndex(child));
            break;
        }
    }
}

void FolderView::selectQuickCollection()
{
    selectIndex(folderModel_->indexForCollection(folderModel_->quickCollection()));
}

void FolderView::renameQuickCollection()
{
    const QModelIndex quick = folderModel_->indexForCollection(folderModel_->quickCollection());
    // The quick collection must both exist in the model and have a row in the view, because the
    // editor opens on the visible row. A row the filter hides cannot be edited in place.
    if (!quick.isValid() || !proxyIndex(quick).isValid())
        return;
    selectIndex(quick);
    Analytics::track(QStringLiteral("Collections"), QStringLiteral("Quick Collection Rename"));
    // The name is edited where it stands in the tree.
    edit(proxyIndex(quick));
}

// Works on the source model alone, so unlike a rename it does not need the row to be visible.
void FolderView::deleteQuickCollection()
{
    const QModelIndex quick = folderModel_->indexForCollection(folderModel_->quickCollection());
    if (quick.isValid())
        folderModel_->deleteItem(quick);
}

// ---- debugging checks of the pool ----

void FolderView::contextDebugCheckPoolConsistency()
{
    debugCheckPool(contextIndex_, &MediaItemsPool::checkPoolConsistency);
}

void FolderView::contextDebugCheckPoolVsFS()
{
    debugCheckPool(contextIndex_, &MediaItemsPool::checkPoolVsFS);
}

void FolderView::contextDebugCheckPoolVsFSVsDB()
{
    debugCheckPool(contextIndex_, &MediaItemsPool::checkPoolVsFSVsDB);
}

// The pool check is passed as a pointer to a member function, so the three kinds of check share
// the test of the node, the log lines and the start. Only folder nodes (kinds 2 and 3) are
// accepted; anything else is logged and dropped.
void FolderView::debugCheckPool(const QModelIndex& node, bool (MediaItemsPool::*check)(const QString&))
{
    const int kind = kindOf(node);
    if (kind != 2 && kind != 3) {
        LogToConsole(QStringLiteral("FolderView: a pool check needs a folder node"));
        return;
    }
    // A client of its own, off the GUI thread: the view's client keeps its
    // listings untouched, and the window never waits on the disk or the
    // catalog.
    const QString folder = pathOf(node);
    LogToConsole(QStringLiteral("FolderView: the pool check of %1 starts").arg(folder));
    // The lambda holds the path as a string, not the node, because the answer comes later, when
    // the row may have moved or gone. A false answer means there was no pool to check, not that
    // the check found differences.
    PoolCheck::start(this, folder, check, [folder](bool checked) {
        LogToConsole(checked ? QStringLiteral("FolderView: the pool check of %1 has ended").arg(folder)
                             : QStringLiteral("FolderView: no pool to check %1").arg(folder));
    });
}

// ---- bookmarks ----

void FolderView::addRootFolder()
{
    // The chooser is supplied from outside and may be unset; calling an empty std::function would
    // throw.
    if (!services_.chooseFolder) {
        LogToConsole(QStringLiteral("FolderView::addRootFolder: no folder chooser"));
        return;
    }
    // From the folder chosen in the tree, else where the last one was added.
    QString start = QSettings()
                        .value(QStringLiteral("FolderView/AddFolderPath"),
                               QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0))
                        .toString();
    // A bookmark or subfolder that is current overrides the remembered path. With a collection
    // current, the dialog opens at the remembered path, or on the desktop when none was stored.
    const int kind = kindOf(currentIndex());
    if (kind == 2 || kind == 3)
        start = pathOf(currentIndex());
    const QString chosen = services_.chooseFolder(this, QDir::toNativeSeparators(start));
    // The path is normalised before it is used as a key: "/data/photos/../raw/" becomes
    // "/data/raw", so two spellings of one path ask for the same bookmark.
    if (!chosen.isEmpty())
        addRootPath(QDir::cleanPath(chosen));
}

quint64 FolderView::probeFolder(const QString& folder, ProbeAnswer answer)
{
    // The manager owns the probe: gone with the view, it is never answered.
    return volumeManager_->probe(folder, std::move(answer));
}

// Only the path and the request number are filled in, the two things that tell one ask from
// another; the other fields of this probe hold no findings and must not be read.
bool FolderView::isOvertaken(const QString& folder, quint64 request) const
{
    VolumeManager::RootFolderProbe asked;
    asked.path = folder;
    asked.request = request;
    return volumeManager_->isOvertaken(asked);
}

// The callback is answered on each route, with an invalid index when nothing was added, so a
// caller can wait for it. It may run before this method returns, as it does for an empty path, or
// later, once the probe is done.
void FolderView::addRootPath(const QString& path, BookmarkAnswer then)
{
    if (path.isEmpty()) {
        if (then)
            then(QModelIndex());
        return;
    }
    findOrCreateRootFolder(path, [this, path, then](const QModelIndex& added) {
        // The focus and the remembered folder change only on success, so a refused folder does not
        // become the next starting point of the chooser.
        if (added.isValid()) {
            Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Add Bookmark"));
            QSettings().setValue(QStringLiteral("FolderView/AddFolderPath"), path);
            setFocus();
        }
        if (then)
            then(added);
    });
}

void FolderView::findOrCreateRootFolder(const QString& path)
{
    findOrCreateRootFolder(path, {});
}

// Bookmarks a folder in three steps: trim and refuse at once, join an ask already under way, or
// start a probe and finish in its answer. The caller gets its index through the callback and the
// signal, never as a return value, because the disk is looked at elsewhere.
void FolderView::findOrCreateRootFolder(const QString& path, BookmarkAnswer then)
{
    // The path stays as given, but for a trailing separator: its bytes name
    // the folder.
    QString folder = path;
    // The size test stops at one character, so "/" and "///" both end as "/" and are refused
    // below, while "/data/photos//" becomes "/data/photos". Trimming comes before the lookup, so
    // spellings that differ only in trailing separators share one entry.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder == QLatin1String("/") || folder.isEmpty()) {
        warn(tr("Error Adding Folder"), tr("The root folder \"/\" cannot be added as a bookmark"));
        if (then)
            then(QModelIndex());
        emit rootPathAnswered(path, QModelIndex());
        return;
    }
    // A second ask for a folder on its way waits for the first one's answer,
    // unless the bookmark was removed since: that answer is void, and this
    // ask is the user's word after the removal.
    const auto pending = addingRootPaths_.constFind(folder);
    // Joining adds the callback to the list of the first ask, and that ask's answer serves both.
    // Two quick asks for "/data/photos" thus cost one probe and give two callbacks but one
    // rootPathAnswered signal. The first ask's selection reason holds for both.
    if (pending != addingRootPaths_.cend() && !isOvertaken(folder, pending->request)) {
        *pending->answers << std::move(then);
        return;
    }
    // The list is shared between the entry in addingRootPaths_ and the answer below. A callback
    // that joins after the answer was built is still found in it; a copied list would lose it.
    const auto answers = std::make_shared<QList<BookmarkAnswer>>();
    *answers << std::move(then);
    // The bookmark is selected for the reason it was asked for (an import's
    // is no undo step); the probe's answer comes after other selections.
    const SelectionReason reason = selectionReason_ == None ? User : selectionReason_;
    const auto answer = [this, folder, answers, reason](const VolumeManager::RootFolderProbe& probe) {
        // The entry is dropped only if it is still this ask's own, told by the shared list. After
        // a removal a newer ask may have replaced it, and erasing that one would cut later asks
        // off from the probe under way. Erasing before the callbacks run also means that a
        // callback asking for the same folder starts afresh instead of growing the list being
        // walked.
        const auto current = addingRootPaths_.constFind(folder);
        if (current != addingRootPaths_.cend() && current->answers == answers)
            addingRootPaths_.erase(current);
        const QModelIndex source = addProbedRootPath(probe, reason);
        for (const BookmarkAnswer& each : qAsConst(*answers))
            if (each)
                each(source);
        // The signal carries the trimmed path, so an ask for "/data/photos/" is answered as
        // "/data/photos".
        emit rootPathAnswered(folder, source);
    };
    // The entry needs the request number, so the probe starts first and the insert follows. That
    // relies on the answer arriving later: given inside probeFolder, it would find no entry to
    // erase, and this one would then stay behind.
    addingRootPaths_.insert(folder, PendingAdd { probeFolder(folder, answer), answers });
}

// Turns a finished probe into a selected bookmark. The checks go from silent to spoken: an
// overtaken probe says nothing, a path that is no folder and a refused bookmark each give a
// warning. The disk findings come from the probe, so this method does not look at the folder
// itself.
QModelIndex FolderView::addProbedRootPath(const VolumeManager::RootFolderProbe& probe, SelectionReason reason)
{
    const QString& folder = probe.path;
    // Removed since it was asked for: the removal stands, nothing to tell.
    if (volumeManager_->isOvertaken(probe))
        return QModelIndex();
    if (!probe.isFolder) {
        warn(tr("Error Adding Folder"), tr("'%1' is not a folder.").arg(QDir::toNativeSeparators(folder)));
        return QModelIndex();
    }
    // A bookmark of that very folder is found again; one inside another
    // bookmark is a bookmark of its own.
    const QModelIndex source = volumeManager_->addRootFolder(probe);
    if (!source.isValid()) {
        warn(tr("Error Adding Folder"), tr("That folder could not be added, possibly because it is on a read-only volume"));
        return QModelIndex();
    }
    // The scanner hears of the folder only after the bookmark exists, so a refused path is never
    // queued for scanning.
    Scanner().addPath(toFolderPath(folder));
    if (!probe.writable) {
        // Said once, here: the sidecar writer refuses the folder quietly.
        emit notification(tr("Sidecars cannot be written in '%1': its edits are kept in the catalog only.")
                              .arg(QDir::toNativeSeparators(folder)),
                          8000);
        LogToConsole(QStringLiteral("FolderView: %1 is read-only; its edits are kept in the catalog only").arg(folder));
    }
    // An invalid index here does not mean the bookmark is missing: it was added, but no row could
    // be shown and selected for it.
    return selectBookmark(source, reason) ? source : QModelIndex();
}

// A new bookmark may not match the text typed in the panel's filter and then has no row in the
// view. The filter is cleared just for that case, and the user is told only if clearing it brought
// the row up. With no filter set, a missing row is a plain failure.
bool FolderView::selectBookmark(const QModelIndex& source, SelectionReason reason)
{
    QModelIndex view = proxyIndex(source);
    if (!view.isValid()) {
        if (filterText().isEmpty())
            return false;
        setFilterText(QString());
        view = proxyIndex(source);
        if (!view.isValid())
            return false;
        emit notification(tr("Folders panel filter was cleared to show the new bookmark"), 6000);
    }
    // The reason must be set before the selection changes, so that whatever reacts to the change
    // sees it.
    selectionReason_ = reason;
    selectIndex(source);
    return true;
}

// Selects the folder an import is about to use and emits pathPreparedForImport when that is
// settled. It takes one of three ways: the node is there, the node is still to be loaded, or the
// folder needs a bookmark first.
void FolderView::preparePathForImport(const QString& path)
{
    // Neither the saved selection nor an earlier population may take the
    // selection away from the import.
    restoreSelectionOnStart_ = 0;
    pendingPopulatePath_.clear();
    // Set before the ways part, since findOrCreateRootFolder takes its reason from this field;
    // left at None, the import's bookmark would be selected as if by the user.
    selectionReason_ = PrepareImport;
    // Safe mode holds bookmarks back, but not the one the user names now.
    if (volumeManager_)
        volumeManager_->restoreQuarantinedFoldersOf(path);
    // The index found may be a folder above the one asked for, so its path is compared before it
    // is taken. With only "/data/2020" loaded, an ask for "/data/2020/05" yields a folder node
    // whose path differs, and the tree is populated further instead of selecting the wrong folder.
    const QModelIndex node = folderModel_->indexForPath(path, 0);
    const int kind = kindOf(node);
    if (node.isValid() && pathOf(node) == path) {
        selectNode(node, false);
        emit pathPreparedForImport();
        return;
    }
    // The flag goes up before the population starts, so it is already there if the folder turns up
    // at once.
    if (kind == 2 || kind == 3) {
        // The tree has loaded only part of the way: told once it is there.
        pendingImportPreparation_ = true;
        populateAndSelectFolder(path, false);
        return;
    }
    // Told once the bookmark exists, or was refused.
    findOrCreateRootFolder(path, [this](const QModelIndex&) { emit pathPreparedForImport(); });
}

// Asks the model to filter a set holding this one path; if anything is left, the path lies under a
// bookmark.
bool FolderView::isInsideRootFolders(const QString& path) const
{
    return !folderModel_->foldersUnderRootFolders(FolderStringSet { toFolderPath(path) }).isEmpty();
}

void FolderView::onIngestDestinationSet(const QFileInfo& destination)
{
    // The path as given: on this system its bytes name the folder.
    const QString path = QDir::cleanPath(destination.absoluteFilePath());
    // Held in a lambda because it runs either now or after a probe. The reason is set inside it,
    // right before the selection, as other selections may have changed the field while the probe
    // was out.
    const auto select = [this, path] {
        selectionReason_ = IngestDestination;
        populateAndSelectFolder(path, true);
    };
    if (isInsideRootFolders(path)) {
        select();
        return;
    }
    // Each ask probes on its own: one joined to a probe a removal overtook
    // would be lost with it.
    probeFolder(path, [this, path, select](const VolumeManager::RootFolderProbe& probe) {
        // Removed since it was asked for: the removal stands, nothing to tell.
        if (volumeManager_->isOvertaken(probe))
            return;
        // The tree is asked again, because a bookmark covering the destination may have been added
        // while the probe ran. In that case no second bookmark is made and the folder is simply
        // selected.
        if (!isInsideRootFolders(path) && !volumeManager_->addRootFolder(probe).isValid()) {
            warn(tr("Error Adding Folder"), tr("That folder could not be added, possibly because it is on a read-only volume"));
            return;
        }
        select();
    });
}

void FolderView::addStandardRootFolder(QStandardPaths::StandardLocation location)
{
    // The first folder the system names for it; one missing on the disk is
    // refused with a warning once probed.
    const QString folder = QStandardPaths::standardLocations(location).value(0);
    // An unknown location gives an empty list, for which value(0) returns an empty string; nothing
    // is asked for then.
    if (!folder.isEmpty())
        addRootPath(folder);
}

void FolderView::onRemoveRootFolderClicked()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The kind is read before the removal, since the index no longer stands for the bookmark
    // afterwards. Collections share this command but are not counted as removed bookmarks.
    if (kindOf(current) == 2)
        Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Remove Bookmark"));
    removeBookmark(current);
    setFocus();
}

// Removes whatever a row stands for: a bookmark through the volume manager, which leaves the
// folder on the disk, and a collection through the model. A subfolder (kind 3) is refused, so this
// path never reaches files. The index is one of the view and is mapped for both.
bool FolderView::removeBookmark(const QModelIndex& index)
{
    const int kind = kindOf(index);
    if (kind == 2)
        return volumeManager_->removeRootFolder(sourceIndex(index), true);
    if (kind == 4 || kind == 5)
        return folderModel_->deleteItem(sourceIndex(index));
    return false;
}

// ---- commands ----

bool FolderView::createSubfolder(const QModelIndex& index, const QString& name)
{
    if (fileOperationInProgress_)
        return false;
    const int kind = kindOf(index);
    if (kind != 2 && kind != 3)
        return false;
    // Refuses separators, "." and ".." with its own warning.
    if (!folderModel_->createSubfolder(sourceIndex(index), name))
        return false;
    const QString created = QDir(pathOf(index)).filePath(name);
    // The name went through the model's refusal of separators first, so joining it to the parent's
    // path gives a direct child: "/data" and "May" give "/data/May".
    Scanner().onFolderAdded(toFolderPath(created), false);
    return true;
}

// Leaves the choice of what may be renamed to the model; only a running file operation is refused
// here.
bool FolderView::renameNode(const QModelIndex& index, const QString& name)
{
    if (fileOperationInProgress_)
        return false;
    return folderModel_->renameItem(sourceIndex(index), name);
}

bool FolderView::moveNodeToTrash(const QModelIndex& index)
{
    if (fileOperationInProgress_)
        return false;
    const int kind = kindOf(index);
    if (kind != 2 && kind != 3)
        return false;
    // The model asks, then moves the folder to the Trash on a worker; where
    // no Trash can be used it warns and the folder stays.
    folderModel_->deleteItem(sourceIndex(index));
    // True means that the request was handed to the model, not that the folder has moved: the user
    // may still decline, and the move itself ends later.
    return true;
}

// A collection has no place in the file system, so kinds 4 and 5 are ignored. The function in
// services_ takes precedence when one is set; otherwise the free function showInShell does the
// work.
void FolderView::showNodeInShell(const QModelIndex& index)
{
    const int kind = kindOf(index);
    if (kind != 1 && kind != 2 && kind != 3)
        return;
    const QStringList paths { pathOf(index) };
    if (services_.showInShell)
        services_.showInShell(paths);
    else
        showInShell(paths);
}

// Writes one compact JSON object with two keys, "command" and "smartCollection", the latter
// holding the whole virtual path as text. Paths that are not dynamic are refused before a file is
// opened. Success is what commit reports, so a caller must not take the file as written before
// that.
bool FolderView::writeSmartCollectionCommand(const QString& file, const VirtualPath& smartCollection)
{
    if (!smartCollection.isDynamic())
        return false;
    QJsonObject object;
    object.insert(QStringLiteral("command"), QStringLiteral("importSmartCollection"));
    object.insert(QStringLiteral("smartCollection"), smartCollection.toString());
    CheckedSaveFile out(file);
    out.setChosenByUser();
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return out.commit();
}

bool FolderView::exportSmartCollection(const QModelIndex& index, const QString& folder)
{
    // A folder passed in is used as it is, with no question; an empty one makes the method ask.
    // The menu passes an empty string.
    if (kindOf(index) != 5)
        return false;
    QString directory = folder;
    if (directory.isEmpty() && services_.chooseExportFolder) {
        QSettings settings;
        directory = services_.chooseExportFolder(
            this, settings
                      .value(QStringLiteral("FolderView/exportDirectory"),
                             QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0))
                      .toString());
        // The directory is remembered as soon as it is chosen, even if the export is then
        // cancelled or fails.
        if (!directory.isEmpty())
            settings.setValue(QStringLiteral("FolderView/exportDirectory"), directory);
    }
    if (directory.isEmpty())
        return false;
    const QStringList fragments = VirtualPath(pathOf(index)).fragments();
    const QString name = fragments.isEmpty() ? QString() : fragments.last();
    QString fileName = name + QStringLiteral(".lumivaneCommand");
    // Characters that are not allowed in file names on some systems become hyphens, so a
    // collection named "Best: A/B" is written to a file starting with "Best- A-B". Two names may
    // end up alike this way, which the overwrite question then catches. The closing message still
    // shows the collection's own name.
    fileName.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    const QString target = QDir(directory).filePath(fileName);
    // Any answer other than Yes, closing the box included, leaves the existing file alone.
    if (QFileInfo::exists(target)
        && LvMessageBox::question(this, tr("Confirm Overwrite"), tr("'%1' already exists: overwrite?").arg(fileName))
               != QMessageBox::Yes)
        return false;
    if (!writeSmartCollectionCommand(target, VirtualPath(pathOf(index)))) {
        warn(tr("Error Writing File"), tr("Could not write to file '%1'").arg(QFileInfo(target).absoluteFilePath()));
        return false;
    }
    LvMessageBox done(QMessageBox::Information, tr("Export Succsessful"), tr("%1 successfully exported").arg(name),
                      QMessageBox::NoButton, this);
    QPushButton* reveal = done.addButton(showInShellText(), QMessageBox::YesRole);
    reveal->setMinimumWidth(125);
    done.setDefaultButton(done.addButton(tr("Close"), QMessageBox::NoRole));
    done.exec();
    // Compared with the button itself, so closing the box in another way counts as not wanting to
    // see the file.
    if (done.clickedButton() == reveal) {
        const QStringList paths { QFileInfo(target).absoluteFilePath() };
        if (services_.showInShell)
            services_.showInShell(paths);
        else
            showInShell(paths);
    }
    return true;
}

namespace {

// The names of a node's children, but for the one left out.
QSet<QString> childNames(const QModelIndex& parent, const QModelIndex& except = QModelIndex())
{
    QSet<QString> names;
    const QAbstractItemModel* model = parent.model();
    // An invalid parent has no model, so the loop does not run and the set is empty.
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (child != except)
            names.insert(child.data(Qt::DisplayRole).toString());
    }
    return names;
}

// Refuses names that are blank or hold "|" or ";": "   " and "Rome|2020" fail, "Rome 2020" passes.
// Trimming is only for the test; the name itself is not changed.
bool isStorableCollectionName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('|')) && !name.contains(QLatin1Char(';'));
}

} // namespace

// The shared part of making a collection: asks for a name until one is accepted or the user gives
// up. The result is the new collection's path, or an empty one when nothing was made, which is
// what the callers test. includeSelected is passed on to the question and may be null.
VirtualPath FolderView::askAndCreateCollection(const QPersistentModelIndex& parent, bool* includeSelected)
{
    if (!parent.isValid() || !services_.askCollectionName)
        return {};
    const VirtualPath parentPath(parent.data(FolderItemsModel::FolderPathRole).toString());
    QString name;
    // A refused name (taken, or not a name) is offered again to correct.
    while (services_.askCollectionName(this, name, includeSelected)) {
        // The parent may disappear while the question is open, so it is tested again on each round
        // before it is used.
        if (name.isEmpty() || !parent.isValid())
            continue;
        if (!folderModel_->createCollection(parent, name))
            continue;
        expand(proxyIndex(parent));
        // The new path is the parent's with the name appended: fragments ["Trips"] and "Rome" give
        // ["Trips", "Rome"], and at the top level the name stands alone.
        return VirtualPath(parentPath.schemeType(), parentPath.fragments() << name);
    }
    return {};
}

bool FolderView::createCollectionIn(const QModelIndex& sourceParent)
{
    bool includeSelected = false;
    const VirtualPath created = askAndCreateCollection(QPersistentModelIndex(sourceParent), &includeSelected);
    if (created.isEmpty())
        return false;
    // The images are only noted here; onCollectionAdded puts them in once the collection arrives
    // in the tree. They are kept as persistent indexes, because rows can shift or vanish in
    // between. Any earlier waiting images are replaced.
    if (includeSelected && mediaModel_ && mediaModel_->selectionModel()) {
        pendingNewCollection_ = created;
        pendingNewCollectionItems_.clear();
        for (const QModelIndex& row : mediaModel_->selectionModel()->selectedIndexes())
            pendingNewCollectionItems_ << row;
    }
    return true;
}

// Like createCollectionIn, but the caller has already decided on the images, so the question gets
// no option for including the selection.
bool FolderView::createCollectionWith(const QPersistentModelIndex& sourceParent,
                                      const QList<QPersistentModelIndex>& images)
{
    const VirtualPath created = askAndCreateCollection(sourceParent, nullptr);
    if (created.isEmpty())
        return false;
    // As in newCollection, the keyboard goes to the tree only for a collection made at the top.
    if (sourceParent == folderModel_->collectionsRootIndex())
        setFocus(Qt::OtherFocusReason);
    pendingNewCollection_ = created;
    pendingNewCollectionItems_ = images;
    return true;
}

// Second half of making a collection with images: the creating methods leave a path and a list in
// the pending fields, and this uses them up. The comparison is on the full path text, so a
// collection of the same name under another parent does not match.
void FolderView::onCollectionAdded(const VirtualPath& collection)
{
    // Only the collection made here with images waiting for it is filled:
    // one that arrives from elsewhere (an undo, another window) is not.
    if (!pendingNewCollection_.isValid() || pendingNewCollectionItems_.isEmpty()
        || collection.toString() != pendingNewCollection_.toString())
        return;
    const QModelIndex node = folderModel_->indexForCollection(pendingNewCollection_);
    if (!node.isValid())
        return;
    // The images may have gone while the name was asked.
    QModelIndexList rows;
    for (const QPersistentModelIndex& image : qAsConst(pendingNewCollectionItems_))
        if (image.isValid())
            rows << image;
    if (collectionManager_)
        collectionManager_->addCollectionToImages(pendingNewCollection_, rows);
    else
        LogToConsole(QStringLiteral("FolderView: no collection manager; the images stay out of %1")
                         .arg(pendingNewCollection_.displayString()));
    const QPersistentModelIndex shown(proxyIndex(node));
    if (!shown.isValid())
        return;
    // Used once and then emptied, so the same path arriving again later, by an undo for instance,
    // adds no images.
    pendingNewCollection_ = VirtualPath();
    pendingNewCollectionItems_.clear();
    // Once the proxy has sorted the new row in.
    QTimer::singleShot(50, this, [this, shown] {
        // The row may have been removed during the 50 milliseconds; the persistent index follows a
        // move by the sorting and turns invalid on removal.
        if (!shown.isValid())
            return;
        selectNode(shown, false);
        emit requestScrollIntoView(scrollRect(shown), 20);
    });
}

// Any kind 4 node will do as parent, the collections header included, which is how
// newSmartCollection uses it. The sibling names go to the editor so that it knows the ones taken.
bool FolderView::createSmartCollectionIn(const QModelIndex& index)
{
    if (kindOf(index) != 4 || !collectionManager_)
        return false;
    const QPersistentModelIndex parent(sourceIndex(index));
    MediaItemsQuery query { QString() };
    // The parent is tested after the editor closes and before the model is called, because the
    // tree can change while the dialog is open.
    if (!EditSmartCollection::createSmartCollection(query, childNames(parent), keywordManager_, collectionManager_,
                                                    folderModel_, this)
        || !parent.isValid() || !folderModel_->createSmartCollection(parent, query))
        return false;
    const VirtualPath parentPath(parent.data(FolderItemsModel::FolderPathRole).toString());
    // Built from the parent's path, the query's name and the query's own data, so that the path
    // matches the row just created and can be found for the selection.
    const VirtualPath created(parentPath.schemeType(), parentPath.fragments() << query.name(),
                              query.toVirtualPath().data());
    expand(proxyIndex(parent));
    selectionReason_ = User;
    selectCollection(created);
    return true;
}

// An edit is a replacement: the old path is deleted, a new one is created from the changed query,
// and the old one is put back if that fails.
void FolderView::editSmartCollection(const QModelIndex& index)
{
    if (kindOf(index) != 5 || !collectionManager_)
        return;
    const QPersistentModelIndex item(sourceIndex(index));
    const QPersistentModelIndex parent(item.parent());
    // The path is copied before the dialog opens; it is needed later for the deletion and, if need
    // be, for putting the collection back, when the row is no longer there to ask.
    const VirtualPath old(pathOf(index));
    MediaItemsQuery query = MediaItemsQuery::fromVirtualPath(old);
    // The item's own name is left out of the taken names, so keeping the name while changing the
    // query is not seen as a clash.
    if (!EditSmartCollection::editSmartCollection(query, childNames(parent, item), keywordManager_,
                                                  collectionManager_, folderModel_, this))
        return;
    // The old collection goes only once the new one can be stored in its
    // place, so an edit never loses it.
    if (!item.isValid() || !parent.isValid() || !isStorableCollectionName(query.name()))
        return;
    const VirtualPath parentPath(parent.data(FolderItemsModel::FolderPathRole).toString());
    const VirtualPath edited(parentPath.schemeType(), parentPath.fragments() << query.name(),
                             query.toVirtualPath().data());
    // An edit that changes nothing ends here and spares the collection a needless deletion and
    // re-creation.
    if (edited == old)
        return;
    // The deletion comes first, since an edit that keeps the name would otherwise put two
    // collections of that name under one parent.
    collectionManager_->deleteCollection(old);
    if (!folderModel_->createSmartCollection(parent, query)) {
        collectionManager_->addCollection(old);
        return;
    }
    selectionReason_ = User;
    selectCollection(edited);
}

void FolderView::monitorFolder(const QModelIndex& index)
{
    const int kind = kindOf(index);
    if (!folderMonitor_ || (kind != 2 && kind != 3))
        return;
    // The folder to be monitored becomes the current one first; the context menu offers "Stop
    // Monitoring" on the current row only.
    if (index != currentIndex()) {
        selectionReason_ = User;
        selectFolder(index);
    }
    // The options dialog opens once monitoring begins, which may wait for
    // the scanner to give the folder up.
    monitorDialogWanted_ = true;
    if (!folderMonitor_->startMonitoring(toFolderPath(pathOf(index)))) {
        monitorDialogWanted_ = false;
        // A false result has two meanings: still starting, which is no problem to report, or
        // refused. The warning is given for the second only, and only when there is a text to
        // show.
        if (!folderMonitor_->isStarting() && !folderMonitor_->lastProblem().isEmpty())
            warn(tr("Monitor Folder"), folderMonitor_->lastProblem());
    }
}

void FolderView::showMonitorDialog()
{
    if (!folderMonitor_->dialog()) {
        // The options of this monitoring; the dialog goes when it ends.
        auto* dialog = new FolderMonitorDialog(folderMonitor_, this);
        // The dialog is the context of the connection, so the connection ends with it. deleteLater
        // keeps it alive until the current event is handled, in case the end of monitoring was set
        // off from the dialog itself.
        connect(folderMonitor_, &FolderMonitor::monitoringChanged, dialog, [dialog](bool monitoring) {
            if (!monitoring)
                dialog->deleteLater();
        });
    }
    folderMonitor_->raiseDialog();
}

void FolderView::unmonitorFolder()
{
    if (folderMonitor_)
        folderMonitor_->stopMonitoring();
}

// Without the focus test, a Delete meant for another part of the window could reach the folder
// that happens to be current here.
void FolderView::onDeleteContextTriggered()
{
    if (!hasFocus() || !currentIndex().isValid())
        return;
    // A folder, bookmarked or not, goes to the Trash as "Move to Trash"
    // would, after the model's question; a collection is deleted, asked.
    const int kind = kindOf(currentIndex());
    if (kind == 2 || kind == 3)
        moveNodeToTrash(currentIndex());
    else if (kind == 4 || kind == 5)
        folderModel_->deleteItem(sourceIndex(currentIndex()));
}

// Builds the menu for one row but does not show it; the caller does. Null means there is no menu:
// an invalid index, an unknown kind or the collections header. The menu deletes itself when
// closed, so the pointer must not be kept beyond that.
QMenu* FolderView::contextMenuFor(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    const int kind = kindOf(index);
    // The menu is not modal, so rows can move or vanish while it is open. The entries capture this
    // persistent index instead of the one passed in, and it turns invalid when the row goes.
    const QPersistentModelIndex node(index);
    const bool collection = kind == 4 && !VirtualPath(pathOf(node)).fragments().isEmpty();
    // The collections header offers its commands through its add zone.
    if (kind < 1 || kind > 5 || (kind == 4 && !collection))
        return nullptr;
    contextIndex_ = index;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("folderContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The copy-paster's paste-here and add actions act on this row, and on
    // no other row once the menu is gone. A chosen action runs after the
    // menu hides, so the target is let go only after it.
    // A later menu's target is its own to let go.
    const quint64 serial = ++contextMenuSerial_;
    if (copyPaster_)
        copyPaster_->setContextTarget(filterPathFor(kind, pathOf(node)));
    connect(menu, &QMenu::aboutToHide, this, [this, serial] {
        contextIndex_ = QModelIndex();
        viewport()->update();
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                // The serial tells whether this menu is still the latest. If menu 7 closes as menu
                // 8 opens, the queued call of 7 finds 8 in the counter and leaves the new target
                // alone.
                if (copyPaster_ && serial == contextMenuSerial_)
                    copyPaster_->setContextTarget(VirtualPath());
            },
            Qt::QueuedConnection);
    });
    const auto renameInPlace = [this, node] {
        Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Folder/Collection Rename"));
        if (node.isValid())
            edit(node);
    };
    const auto reveal = [this, menu, node] {
        menu->addAction(showInShellText(), this, [this, node] { showNodeInShell(node); });
    };
    if (kind == 1)
        reveal();
    if (kind == 2 || kind == 3) {
        if (kind == 2) {
            menu->addAction(tr("Remove This Bookmark"), this, [this, node] { removeBookmark(node); });
        } else {
            menu->addAction(tr("Bookmark This Folder"), this, [this, node] {
                Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Bookmark Subfolder"));
                findOrCreateRootFolder(pathOf(node));
            });
        }
        // Stopping is offered only on the row that is current while monitoring runs; other folders
        // get "Monitor Folder" even then.
        if (folderMonitor_ && folderMonitor_->isMonitoring() && node == currentIndex())
            menu->addAction(tr("Stop Monitoring"), this, &FolderView::unmonitorFolder);
        else
            menu->addAction(tr("Monitor Folder"), this, [this, node] { monitorFolder(node); });
        menu->addSeparator();
        reveal();
        // Collects the entries that change or mark files so that one loop can disable them
        // together. The bookmark, monitoring and show-in-shell entries are left out and stay
        // usable during a file operation.
        QList<QAction*> fileActions { menu->addAction(tr("Rename"), this, renameInPlace) };
        fileActions << menu->addAction(tr("Copy Item"), this, [this, node] {
            if (copyPaster_)
                copyPaster_->markFiles(QStringList { pathOf(node) }, false);
        });
        fileActions << menu->addAction(tr("Cut Item"), this, [this, node] {
            if (copyPaster_)
                copyPaster_->markFiles(QStringList { pathOf(node) }, true);
        });
        fileActions << menu->addAction(tr("Move to Trash"), this, [this, node] {
            Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Folder Delete"));
            moveNodeToTrash(node);
        });
        fileActions << menu->addAction(tr("New Folder"), this, [this, node] {
            QString name;
            // The folder is created only for a non-empty name, and the row is opened only after
            // that succeeded, so that the new folder can be seen.
            if (services_.askText && services_.askText(tr("New Folder"), tr("Folder Name:"), name) && !name.isEmpty()
                && createSubfolder(node, name) && !isExpanded(node))
                expand(node);
        });
        const bool haveSelection = !selectedMediaItems().isEmpty();
        QAction* paste = nullptr;
        if (copyPaster_)
            paste = copyPaster_->pasteToAction();
        // The paste action is shared and may be hidden. The separator depends on its visibility,
        // so no line is left with nothing below it.
        if (haveSelection || (paste && paste->isVisible()))
            menu->addSeparator();
        if (paste)
            menu->addAction(paste);
        if (haveSelection) {
            QMenu* selected = menu->addMenu(tr("Selected Files"));
            fileActions << selected->addAction(tr("Copy Selected Files Here"), this,
                                               [this, node] { putSelectedFilesIn(node, false); });
            fileActions << selected->addAction(tr("Move Selected Files Here"), this,
                                               [this, node] { putSelectedFilesIn(node, true); });
        }
        // Runs after the "Selected Files" entries have joined the list; an entry added to it
        // further down would stay enabled.
        for (QAction* action : fileActions)
            action->setEnabled(!fileOperationInProgress_);
        // Developers' checks, offered only while the debug log is written.
        if (LogsDebugMessages()) {
            QMenu* debug = menu->addMenu(tr("Debug"));
            debug->addAction(tr("Check Pool Consistency"), this,
                             [this, node] { debugCheckPool(node, &MediaItemsPool::checkPoolConsistency); });
            debug->addAction(tr("Check Pool Against Disk"), this,
                             [this, node] { debugCheckPool(node, &MediaItemsPool::checkPoolVsFS); });
            debug->addAction(tr("Check Pool Against Disk and Catalog"), this,
                             [this, node] { debugCheckPool(node, &MediaItemsPool::checkPoolVsFSVsDB); });
        }
    }
    if (collection) {
        const VirtualPath path(pathOf(node));
        QAction* quick = menu->addAction(tr("Quick Collection"));
        quick->setCheckable(true);
        quick->setChecked(folderModel_->isQuickCollection(path));
        quick->setEnabled(collectionManager_ != nullptr);
        // Decides by asking the model, not by the check mark, which the click has already flipped.
        // Choosing the entry on the current quick collection hands the role back to the default
        // one; on any other collection it takes the role.
        connect(quick, &QAction::triggered, this, [this, path] {
            if (collectionManager_)
                collectionManager_->setQuickCollection(folderModel_->isQuickCollection(path)
                                                           ? collectionManager_->defaultQuickCollection()
                                                           : path);
        });
        menu->addAction(tr("Rename"), this, renameInPlace);
        menu->addAction(tr("Duplicate"), this, [this, node] { folderModel_->duplicateCollection(sourceIndex(node)); });
        menu->addAction(tr("New Collection"), this, [this, node] { createCollectionIn(sourceIndex(node)); });
        menu->addAction(tr("New Smart Collection"), this, [this, node] { createSmartCollectionIn(node); });
        menu->addSeparator();
        menu->addAction(tr("Delete"), this, [this, node] { removeBookmark(node); });
        // The collection that is current is not offered as a target for the selection.
        const bool canAdd = node != currentIndex() && !selectedMediaItems().isEmpty() && collectionManager_;
        QAction* addTo = copyPaster_ ? copyPaster_->addToCollectionAction() : nullptr;
        if (canAdd || (addTo && addTo->isVisible()))
            menu->addSeparator();
        if (addTo)
            menu->addAction(addTo);
        if (canAdd) {
            menu->addAction(tr("Add Selected Files"), this, [this, path] {
                collectionManager_->notifyCollectionAdded(path, collectionManager_->addCollectionToSelectedImages(path));
            });
        }
    }
    if (kind == 5) {
        menu->addAction(tr("Edit"), this, [this, node] { editSmartCollection(node); });
        menu->addAction(tr("Duplicate"), this, [this, node] { folderModel_->duplicateCollection(sourceIndex(node)); });
        menu->addAction(tr("Export"), this, [this, node] { exportSmartCollection(node, QString()); });
        menu->addSeparator();
        menu->addAction(tr("Delete"), this, [this, node] { removeBookmark(node); });
    }
    return menu;
}

void FolderView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = contextMenuFor(indexAt(event->pos()));
    // A click on empty space or on a row without commands ends here, with no menu.
    if (!menu)
        return;
    viewport()->update();
    // popup returns at once, so the code after it would run with the menu still open; this is why
    // the cleaning up hangs on aboutToHide.
    menu->popup(event->globalPos());
}

// Returns an empty list when there is no media model or no selection model, so callers need only
// test for emptiness. Rows that carry no item are skipped.
MediaList FolderView::selectedMediaItems() const
{
    MediaList items;
    if (!mediaModel_ || !mediaModel_->selectionModel())
        return items;
    for (const QModelIndex& row : mediaModel_->selectionModel()->selectedIndexes()) {
        const MediaItemPtr item = row.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        if (item)
            items << item;
    }
    return items;
}

bool FolderView::putSelectedFilesIn(const QModelIndex& index, bool move)
{
    const int kind = kindOf(index);
    // modelCopiesFiles stands last because it warns the user when it fails. The other refusals are
    // silent and must be tried first, or an empty selection could bring up a message about
    // copying.
    if (fileOperationInProgress_ || (kind != 2 && kind != 3) || selectedMediaItems().isEmpty()
        || !modelCopiesFiles())
        return false;
    // The model keeps the masters and hands them to the file manager, whose
    // worker runs the copies and moves.
    return move ? mediaModel_->moveSelectedToDir(pathOf(index)) : mediaModel_->copySelectedToDir(pathOf(index));
}

// A test with a side effect: a false answer has already been logged and shown to the user, so
// callers should just stop and not warn again.
bool FolderView::modelCopiesFiles() const
{
    if (mediaModel_ && mediaModel_->hasFileManager())
        return true;
    LogToConsole(QStringLiteral("[Warning] - FolderView: images not copied or moved: no file manager follows the "
                                "item model in this launch"));
    // Said to the user too: a drop that does nothing would look like a lost file.
    warn(tr("Copy or Move Images"), tr("Images cannot be copied or moved into folders here."));
    return false;
}
