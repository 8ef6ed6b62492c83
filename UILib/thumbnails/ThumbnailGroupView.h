#pragma once

#include <QGraphicsView>
#include <QItemSelection>
#include <QModelIndex>

class GraphicsSpacerItem;
class MediaItemsModel;
class ThumbnailControlState;
class ThumbnailGraphicsWidget;
class ThumbnailGroup;
class ThumbnailModel;
class ThumbnailModelList;
class ThumbnailRenderer;

// The scrolling view of one media-items model's thumbnails: one thumbnail
// model per item in flat order, cells only for the thumbnails in view, and
// clicks turned into the model's current item and selection. In this form
// the list is rebuilt whenever the model's rows change, and thumbnails that
// scroll into view ask the renderer at once.
class ThumbnailGroupView : public QGraphicsView
{
    Q_OBJECT
    Q_PROPERTY(int numColumns READ numColumns WRITE setNumColumns NOTIFY numColumnsChanged)

public:
    explicit ThumbnailGroupView(QWidget* parent = nullptr);
    ~ThumbnailGroupView() override;

    // Once, before setModel: a grid of square tiles (the strip is not built).
    void createGroup(bool grid);
    bool isGrid() const { return true; }
    // The renderer and control state the thumbnails use; set before setModel
    // and outliving the view.
    void setRenderer(ThumbnailRenderer* renderer) { m_renderer = renderer; }
    ThumbnailRenderer* renderer() const { return m_renderer; }
    void setControlState(ThumbnailControlState* state) { m_controlState = state; }
    void setModel(MediaItemsModel* model);
    MediaItemsModel* model() const { return m_model; }

    ThumbnailModelList* modelList() const { return m_modelList; }
    ThumbnailGroup* group() const { return m_group; }
    int numColumns() const;
    // The flat position of an item index of the model; -1 for others.
    int positionForIndex(const QModelIndex& index) const;
    // The cell showing a flat position; null when it is not in view.
    ThumbnailGraphicsWidget* cellAt(int position) const;
    // The relative point within the thumbnail under a global point; (-1, -1)
    // when no thumbnail is there.
    QPair<double, double> imagePointAt(bool flag, double x, double y) const;

    void moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection = false);
    void selectPosition(int position, QItemSelectionModel::SelectionFlags flags);
    void extendSelectionTo(int position);

public slots:
    void ready();
    void unready();
    void setNumColumns(int numColumns);
    void ensureCurrentVisible();

signals:
    void activated();
    void numColumnsChanged(int numColumns);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent*) override {}

private slots:
    void rebuild();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void updateRevealed();

private:
    void clearThumbnails();
    void updateSceneRect();
    void syncFlags();
    int positionOfCell(QObject* cell) const;

    bool m_ready = false;
    ThumbnailModelList* m_modelList = nullptr;
    ThumbnailGroup* m_group = nullptr;
    GraphicsSpacerItem* m_poolParent = nullptr;
    MediaItemsModel* m_model = nullptr;
    ThumbnailRenderer* m_renderer = nullptr;
    ThumbnailControlState* m_controlState = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    int m_extendAnchor = -1;
};
