#pragma once

#include "MediaItemsClipboardModel.h"
#include "MediaItemsModel.h"
#include "VirtualPath.h"

#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>

class QAction;
class QMimeData;

// Copy, cut and paste of media files in the browser: the marked files and
// their item ids, the actions that mark and paste, and pasting into the
// folder tree's current or context item. The tree tells it its items as
// targets (a folder or collection path). A cut's marks stay until the files
// have left their old place, so a failed move can be pasted again.
class CopyPaster : public QObject
{
    Q_OBJECT

public:
    explicit CopyPaster(MediaItemsModel* model, QObject* parent = nullptr);

    QAction* copyAction() const { return m_copy; }
    QAction* cutAction() const { return m_cut; }
    QAction* pasteAction() const { return m_paste; }
    QAction* pasteToAction() const { return m_pasteTo; }
    QAction* addToCollectionAction() const { return m_addToCollection; }

    const QList<QUuid>& markedIds() const { return m_markedIds; }
    const QStringList& markedFiles() const { return m_markedFiles; }
    bool isMarked(const QUuid& id) const { return m_markedIds.contains(id); }
    bool isMarked(const QModelIndex& index) const;
    bool isCut() const { return m_cut_; }

    // The folder tree's current item and the item its menu was opened on.
    void setCurrentTarget(const VirtualPath& target);
    void setContextTarget(const VirtualPath& target);
    bool currentTargetIsSmart() const { return m_currentTarget.isDynamic(); }
    void setClipboard(MediaItemsClipboardModel* clipboard) { m_clipboard = clipboard; }
    // Moves (cut) or copies a marked folder into a folder; the folder tree
    // does it, through its folder model, which shows its own refusals.
    using FolderPaster = std::function<void(const QString& folder, const QString& into, bool cut)>;
    void setFolderPaster(FolderPaster paster) { m_folderPaster = std::move(paster); }

    // The desktop's clipboard form of marked files, as file managers read
    // and write it: "text/uri-list", "x-special/gnome-copied-files" ("copy"
    // or "cut", then one URI a line) and the paths as plain text.
    static QMimeData* clipboardData(const QStringList& files, bool cut);
    // The local files another program put on the clipboard, at most MaxClipboardFiles;
    // cut is set from the GNOME entry. Anything else is no file.
    static QStringList clipboardFiles(const QMimeData& mime, bool* cut);
    static constexpr int MaxClipboardFiles = 100000;
    // Whether the desktop's clipboard is used (off in tests that share one).
    void setUsesSystemClipboard(bool uses) { m_systemClipboard = uses; }

signals:
    void markChanged(QList<QUuid> unmarked, QList<QUuid> marked);
    void tipRequested(QString tip);

public slots:
    void markFiles(const QModelIndexList& modelIndexes, bool cut);
    void markFiles(const QStringList& files, bool cut);
    void paste();
    void pasteTo();
    void addToCollection();
    void setFileOperationInProgress(bool inProgress);
    void batchUpdateActions();
    void updateActions();

private:
    void markIds(const QList<QUuid>& ids);
    void pasteInto(const VirtualPath& target);
    bool canPasteInto(const VirtualPath& target) const;
    void unmarkMovedFiles();
    bool hasForeignClipboardFiles() const;
    QAction* makeAction(const QString& identifier, const QString& text, const QKeySequence& key);

    QPointer<MediaItemsModel> m_model;
    QPointer<MediaItemsClipboardModel> m_clipboard;
    QAction* m_copy = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_pasteTo = nullptr;
    QAction* m_addToCollection = nullptr;
    QStringList m_markedFiles;
    QList<QUuid> m_markedIds;
    bool m_cut_ = false;
    bool m_fileOperation = false;
    bool m_cutPasted = false;
    VirtualPath m_currentTarget;
    VirtualPath m_contextTarget;
    QTimer m_updateTimer;
    bool m_systemClipboard = true;
    FolderPaster m_folderPaster;
};
