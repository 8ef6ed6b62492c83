#pragma once

#include "ClickableGraphicsWidget.h"

#include <QPersistentModelIndex>

class MetadataRotator;
class QAbstractItemModel;

// One metadata field of an item as a clickable line of a graphics scene;
// a click steps to the next field and reports it.
class MetadataRotatorGraphicsWidget : public ClickableGraphicsWidget
{
    Q_OBJECT

public:
    explicit MetadataRotatorGraphicsWidget(QGraphicsItem* parent = nullptr);

    MetadataRotator* rotator() const { return rotator_; }
    void setModel(QAbstractItemModel* model);
    // An invalid index clears the line.
    void setIndex(const QPersistentModelIndex& index);
    // Whether a file name is shown with its copy name appended.
    void setAppendCopyName(bool append);
    int value() const;

public slots:
    void setValue(int value);

signals:
    // The user moved on to another field.
    void clicked(int value);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    MetadataRotator* rotator_;
};
