#pragma once

#include <QObject>
#include <QPersistentModelIndex>

// One thumbnail of a thumbnail view: its row in the media-items model and
// whether it is the current and a selected item. The views announce changes
// of the two flags to whoever shows the thumbnail.
class ThumbnailModel : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailModel(const QPersistentModelIndex& index, QObject* parent = nullptr);

    QPersistentModelIndex persistentIndex() const { return m_index; }
    bool isCurrent() const { return m_current; }
    bool isSelected() const { return m_selected; }

public slots:
    void setCurrent(bool current);
    void setSelected(bool selected);

signals:
    void currentChanged(bool current);
    void selectedChanged(bool selected);

private:
    QPersistentModelIndex m_index;
    bool m_current = false;
    bool m_selected = false;
};
