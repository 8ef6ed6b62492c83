/*
 * Marks files for copy or cut, offers them to the desktop's clipboard and the in-program clipboard
 * model, and pastes them into a folder or collection. The markFiles overloads set the state that
 * paste, pasteTo and addToCollection use, and these meet in pasteInto, which chooses the way by
 * the target's scheme. A pasted cut stays marked until unmarkMovedFiles finds files gone, at once
 * or when setFileOperationInProgress reports the end. Changes to marks, targets, selection or
 * clipboard go through batchUpdateActions, so a burst of them costs one updateActions.
 */
#include "CopyPaster.h"

#include "MenuText.h"

#include <QDir>

#include "FilterSortSettings.h"
#include "MediaItem.h"
#include "MediaItemsClipboardModel.h"
#include "MediaItemsModel.h"
#include "ShortcutManager.h"
#include "UniPath.h"
#include "WholeLocalPath.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QItemSelectionModel>
#include <QKeySequence>

namespace {

// Both numbers must agree with the roles the items model answers to: under a wrong MediaItemRole
// itemAt returns null and markFiles skips the row.
constexpr int MediaItemRole = 257;
constexpr int IsVirtualCopyRole = 296;
const char* const GnomeCopiedFiles = "x-special/gnome-copied-files";
const char* const ClipboardStamp = "x-lumivane/copy-paster";

// Marks what this process put on the clipboard; another program's copy lacks it.
const QByteArray& processStamp()
{
    // Made once per run, so a copy put on the clipboard by an earlier run or a second running
    // instance counts as foreign.
    static const QByteArray stamp = QUuid::createUuid().toByteArray();
    return stamp;
}

MediaItemPtr itemAt(const QModelIndex& index)
{
    return index.data(MediaItemRole).value<MediaItemPtr>();
}

}  // namespace

CopyPaster::CopyPaster(MediaItemsModel* model, QObject* parent) : QObject(parent), m_model(model), m_updateTimer(this)
{
    m_updateTimer.setSingleShot(true);
    // An interval of 0 fires when control returns to the event loop, after the present batch of
    // changes and, for the first update, after this constructor has made the actions.
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &CopyPaster::updateActions);
    // Files copied in the file manager can be pasted here.
    if (QGuiApplication::clipboard())
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CopyPaster::batchUpdateActions);

    m_copy = makeAction(QStringLiteral("copyFiles"), tr("Copy Files"), QKeySequence(Qt::CTRL | Qt::Key_C));
    m_cut = makeAction(QStringLiteral("cutFiles"), tr("Cut Files"), QKeySequence(Qt::CTRL | Qt::Key_X));
    m_paste = makeAction(QStringLiteral("pasteFiles"), tr("Paste Files"), QKeySequence(Qt::CTRL | Qt::Key_V));
    // These two start without text or shortcut; updateActions gives them their text and shows them
    // while something is marked.
    m_pasteTo = new QAction(this);
    m_addToCollection = new QAction(this);
    connect(m_copy, &QAction::triggered, this, [this] {
        if (m_model && m_model->selectionModel())
            markFiles(m_model->selectionModel()->selectedIndexes(), false);
    });
    connect(m_cut, &QAction::triggered, this, [this] {
        if (m_model && m_model->selectionModel())
            markFiles(m_model->selectionModel()->selectedIndexes(), true);
    });
    connect(m_paste, &QAction::triggered, this, &CopyPaster::paste);
    connect(m_pasteTo, &QAction::triggered, this, &CopyPaster::pasteTo);
    connect(m_addToCollection, &QAction::triggered, this, &CopyPaster::addToCollection);

    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &CopyPaster::batchUpdateActions);
        // Selection model and filter settings are taken as they are now, so both must already be
        // in place for their changes to refresh the actions.
        if (QItemSelectionModel* selection = m_model->selectionModel())
            connect(selection, &QItemSelectionModel::selectionChanged, this, &CopyPaster::batchUpdateActions);
        if (FilterSortSettings* settings = m_model->filterSortSettings())
            connect(settings, &FilterSortSettings::pathsFilterChanged, this, &CopyPaster::batchUpdateActions);
    }
    m_updateTimer.start();
}

QAction* CopyPaster::makeAction(const QString& identifier, const QString& text, const QKeySequence& key)
{
    QAction* action = nullptr;
    if (ShortcutManager* shortcuts = ShortcutManager::instance()) {
        // The action the manager returns is the one to use, which is why its text is set again
        // below; with no manager, or a null answer, a plain action with the same key takes its
        // place.
        action = shortcuts->addWindowAction(identifier, text, { key }, new QAction(text, this));
        if (action)
            shortcuts->setDefaultCategory(identifier, {tr("Organizing"), tr("Files, Folders, and Collections")});
    }
    if (!action) {
        action = new QAction(text, this);
        action->setShortcut(key);
    }
    action->setText(text);
    return action;
}

bool CopyPaster::isMarked(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    // Marks are looked up by item id, so files marked by path alone, such as those from another
    // program, do not show as marked here.
    const MediaItemPtr item = itemAt(index);
    return item && isMarked(item->id());
}

void CopyPaster::setCurrentTarget(const VirtualPath& target)
{
    m_currentTarget = target;
    batchUpdateActions();
}

void CopyPaster::setContextTarget(const VirtualPath& target)
{
    m_contextTarget = target;
    batchUpdateActions();
}

void CopyPaster::markFiles(const QModelIndexList& modelIndexes, bool cut)
{
    // The cut flag and the file list are set before markIds, because it emits markChanged and a
    // directly connected listener may call isCut or markedFiles. A new mark also ends the wait for
    // an earlier cut's files to leave.
    m_cut_ = cut;
    m_cutPasted = false;
    m_markedFiles.clear();
    QList<QUuid> ids;
    MediaList items;
    bool skippedCopy = false;
    for (const QModelIndex& index : modelIndexes) {
        if (!index.isValid())
            continue;
        const MediaItemPtr item = itemAt(index);
        if (!item)
            continue;
        // Appended before the virtual copy test: the clipboard model gets virtual copies too,
        // while ids and files leave them out. Two files and one virtual copy give three items, two
        // ids, two files and one tip.
        items.append(item);
        if (index.data(IsVirtualCopyRole).toBool()) {
            skippedCopy = true;
            continue;
        }
        ids.append(item->id());
        m_markedFiles.append(item->filePath().toString());
    }
    markIds(ids);
    // With no real file in the selection the desktop's clipboard keeps what it had.
    if (m_systemClipboard && QGuiApplication::clipboard() && !m_markedFiles.isEmpty()) {
        QMimeData* mime = clipboardData(m_markedFiles, cut);
        mime->setData(QLatin1String(ClipboardStamp), processStamp());
        // The clipboard takes ownership of the mime data here.
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    if (skippedCopy)
        emit tipRequested(QStringLiteral("VirtualCopiesIgnored"));
    // The model needs to know where the items come from, and the current target is that source;
    // without a valid one it is left as it was.
    if (m_clipboard && m_currentTarget.isValid() && !items.isEmpty()) {
        const UniPath source = m_currentTarget.schemeType() == VirtualPath::FolderScheme
                                   ? UniPath::fromFolder(m_currentTarget.toFolder(), 0)
                                   : UniPath(m_currentTarget, 0);
        if (cut)
            m_clipboard->cut(source, items);
        else
            m_clipboard->copy(source, items);
    }
}

void CopyPaster::markFiles(const QStringList& files, bool cut)
{
    m_cut_ = cut;
    m_cutPasted = false;
    m_markedFiles = files;
    // No ids belong to bare paths, so this unmarks every item marked before. Neither clipboard is
    // touched, and an empty list clears the mark entirely.
    markIds({});
}

void CopyPaster::markIds(const QList<QUuid>& ids)
{
    // Only differences are reported: with a and b marked and b and c given, a is unmarked, c is
    // marked and b stays without a signal.
    QList<QUuid> unmarked;
    for (const QUuid& id : qAsConst(m_markedIds))
        if (!ids.contains(id))
            unmarked.append(id);
    QList<QUuid> marked;
    for (const QUuid& id : ids)
        if (!m_markedIds.contains(id))
            marked.append(id);
    for (const QUuid& id : qAsConst(unmarked))
        m_markedIds.removeAll(id);
    m_markedIds.append(marked);
    batchUpdateActions();
    emit markChanged(unmarked, marked);
}

QMimeData* CopyPaster::clipboardData(const QStringList& files, bool cut)
{
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QString& file : files) {
        const QUrl url = QUrl::fromLocalFile(file);
        urls << url;
        gnome += '\n' + url.toEncoded();
    }
    mime->setUrls(urls);
    mime->setData(QLatin1String(GnomeCopiedFiles), gnome);
    mime->setText(files.join(QLatin1Char('\n')));
    return mime;
}

QStringList CopyPaster::clipboardFiles(const QMimeData& mime, bool* cut)
{
    if (cut)
        *cut = false;
    QList<QUrl> urls;
    const QByteArray gnome = mime.data(QLatin1String(GnomeCopiedFiles));
    // The GNOME entry goes first because it alone tells cut from copy. If its verb is unknown the
    // answer is no files, even when a URL list is present too.
    if (!gnome.isEmpty()) {
        const QList<QByteArray> lines = gnome.split('\n');
        const QByteArray verb = lines.first().trimmed();
        if (verb != "copy" && verb != "cut")
            return {};
        if (cut)
            *cut = verb == "cut";
        for (int i = 1; i < lines.size() && urls.size() < MaxClipboardFiles; ++i)
            if (!lines.at(i).trimmed().isEmpty())
                urls << QUrl::fromEncoded(lines.at(i).trimmed(), QUrl::StrictMode);
    } else if (mime.hasUrls()) {
        urls = mime.urls().mid(0, MaxClipboardFiles);
    }
    QStringList files;
    for (const QUrl& url : qAsConst(urls)) {
        // Only whole local paths, from "/": no relative names, no remote
        // places, no ":" names, which Qt takes for its resources. A path
        // opening with "//" names a host (or none, as in "file://:///a")
        // and would not come back the same when written out again.
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (isWholeLocalPath(path.toUtf8().toStdString()))
            files << path;
    }
    return files;
}

bool CopyPaster::hasForeignClipboardFiles() const
{
    const QMimeData* mime = m_systemClipboard && QGuiApplication::clipboard()
                                ? QGuiApplication::clipboard()->mimeData()
                                : nullptr;
    // data() returns an empty array when the stamp is missing, which differs from this run's stamp
    // and so counts as foreign.
    return mime && mime->data(QLatin1String(ClipboardStamp)) != processStamp()
           && !clipboardFiles(*mime, nullptr).isEmpty();
}

void CopyPaster::paste()
{
    // Files another program copied since this one's own copy are pasted
    // instead: the desktop's clipboard holds the latest.
    const QMimeData* mime = m_systemClipboard && QGuiApplication::clipboard()
                                ? QGuiApplication::clipboard()->mimeData()
                                : nullptr;
    if (mime && mime->data(QLatin1String(ClipboardStamp)) != processStamp()) {
        bool cut = false;
        const QStringList files = clipboardFiles(*mime, &cut);
        // A foreign clipboard without usable files, such as copied text, leaves the present marks
        // alone, so they can still be pasted.
        if (!files.isEmpty())
            markFiles(files, cut);
    }
    if (m_markedFiles.isEmpty())
        return;
    pasteInto(m_currentTarget);
}

void CopyPaster::pasteTo()
{
    if (m_markedFiles.isEmpty())
        return;
    // Unlike paste, this does not look at the desktop's clipboard: it takes the files already
    // marked, and falls back to the current target when no menu item was set.
    pasteInto(m_contextTarget.isValid() ? m_contextTarget : m_currentTarget);
}

void CopyPaster::addToCollection()
{
    // The same route serves both actions, since pasteInto tells a collection from a folder by the
    // target itself.
    pasteTo();
}

bool CopyPaster::canPasteInto(const VirtualPath& target) const
{
    // A smart collection's items come from its query: nothing can be put in.
    return target.isValid() && !target.isDynamic();
}

void CopyPaster::pasteInto(const VirtualPath& target)
{
    if (!canPasteInto(target) || m_markedFiles.isEmpty())
        return;
    if (target.schemeType() == VirtualPath::CollectionScheme) {
        if (!m_clipboard) {
            qWarning("CopyPaster: no clipboard model, files cannot be added to a collection");
            return;
        }
        // The items come from the clipboard model, as markFiles filled it, not from m_markedFiles;
        // the marks stay, so the same files can be added to further collections.
        m_clipboard->paste(UniPath(target, 0));
        return;
    }
    if (target.schemeType() != VirtualPath::FolderScheme || !m_model)
        return;
    const QString folder = target.toFolder();
    // The first marked path decides: if it is a folder, it alone is handed on, and pasting it into
    // itself does nothing. Canonical paths are compared so that a symbolic link to the same folder
    // is recognised.
    if (QFileInfo(m_markedFiles.first()).isDir()) {
        // Names are case-sensitive here: "Photos" and "photos" are two folders.
        if (QFileInfo(m_markedFiles.first()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
            return;
        if (!m_folderPaster) {
            qWarning("CopyPaster: pasting a folder needs the folder tree, which is not built yet");
            return;
        }
        m_folderPaster(m_markedFiles.first(), QDir::cleanPath(folder), m_cut_);
        // A cut folder is pasted once: it is no longer where the mark says.
        if (m_cut_)
            markFiles(QStringList(), false);
        return;
    }
    // When the model refuses, the marks and the cut flag stay as they were and the paste can be
    // repeated.
    if (!m_model->pasteFiles(m_markedFiles, folder, m_cut_))
        return;
    if (m_cut_) {
        // The marks go as the files leave; until then the cut can be pasted again.
        m_cutPasted = true;
        // With no operation reported as running, the files may already be gone, so look now;
        // otherwise setFileOperationInProgress(false) does it at the end.
        if (!m_fileOperation)
            unmarkMovedFiles();
    }
}

void CopyPaster::unmarkMovedFiles()
{
    if (!m_cutPasted)
        return;
    QStringList stay;
    for (const QString& file : qAsConst(m_markedFiles))
        if (QFileInfo::exists(file))
            stay.append(file);
    // Nothing has moved yet, so m_cutPasted stays set and a later call looks again.
    if (!stay.isEmpty() && stay.size() == m_markedFiles.size())
        return;
    // Some files have left. Of three marked with one remaining, that one keeps its mark and, as
    // m_cut_ is unchanged, can be pasted again as a move.
    m_cutPasted = false;
    if (stay.isEmpty()) {
        m_markedFiles.clear();
        markIds({});
        return;
    }
    // Only the files that moved lose their marks.
    QList<QUuid> ids;
    // Paths and ids are separate lists that need not match entry by entry, so the ids to keep are
    // found by going through the model's rows. A remaining file without a row keeps its path but
    // loses its id.
    if (m_model) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const MediaItemPtr item = itemAt(m_model->index(row, 0));
            if (item && m_markedIds.contains(item->id()) && stay.contains(item->filePath().toString()))
                ids.append(item->id());
        }
    }
    m_markedFiles = stay;
    markIds(ids);
}

void CopyPaster::setFileOperationInProgress(bool inProgress)
{
    m_fileOperation = inProgress;
    // The end of any operation leads here; m_cutPasted makes the call do nothing unless a cut was
    // pasted.
    if (!inProgress)
        unmarkMovedFiles();
    batchUpdateActions();
}

void CopyPaster::batchUpdateActions()
{
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void CopyPaster::updateActions()
{
    // Virtual copies are not counted because markFiles would not mark them: a selection of nothing
    // else leaves copy and cut disabled.
    int selected = 0;
    if (m_model && m_model->selectionModel())
        for (const QModelIndex& index : m_model->selectionModel()->selectedIndexes())
            if (!index.data(IsVirtualCopyRole).toBool())
                ++selected;
    const bool inCollection = m_model && m_model->filterSortSettings()
                              && m_model->filterSortSettings()->isCollectionFilter();
    const bool inSmartCollection = m_model && m_model->filterSortSettings()
                                   && m_model->filterSortSettings()->isSmartCollectionFilter();
    m_copy->setEnabled(selected > 0 && !m_fileOperation);
    m_cut->setEnabled(selected > 0 && !m_fileOperation && !inCollection);
    const bool marked = !m_markedFiles.isEmpty();
    // Foreign files enable paste even with nothing marked, since paste marks them first. The two
    // actions below need marks of their own and leave the target check to pasteInto.
    m_paste->setEnabled((marked || hasForeignClipboardFiles()) && !m_fileOperation && !inSmartCollection && canPasteInto(m_currentTarget));
    m_pasteTo->setEnabled(marked && !m_fileOperation);
    m_pasteTo->setVisible(marked);
    m_addToCollection->setEnabled(marked);
    m_addToCollection->setVisible(marked);
    m_copy->setText(selected == 1 ? tr("Copy File") : tr("Copy Files"));
    m_cut->setText(selected == 1 ? tr("Cut File") : tr("Cut Files"));
    if (m_markedFiles.size() == 1) {
        const QString name = QFileInfo(m_markedFiles.first()).fileName();
        m_paste->setText(tr("Paste File"));
        // Qt reads '&' in an action's text as a mnemonic mark, so the file name goes through
        // MenuText::literal first.
        m_pasteTo->setText(tr("Paste '%1'").arg(MenuText::literal(name)));
        m_addToCollection->setText(tr("Add '%1'").arg(MenuText::literal(name)));
    } else {
        m_paste->setText(tr("Paste Files"));
        m_pasteTo->setText(tr("Paste %1 Images").arg(m_markedFiles.size()));
        m_addToCollection->setText(tr("Add %1 Images").arg(m_markedFiles.size()));
    }
}
