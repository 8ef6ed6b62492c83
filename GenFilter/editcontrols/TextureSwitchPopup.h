#pragma once

#include "MinimalStandardRandom.h"
#include "TextureDef.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <vector>

class QListWidget;
class QListWidgetItem;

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
    QListWidget* categoryList() const { return categoryList_; }
    qint64 msecsSinceClosed() const { return closeTimer_.elapsed(); }
    bool isOpen() const { return open_; }

signals:
    void TextureSelected(TextureDef* texture, bool addUndo);
    void popupOpen();
    void popupClosed(bool accepted);
    void categoriesUpdated(QStringList categories);

public slots:
    void DoSetup();
    void reject() override;
    void FilterByCategory(const QString& category);

protected slots:
    void OnItemClicked(QListWidgetItem* item);
    void OnListItemEntered(QListWidgetItem* item);
    void OnCategoryClicked(QListWidgetItem* item);

protected:
    // The main window moved, resized or dragged over: the popup goes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TextureDef* entryOf(QListWidgetItem* item) const;
    QString settingsGroup() const;
    void place(const QPoint& topLeft, const QPoint& bottomRight);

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
    QElapsedTimer closeTimer_;
    MinimalStandardRandom random_;
    QListWidget* categoryList_ = nullptr;
    QListWidget* iconList_ = nullptr;
    QPointer<QWidget> watchedWindow_;
};
