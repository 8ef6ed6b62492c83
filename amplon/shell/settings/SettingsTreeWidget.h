#pragma once

#include <QFutureWatcher>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class QMimeData;

#include "FilterParameters.h"
#include "SettingsListing.h"

namespace amplon {

// One of the window's two lists of stored settings: the built-in ones
// (kind 0, read-only) or the user's own (kind 1), grouped by category. A
// selection loads the setting, and the two lists share one selection. The
// user's list also saves the current setting, edits, deletes and exports
// its entries and takes settings dragged from either list of this program.
// The folder is listed on the pool: until the entries come, the list is
// empty and a selection asked for waits.
class SettingsTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    enum Kind
    {
        Factory = 0,
        User = 1,
    };

    SettingsTreeWidget(int kind, bool autoRotateOption);
    ~SettingsTreeWidget() override;

    static SettingsTreeWidget* customList();
    static SettingsTreeWidget* factoryList();
    // Answers the export folder chooser; null restores the file dialog.
    using FolderChooser = std::function<QString(QWidget* parent, QString const& start)>;
    static void setFolderChooser(FolderChooser chooser);

    int kind() const { return listKind; }
    QString folder() const { return listFolder; }
    void setModeName(QString const& mode);
    bool loadSettingFile(QString const& path);
    void selectSetting(QString const& category, QString const& name, bool load, bool deselectAfter, bool delayed);
    bool hasSetting(QString const& category, QString const& name) const;
    QTreeWidgetItem* findSettingItem(QString const& name, QString const& category) const;
    QTreeWidgetItem* addSettingItem(QString const& name, QString const& category, QString const& path,
                                    QString const& description);
    void insertTopLevelSorted(QTreeWidgetItem* item);
    void removeSettingItem(QTreeWidgetItem* item);
    void removeItemByName(QString const& category, QString const& name);
    QTreeWidgetItem* lastSelected() const { return lastSelectedItem; }
    // A listing of the folder runs: the entries are not there yet.
    bool isListing() const { return listingRunning; }
    // Runs then, on the GUI thread, once the running listing has filled
    // the list (at once when none runs); not when context has gone.
    void whenListed(QObject* context, std::function<void()> then);
    bool runEditSettingsDialog(QString& name, QString& category, QString& description, FilterParameters& parameters,
                               bool option, bool force);

    // The drag data of a setting entry (null for none or a category). Only
    // data made here, while it lives, is taken by a drop: the payload names
    // a file that a move deletes, so it must come from this program's lists.
    QMimeData* createDragData(QTreeWidgetItem* item) const;

    static QString wrapToolTip(QString const& text);
    static QString itemPath(QTreeWidgetItem const* item);

signals:
    void AddUndoStep();
    void SettingLoadedFromControl();

public slots:
    // Empties the list and lists the folder on the pool; false, the list
    // staying empty, when the folder is not there.
    bool PopulateList();
    void NewItemSelected();
    void onSaveCurrentSetting();
    void movetoNextSetting();
    void movetoPreviousSetting();
    void ItemClicked(QTreeWidgetItem* item, int index);
    void onDeleteSetting();
    void onExportSetting();
    void onEditSetting();
    void SelectSettingInTree();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startSettingDrag();
    QTreeWidgetItem* newSettingEntry(QString const& name, QString const& path, QString const& description) const;
    QString targetCategory(QPoint const& position, bool fromFactory, QString const& draggedCategory) const;
    bool acceptsDrop(QDropEvent const* event, struct SettingDragPayload& payload) const;
    void step(bool forward);
    void listingDone();
    // The list holds what it will: the selection and calls waiting for it run.
    void finishListing();

    int listKind;
    bool autoRotate;
    QString listFolder;
    QString modeName;
    QTreeWidgetItem* contextItem = nullptr;
    QTreeWidgetItem* lastSelectedItem = nullptr;
    QPoint dragStart;
    bool dragArmed = false;
    bool dragging = false;
    bool suppressLoad = false;
    QString pendingCategory;
    QString pendingName;
    bool loadWhenSelected = false;
    bool deselectAfter = false;
    QFutureWatcher<SettingsListing> listingWatcher;
    bool listingRunning = false;
    // A selection asked for while listing.
    bool selectWhenListed = false;
    // An entry was added or removed while listing: the listing may predate
    // its file, so the folder is listed again.
    bool relistAfter = false;
    QList<QPair<QPointer<QObject>, std::function<void()>>> afterListing;
};

} // namespace amplon
