#pragma once

#include "ControlPanel.h"
#include "VirtualPath.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QModelIndex>
#include <QSet>

#include <functional>

class CollectionManager;
class FolderItemsModel;
class KeywordFlowWidget;
class KeywordManager;
class KeywordsExtendedWidget;
class MediaItemsModel;
class MetadataPreset;
class MetadataPresetManager;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// The "Metadata" side panel: the current image's file, capture and
// descriptive fields, one row per item-data role. In its standalone form
// the descriptive fields, the file name and the keyword and collection
// lines are editable, and every edit goes to all selected images at once
// through the items model or the keyword and collection managers (the
// file rename to the current image only). It follows the model only while
// it is expanded; a collapsed panel costs nothing.
class MetadataPanel : public ControlPanel
{
    Q_OBJECT

public:
    MetadataPanel(bool standalone, QWidget* parent = nullptr);
    ~MetadataPanel() override;

    void setModel(MediaItemsModel* model);
    void setKeywordManager(KeywordManager* manager);
    // The managers also complete the keyword and collection entry lines.
    void setCollectionManager(CollectionManager* manager);
    // The metadata presets of the Copyright row's gear menu (may be null).
    // The preset editor's "Save as New Preset" reaches
    // saveNewMetadataPreset; savingElsewhere tells when a copy or monitor
    // dialog is the one saving, so the panel keeps out.
    void setMetadataPresets(MetadataPresetManager* presets, std::function<bool()> savingElsewhere = nullptr);
    // Where the collection menu takes the collection tree from.
    void setFolderItemsModel(FolderItemsModel* folders) { folders_ = folders; }

    QToolButton* metadataActionButton() const { return metadataActionButton_; }
    QMenu* keywordMenu() const { return keywordMenu_; }
    QMenu* collectionMenu() const { return collectionMenu_; }
    KeywordsExtendedWidget* keywordLibrary() const { return library_; }

    bool isAttached() const { return attached_; }
    bool isStandalone() const { return standalone_; }
    QList<int> roles() const { return roles_; }
    QWidget* editorFor(int role) const { return editors_.value(role); }
    // Rows followed by a divider line.
    QList<int> dividedRoles() const { return dividers_; }
    // Re-reads every row from the current item.
    void updateRows();
    void updateRow(int role);
    // Shows the current image's dimensions again: a crop or a rotation
    // changes them without the model telling.
    void updateDimensions();
    bool virginScan() const { return virginScan_; }

    // The keyboard focus goes to the keyword (or collection) entry line.
    void focusKeywords();
    void focusCollections();

signals:
    void cropRotateClicked();
    // The window makes the current virtual copy's master current.
    void jumpToMasterClicked();
    // A typed file name was refused; the text says why.
    void renameRefused(QString reason);
    // The window applies these edit presets to the listed images (to new
    // virtual copies of them with asVirtualCopy).
    void selectSetting(QModelIndexList modelIndexes, QSet<QString> settingIds, bool asVirtualCopy, bool applyName);
    // The window shows this virtual path (a collection) in the browser.
    void jumpToVirtualPath(VirtualPath path);
    // A short notice for the window's status line.
    void notificationRequested(QString text, int milliseconds);

public slots:
    // The catalog's first scan is filling the metadata cache; the keyword
    // library says so while it lasts. May arrive before the rows exist.
    void virginScanChanged(bool virginScan);
    void applyMetadataPreset(QAction* action);
    void saveNewMetadataPreset(const QString& identifier, const QString& name, const QString& category,
                               const QString& description);
    void saveExistingMetadataPreset();
    void removeAllKeywords();
    void copyKeywordsToClipboard();
    void onAddToSetActionTriggered(QAction* action);
    void onAddToNewSet();
    void onCollectionActionTriggered(QAction* action);
    void onCreateKeywordCollectionRequested(const VirtualPath& keyword);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onLineEditEditingFinished();
    // Typed or completed text: its keywords added to the selected images.
    void onKeywordCompleterActivated(const QString& text);
    // Its collections made where missing, and added to the selected images.
    void onCollectionCompleterActivated(const QString& text);

private:
    void buildRows();
    // The row's editor with a menu button beside it.
    QWidget* withButton(QWidget* editor, QToolButton* button);
    // The pictures of a menu button and its icon and button sides.
    struct MenuButtonLook
    {
        QString normal;
        QString disabled;
        QString active;
        int iconSide;
        int buttonSide;
    };
    QToolButton* menuButton(const QString& name, const QString& toolTip, QMenu* menu, const MenuButtonLook& look);
    void buildMenus();
    void metadataActionMenuAboutToShow();
    void metadataActionMenuAboutToHide();
    void onKeywordMenuAboutToShow();
    void onApplySetMenuAboutToShow();
    void onAddToSetMenuAboutToShow();
    void onCollectionMenuAboutToShow();
    // The current image's values copied into a metadata preset.
    void copyCurrentInto(MetadataPreset* preset) const;
    QSet<VirtualPath> shownKeywords() const;
    void addRow(int role, QWidget* editor, bool divider);
    QLineEdit* lineEdit(int role);
    void attach();
    void fitTimeRows();
    // The keyword library follows the keyword manager and the model's
    // browser filters ("Filter By").
    void bindLibrary();
    void detach();
    // Every row empty and read-only, as for no current item.
    void showNoItem();
    // Every row for the current item; a valid one starts with no metadata
    // preset chosen.
    void showCurrentItem();
    void focusEntryLine(int role);
    void onExpandedChanged(bool expanded);
    QModelIndex currentIndex() const;
    QModelIndexList selectedIndexes() const;
    void renameCurrentFile(QLineEdit* edit);
    void setEditorsEnabled(bool enabled);
    void removeFromSelection(int role, const QSet<VirtualPath>& paths);

    bool standalone_;
    bool attached_ = false;
    bool blank_ = false;
    bool virginScan_ = false;
    MediaItemsModel* model_ = nullptr;
    KeywordManager* keywords_ = nullptr;
    CollectionManager* collections_ = nullptr;
    QWidget* contents_;
    QList<int> roles_;
    QList<int> dividers_;
    QHash<int, QWidget*> editors_;
    QToolButton* adjustCaptureTime_ = nullptr;
    QToolButton* cropRotate_ = nullptr;
    QToolButton* jumpToMaster_ = nullptr;
    KeywordsExtendedWidget* library_ = nullptr;
    KeywordFlowWidget* keywordChips_ = nullptr;
    KeywordFlowWidget* collectionChips_ = nullptr;
    QList<QMetaObject::Connection> modelConnections_;

    MetadataPresetManager* presets_ = nullptr;
    std::function<bool()> savingElsewhere_;
    FolderItemsModel* folders_ = nullptr;
    QToolButton* metadataActionButton_ = nullptr;
    QMenu* presetsMenu_ = nullptr;
    QList<QMetaObject::Connection> presetMenuRoutes_;
    QMenu* keywordMenu_ = nullptr;
    QMenu* applySetMenu_ = nullptr;
    QMenu* addToSetMenu_ = nullptr;
    QActionGroup* addToSetGroup_ = nullptr;
    QAction* newSetAction_ = nullptr;
    QMenu* collectionMenu_ = nullptr;
    QActionGroup* collectionGroup_ = nullptr;
};
