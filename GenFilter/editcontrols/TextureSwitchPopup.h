#pragma once

#include "MinimalStandardRandom.h"
#include "TextureDef.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class ImportOverlays;
class LvPushButton;
class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPropertyAnimation;

// The pop-up of a texture chooser: the categories of one overlay kind on the
// left, their thumbnails on the right. Hovering a thumbnail previews the
// texture, clicking chooses it. The popup owns the kind's texture entries
// and remembers the category last shown.
class TextureSwitchPopup : public QDialog
{
    Q_OBJECT

public:
    TextureSwitchPopup(QWidget* parent, int key, const QString& kindName);
    ~TextureSwitchPopup() override;

    // Takes the entries whose image paths are new (the others are freed).
    void addTextures(TextureMap& textures, bool user);
    void loadFolder(const QString& folder, bool user);
    void reloadTextures();
    // Reads both folders again from scratch, keeps the current overlay
    // configuration (restoreConfig) and rebuilds the grid.
    void reloadAndRestore();
    // Opens beside the global rectangle (topLeft, bottomRight).
    void popupAt(const QPoint& topLeft, const QPoint& bottomRight, const QString& configText);
    // The entry whose image has the file name of path, compared exactly in
    // composed form; null when none has.
    TextureDef* findTextureByFile(const QString& path) const;
    void selectTexture(TextureDef* texture);
    // Another texture of the selected one's category; null when none.
    TextureDef* randomTexture();

    const std::vector<TextureDef*>& textures() const { return textures_; }
    QListWidget* iconList() const { return iconList_; }
    // The texture selected when the popup last opened or was rebuilt.
    TextureDef* selectedTexture() const { return selectedTexture_; }
    QListWidget* categoryList() const { return categoryList_; }
    qint64 msecsSinceClosed() const { return closeTimer_.elapsed(); }
    bool isOpen() const { return open_; }
    LvPushButton* importButton() const { return importButton_; }
    QMenu* contextMenu() const { return menu_; }
    // Runs the import and edit dialogs; exec unless a test drives them.
    std::function<void(ImportOverlays& dialog)> runDialog;

signals:
    void TextureSelected(TextureDef* texture, bool addUndo);
    void popupOpen();
    void popupClosed(bool accepted);
    void categoriesUpdated(QStringList categories);
    // An overlay text the import or edit dialog shows meanwhile.
    void texturePreview(int key, QString params);
    // The configuration from before the popup opened is to come back.
    void restoreConfig(int key);

public slots:
    void DoSetup();
    void reject() override;
    void FilterByCategory(const QString& category);

protected slots:
    void OnItemClicked(QListWidgetItem* item);
    void OnShowHideAnimationFinished();
    void OnListItemEntered(QListWidgetItem* item);
    void OnCategoryClicked(QListWidgetItem* item);
    void onTexturePreview(int key, QString params);
    void onEditTexture();
    void onDeleteTexture();
    void onUpdateTexture();
    void onAddTexture(bool checked = false);

protected:
    // The main window moved, resized or dragged over: the popup goes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The popup is dragged by its margin; the lists let the pointer through
    // meanwhile.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setListsTransparentForMouse(bool transparent);
    TextureDef* entryOf(QListWidgetItem* item) const;
    QString settingsGroup() const;
    void place(const QPoint& topLeft, const QPoint& bottomRight);
    bool showContextMenu(const QPoint& viewportPos, const QPoint& globalPos);
    void reloadFromScratch();
    void preview(TextureDef* texture);
    void startFade(qreal from, qreal to);

    int key_;
    QString kindName_;
    TextureMap textureMap_;
    std::vector<TextureDef*> textures_;
    std::vector<TextureDef*> newTextures_;
    QStringList categories_;
    QString currentCategory_;
    QString configText_;
    TextureDef* selectedTexture_ = nullptr;
    TextureDef* pendingSelection_ = nullptr;
    bool uiBuilt_ = false;
    bool previewing_ = false;
    bool accepted_ = false;
    bool open_ = false;
    bool reloadPending_ = false;
    bool suppressAutoSelect_ = false;
    TextureDef* contextTexture_ = nullptr;
    LvPushButton* importButton_ = nullptr;
    QMenu* menu_ = nullptr;
    // Fades the popup in on opening and out after a choice.
    QPropertyAnimation* fade_ = nullptr;
    QAction* editAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* updateAction_ = nullptr;
    QElapsedTimer closeTimer_;
    MinimalStandardRandom random_;
    QListWidget* categoryList_ = nullptr;
    QListWidget* iconList_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    QPoint dragOffset_;
};
