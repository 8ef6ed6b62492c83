#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QPixmap>
#include <QStringList>

// A folder path as a row of its folder names with a separator image between
// them, clickable. A row too long for the item is right-aligned and cut at
// the left, so that the deepest folder stays in view.
class PathGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit PathGraphicsWidget(QGraphicsItem* parent = nullptr);

    void setColor(const QColor& colour);
    void setPixmap(const QPixmap& separator);
    void setPath(const QString& path);
    const QString& path() const { return path_; }
    const QStringList& components() const { return components_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void clicked();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QColor colour_;
    QPixmap separator_;
    QString path_;
    QStringList components_;
};
