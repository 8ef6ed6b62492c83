#pragma once

#include <QGraphicsWidget>
#include <QPersistentModelIndex>
#include <QSizeF>

class ClickableGraphicsWidget;
class FileControlMaster;
class PathGraphicsWidget;

// The header row above a folder's files in the card review grid: the
// folder's check box, its path, the file count and the fold arrow. Driven by
// the grid through setters; it reports clicks only.
class DirControlFrame : public QGraphicsWidget
{
    Q_OBJECT

public:
    DirControlFrame(FileControlMaster* master, QGraphicsItem* parent = nullptr);
    ~DirControlFrame() override;

    void setCellSize(const QSizeF& size);
    QSizeF cellSize() const { return fixedSize_; }
    void setModelIndex(const QPersistentModelIndex& index) { index_ = index; }
    const QPersistentModelIndex& modelIndex() const { return index_; }
    void setPath(const QString& path);
    QString path() const;
    void setFileCount(int count);
    QString fileCountText() const;
    void setChecked(bool checked);
    bool isChecked() const { return checked_; }
    void setRevealed(bool revealed);
    bool isRevealed() const { return revealed_; }

    ClickableGraphicsWidget* checkBoxItem() const { return checkBox_; }
    PathGraphicsWidget* pathItem() const { return pathWidget_; }
    ClickableGraphicsWidget* countItem() const { return countLabel_; }
    ClickableGraphicsWidget* revealItem() const { return revealToggle_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void checkboxClicked();
    void revealedClicked();

private:
    FileControlMaster* master_;
    QPersistentModelIndex index_;
    QSizeF fixedSize_{-1, -1};
    bool checked_ = false;
    bool revealed_ = true;
    ClickableGraphicsWidget* checkBox_;
    PathGraphicsWidget* pathWidget_;
    ClickableGraphicsWidget* countLabel_;
    ClickableGraphicsWidget* revealToggle_;
};
