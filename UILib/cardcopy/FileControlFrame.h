#pragma once

#include "ClickableGraphicsWidget.h"

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSizeF>
#include <QString>

class FileControlMaster;

// One cell of the card review grid: check box, file name (elided at the
// left so the extension stays) and the thumbnail, dimmed when the file will
// not be copied. The grid binds it to a file row and pushes every state in;
// the cell only reports clicks. Pooled, so the setters compare first.
class FileControlFrame : public ClickableGraphicsWidget
{
    Q_OBJECT

public:
    FileControlFrame(FileControlMaster* master, QGraphicsItem* parent = nullptr);
    ~FileControlFrame() override;

    void setCellSize(const QSizeF& size);
    QSizeF cellSize() const { return fixedSize_; }
    // The area the thumbnail is shown in: the cell less margins, the name
    // row and the frame, at least 5 x 5.
    QSize thumbnailSize() const;

    void setModelIndex(const QPersistentModelIndex& index) { index_ = index; }
    const QPersistentModelIndex& modelIndex() const { return index_; }
    void setPath(const QString& path);
    const QString& path() const { return filePath_; }
    void setChecked(bool checked);
    bool isChecked() const { return checked_; }
    // `renderedSize` is the thumbnail size the pixmap was made for; -1 x -1
    // for stock pictures, which are never enlarged and get no frame.
    void setPixmap(const QPixmap& pixmap, const QSize& renderedSize);
    const QPixmap& pixmap() const { return sourcePixmap_; }
    QSize renderedSize() const { return renderedSize_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    ClickableGraphicsWidget* checkBoxItem() const { return checkBox_; }
    ClickableGraphicsWidget* nameItem() const { return nameLabel_; }
    ClickableGraphicsWidget* thumbnailItem() const { return thumbnailWidget_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void checkboxClicked();
    void pixmapClicked();
    void pixmapToggleClicked();
    void pixmapExtendClicked();
    void pixmapActivated();

private:
    void compose();

    FileControlMaster* master_;
    QPersistentModelIndex index_;
    QSizeF fixedSize_{-1, -1};
    QString filePath_;
    bool checked_ = false;
    QPixmap sourcePixmap_;
    QSize renderedSize_{-1, -1};
    const QSize minimumThumbnailSize_{5, 5};
    bool current_ = false;
    bool selected_ = false;
    ClickableGraphicsWidget* checkBox_;
    ClickableGraphicsWidget* nameLabel_;
    ClickableGraphicsWidget* thumbnailWidget_;
};
