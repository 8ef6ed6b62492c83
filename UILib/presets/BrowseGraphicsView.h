#pragma once

#include "MediaItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QUuid>

class BrowseGraphicsWidget;
class PresetManager;
class QWindow;

// The view of a preset grid: its scene is as large as the grid's content,
// and resizing or scrolling tells the grid which part it shows. Delete and
// Backspace delete or hide the current preset wherever the focus is in the
// view's parent window (a text field keeps them for editing), so the view
// needs a parent at construction. Dialogs talk to the view only: it passes
// the grid's signals and main operations on.
class BrowseGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // The grid's background menu: the manager's factory presets, checked
    // while shown, unchecked to hide them.
    class BrowseGraphicsScene : public QGraphicsScene
    {
    public:
        explicit BrowseGraphicsScene(BrowseGraphicsView* view);
        void setPresetManager(PresetManager* manager) { presetManager_ = manager; }
        PresetManager* presetManager() const { return presetManager_; }

    protected:
        void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    private:
        BrowseGraphicsView* view_;
        PresetManager* presetManager_ = nullptr;
    };

    // Takes the grid into its own scene.
    explicit BrowseGraphicsView(BrowseGraphicsWidget* grid, QWidget* parent = nullptr);
    ~BrowseGraphicsView() override;

    BrowseGraphicsWidget* grid() const { return grid_; }
    BrowseGraphicsScene* browseScene() const { return scene_; }

    // The grid's once-only binding; the background menu gets the manager
    // even when the grid ignored the call.
    void initialize(const MediaItemPtr& mediaItem, PresetManager* manager, QWindow* window);
    int columns() const;
    void setColumns(int columns);
    QString filter() const;
    QUuid currentPresetId() const;
    void reloadAndSelect(const QUuid& presetId);

public slots:
    void setFilter(const QString& filter);

signals:
    void currentPresetIdChanged(QUuid uuid);
    void thumbnailActivated();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onScrolled();

private:
    void updateRevealedRect(bool deferred);

    BrowseGraphicsWidget* grid_;
    BrowseGraphicsScene* scene_;
};
