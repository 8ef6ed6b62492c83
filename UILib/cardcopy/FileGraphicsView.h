#pragma once

#include "MediaItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPixmap>

class FileGraphicsWidget;
class QAbstractItemModel;
class QAction;
class QWindow;
class RequestServer;

// The review column's grid view: a scene with the one grid widget, told the
// usable width (the scroll bar's 22 pixels kept free) and the shown area,
// keys and wheel turned into navigation, the widget's signals relayed.
class FileGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    class FileGraphicsScene : public QGraphicsScene
    {
    public:
        explicit FileGraphicsScene(FileGraphicsView* view);
        FileGraphicsView* view;
    };

    static constexpr int kScrollBarReserve = 22;

    // `server` null: the process's media cache.
    explicit FileGraphicsView(QWidget* parent = nullptr, RequestServer* server = nullptr);
    ~FileGraphicsView() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    void setWindow(QWindow* window);
    int columns() const;
    void setColumns(int columns);
    void toggleCurrentCheck();
    bool ensureSomethingCurrent();
    void neighbourMediaItems(QList<MediaItemPtr>& items) const;
    void updateRevealedRect(bool deferred);
    FileGraphicsWidget* gridWidget() const { return gridWidget_; }
    QAction* selectAllAction() const { return selectAllAction_; }
    QAction* deselectAllAction() const { return deselectAllAction_; }

signals:
    void currentMediaItemChanged(QString filename, bool toCopy);
    void currentToCopyChanged(bool toCopy);
    void currentIndexTotalChanged(int index, int total);
    void currentMediaItemLoaded(MediaItemPtr mediaItem, QPixmap starterPixmap);
    void currentMediaItemCleared();
    void thumbnailActivated();

public slots:
    void moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection = false);
    void checkAll();
    void uncheckAll();
    void onScrolled();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FileGraphicsWidget* gridWidget_;
    QAction* selectAllAction_;
    QAction* deselectAllAction_;
};
