#pragma once

#include <QGraphicsView>
#include <QPersistentModelIndex>

class QAbstractItemModel;

// The widget of one preview view: a graphics view without a transform of its
// own (the scene's rectangle is its pixel grid) that passes the wheel's
// delta and natural-scrolling state on to its MainScene.
class MainGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // withInfoOverlay: the information overlay is not built yet; the flag is
    // kept for its hosting.
    explicit MainGraphicsView(bool withInfoOverlay, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) { m_model = model; }
    void setIndex(const QModelIndex& index) { m_index = index; }
    QModelIndex index() const { return m_index; }

    // The settings key that reverses Shift+wheel image stepping.
    static QString reverseSteppingKey();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_withInfoOverlay = false;
    QAbstractItemModel* m_model = nullptr;
    QPersistentModelIndex m_index;
};
