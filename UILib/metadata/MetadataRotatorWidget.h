#pragma once

#include <QLabel>
#include <QPersistentModelIndex>

class MetadataRotator;
class QAbstractItemModel;

// A rotating metadata read-out as a label (the edit bar's form): a click
// steps to the next field, a right click offers them all.
class MetadataRotatorWidget : public QLabel
{
    Q_OBJECT

public:
    explicit MetadataRotatorWidget(QWidget* parent = nullptr);

    MetadataRotator* rotator() const { return rotator_; }
    void setModel(QAbstractItemModel* model);
    void setIndex(const QPersistentModelIndex& index);

public slots:
    void setValue(int value);

signals:
    void clicked(int value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MetadataRotator* rotator_;
};
