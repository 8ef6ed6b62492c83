#pragma once

#include <QGraphicsView>
#include <QPersistentModelIndex>

class InfoOverlay;
class QAbstractItemModel;

// The widget of one preview view: a graphics view without a transform of its
// own (the scene's rectangle is its pixel grid) that passes the wheel's
// delta and natural-scrolling state on to its MainScene.
class MainGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // withInfoOverlay: the view paints an information overlay at (8, 8).
    explicit MainGraphicsView(bool withInfoOverlay, QWidget* parent = nullptr);
    ~MainGraphicsView() override;

    void setModel(QAbstractItemModel* model);
    void setIndex(const QModelIndex& index);
    void setCropAndRotateControl(QObject* control);
    // Null for a view without the overlay.
    InfoOverlay* infoOverlay() const { return m_infoOverlay; }
    QModelIndex index() const { return m_index; }

    // The settings key that reverses Shift+wheel image stepping.
    static QString reverseSteppingKey();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_withInfoOverlay = false;
    InfoOverlay* m_infoOverlay = nullptr;
    QAbstractItemModel* m_model = nullptr;
    QPersistentModelIndex m_index;
};
