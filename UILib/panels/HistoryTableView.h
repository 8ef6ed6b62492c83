#pragma once

#include <QModelIndex>
#include <QTableView>

// The history list: one 30 px row per state, no scrolling of its own (the
// panel area scrolls), short rows merged across their empty cells, and the
// row under the pointer reported as it changes.
class HistoryTableView : public QTableView
{
    Q_OBJECT

public:
    explicit HistoryTableView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel* model) override;
    QModelIndex hoveredIndex() const { return hoveredIndex_; }

signals:
    void hoverEntered(QModelIndex modelIndex);
    void hoverLeft();

public slots:
    void onModelAboutToBeReset();
    void onModelReset();
    void onEntered(const QModelIndex& index);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void leaveRow();

    QModelIndex hoveredIndex_;
};
