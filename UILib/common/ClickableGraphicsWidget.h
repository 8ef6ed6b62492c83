#pragma once

#include <QBrush>
#include <QColor>
#include <QFontMetricsF>
#include <QGraphicsWidget>
#include <QPixmap>

#include <memory>

class EditableGraphicsTextItem;
class QGraphicsPixmapItem;

// The clickable label of the graphics scenes: a line of text (elided or at
// its width) or a pixmap, another colour, pixmap or ground while hovered,
// clicks with their modifiers, double clicks, and an in-place text editor
// that reports what was typed and leaves the shown text to its owner.
class ClickableGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit ClickableGraphicsWidget(QGraphicsItem* parent = nullptr);
    ~ClickableGraphicsWidget() override;

    void setFont(const QFont& font);
    void setTextColor(const QColor& colour);
    void setHoverTextColor(const QColor& colour);
    void setEditingTextColor(const QColor& colour);
    void setHoverBrush(const QBrush& brush);
    void setSmallFont(bool small);
    void setBold(bool bold);
    void setClickable(bool clickable) { clickable_ = clickable; }
    // The text is a file name: elided on the left, it gives up its extension
    // before the end of the name, so that "IMG_0001.JPG" in a narrow cell
    // reads "…0001" rather than the "….JPG" every photograph of a card
    // would read.
    void setFileNameElision(bool fileName);
    bool isClickable() const { return clickable_; }
    bool isEditingMode() const { return editing_; }
    const QString& text() const { return text_; }
    EditableGraphicsTextItem* textItem() const { return textItem_; }
    QGraphicsPixmapItem* pixmapItem() const { return pixmapItem_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void clicked();
    void toggleClicked();
    void extendClicked();
    void activated();
    void editingFinished(bool committed, QString newText);

public slots:
    void setText(const QString& text, Qt::TextElideMode elideMode);
    void setText(const QString& text);
    void setPixmap(const QPixmap& pixmap);
    void setActivePixmap(const QPixmap& activePixmap);
    void clear();
    void setEditingMode(bool editingMode);
    void toggleEditingMode();
    void commitEditing();
    void cancelEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void updateTextLayout();
    void updateElidedText();
    void beginEditing();
    void endEditing(bool committed);
    const QFontMetricsF& currentMetrics() const { return smallActive_ ? *smallMetrics_ : *metrics_; }

    bool clickable_ = true;
    bool doubleClickPending_ = false;
    QString text_;
    QString savedText_;
    Qt::TextElideMode elideMode_ = Qt::ElideNone;
    EditableGraphicsTextItem* textItem_;
    bool editing_ = false;
    QGraphicsPixmapItem* pixmapItem_;
    QFont font_;
    QFont smallFont_;
    std::unique_ptr<QFontMetricsF> metrics_;
    std::unique_ptr<QFontMetricsF> smallMetrics_;
    bool smallActive_ = false;
    QColor textColour_;
    QColor hoverTextColour_;
    QColor editingTextColour_;
    QPixmap pixmap_;
    QPixmap activePixmap_;
    QBrush hoverBrush_;
    bool hovered_ = false;
    bool textPending_ = false;
    bool fileNameElision_ = false;
};
