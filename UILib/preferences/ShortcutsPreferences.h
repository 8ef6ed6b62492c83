#pragma once

#include "PreferencesPane.h"

#include <QPointer>

#include <memory>

class CustomTreeView;
class QLabel;
class QMenu;
class QModelIndex;
class QPrintDialog;
class QPrinter;
class QToolButton;
class SearchLineEdit;
class ShortcutItemModel;
class ShortcutItemProxyModel;
class ShortcutManager;

// The "Shortcuts" page: every registered action in a tree by category with
// its keys, a search, the editor popover, the conflicts as links, shortcut
// sets from the gear menu and a printed list. Edits reach the actions at
// once; the page itself keeps only its view (filter, expanded categories).
class ShortcutsPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit ShortcutsPreferences(ShortcutManager* manager, QWidget* parent = nullptr);
    ~ShortcutsPreferences() override;

    CustomTreeView* treeView() const { return treeView_; }
    SearchLineEdit* searchText() const { return searchText_; }
    QWidget* conflictHolder() const { return conflictHolder_; }
    QLabel* conflictLabel() const { return conflictLabel_; }
    QMenu* shortcutsMenu() const { return shortcutsMenu_; }
    ShortcutItemModel* model() const { return model_; }
    ShortcutItemProxyModel* proxyModel() const { return proxyModel_; }

    // The printed list: every category and action of the source model.
    QString shortcutsTable() const;

public slots:
    void onShortcutsMenuAboutToShow();
    void onShortcutsMenuAboutToHide();
    void onActivated(const QModelIndex& modelIndex);
    void onLinkActivated(const QString& link);
    void updateConflictWarning();
    void print();
    void onPrintDialogFinished(int result);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void editShortcuts(const QModelIndex& index, const QRect& anchor);
    void saveViewState();
    void restoreViewState();
    static void appendShortcutRows(QString& html, const ShortcutItemModel& model, const QModelIndex& parent,
                                   int depth);

    ShortcutManager* shortcutManager_;
    ShortcutItemModel* model_ = nullptr;
    ShortcutItemProxyModel* proxyModel_ = nullptr;
    QMenu* shortcutsMenu_;
    std::unique_ptr<QPrinter> printer_;
    QPointer<QPrintDialog> printDialog_;

    QToolButton* printButton_;
    QToolButton* shortcutsPresetButton_;
    CustomTreeView* treeView_;
    QWidget* conflictHolder_;
    QLabel* conflictLabel_;
    SearchLineEdit* searchText_;
};
