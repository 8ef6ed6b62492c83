#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QVector>

class MediaItemsModel;

// The steps of the current image's edit history, newest first, in three
// columns taken from each step's description. Undone steps are greyed. The
// history panel previews a step with setCurrentRow and moves the history to
// it with applyRow.
//
// Everything is read from and written to the browser's media-items model
// through its roles; the current image is the current index of its selection
// model, the selected images are those its "Clear history" applies to.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit HistoryTableModel(MediaItemsModel *source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);

    int currentRow() const { return m_currentRow; }
    // Shows the step of a row on the image without committing anything.
    void setCurrentRow(int row);
    // Moves the image's history to the step of a row.
    void applyRow(int row);

    // Keeps the image's current layer across previews of other steps.
    void rememberCurrentLayer();
    void forgetCurrentLayer();

signals:
    void currentRowChanged(int currentRow);

public slots:
    void clearHistory();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles = QVector<int>());
    void unloadHistory();

private:
    void loadHistory(const QModelIndex &index);
    void connectSource();
    void disconnectSource();

    QPointer<MediaItemsModel> m_source;
    QPersistentModelIndex m_currentItem;
    QList<QStringList> m_rows;
    int m_currentRow = -1;
    int m_rememberedLayer = -1;
    bool m_suspended = true;
    bool m_resetting = false;
    QList<QMetaObject::Connection> m_connections;
};
