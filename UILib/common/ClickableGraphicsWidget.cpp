/*
 * Shows either a text or a pixmap as one clickable item and lets the text be edited in place.
 * text_ holds the full string, while textItem_ shows it whole or elided and holds the user's draft
 * during editing. Mouse releases become signals chosen by modifier or a preceding double click.
 * Editing starts in beginEditing and ends in endEditing, whether by key, focus change, hiding or a
 * call; that puts the old text back and passes the draft to editingFinished, so a receiver that
 * accepts it has to call setText.
 */
#include "ClickableGraphicsWidget.h"

#include "EditableGraphicsTextItem.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

ClickableGraphicsWidget::ClickableGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent), textItem_(new EditableGraphicsTextItem(this)), pixmapItem_(new QGraphicsPixmapItem(this))
{
    textItem_->hide();
    textItem_->setTabChangesFocus(true);
    textItem_->setTransform(QTransform::fromTranslate(0, -6));
    pixmapItem_->hide();
    font_ = textItem_->font();
    // pixelSize is -1 for a font set in points, so the resolved size is asked for then. From 12
    // pixels the normal font becomes 13 and the small one 10.
    const int pixels = font_.pixelSize() > 0 ? font_.pixelSize() : QFontInfo(font_).pixelSize();
    font_.setPixelSize(pixels + 1);
    smallFont_ = font_;
    smallFont_.setPixelSize(pixels - 2);
    metrics_ = std::make_unique<QFontMetricsF>(font_);
    smallMetrics_ = std::make_unique<QFontMetricsF>(smallFont_);
    textItem_->setFont(font_);
    setMinimumSize(1, 1);
}

ClickableGraphicsWidget::~ClickableGraphicsWidget() = default;

void ClickableGraphicsWidget::setFont(const QFont& font)
{
    font_ = font;
    metrics_ = std::make_unique<QFontMetricsF>(font_);
    textItem_->setFont(font_);
}

void ClickableGraphicsWidget::setTextColor(const QColor& colour)
{
    textColour_ = colour;
    textItem_->setDefaultTextColor(colour);
}

void ClickableGraphicsWidget::setHoverTextColor(const QColor& colour)
{
    hoverTextColour_ = colour;
    if (hovered_)
        textItem_->setDefaultTextColor(colour);
    // Graphics items receive no hover events by default, so each setter for a hover look turns
    // them on.
    setAcceptHoverEvents(true);
}

void ClickableGraphicsWidget::setEditingTextColor(const QColor& colour)
{
    editingTextColour_ = colour;
    if (editing_)
        textItem_->setDefaultTextColor(colour);
}

void ClickableGraphicsWidget::setHoverBrush(const QBrush& brush)
{
    hoverBrush_ = brush;
    setAcceptHoverEvents(true);
}

void ClickableGraphicsWidget::setSmallFont(bool small)
{
    smallActive_ = small;
    textItem_->setFont(small ? smallFont_ : font_);
}

void ClickableGraphicsWidget::setBold(bool bold)
{
    font_.setWeight(bold ? QFont::Bold : QFont::Normal);
    smallFont_.setWeight(bold ? QFont::Bold : QFont::Normal);
    // The metrics hold the widths of the old weight, and elision measures with them, so they are
    // rebuilt before updateElidedText.
    metrics_ = std::make_unique<QFontMetricsF>(font_);
    smallMetrics_ = std::make_unique<QFontMetricsF>(smallFont_);
    textItem_->setFont(smallActive_ ? smallFont_ : font_);
    updateElidedText();
}

void ClickableGraphicsWidget::updateTextLayout()
{
    if (elideMode_ == Qt::ElideNone) {
        textItem_->setPlainText(text_);
        // Unelided text asks the layout for its own width plus 4; elided text drops that wish with
        // -1 and fits the width it is given.
        setPreferredSize(currentMetrics().boundingRect(text_).width() + 4, -1);
    } else {
        updateElidedText();
        setPreferredSize(-1, -1);
    }
}

void ClickableGraphicsWidget::setFileNameElision(bool fileName)
{
    if (fileName == fileNameElision_)
        return;
    fileNameElision_ = fileName;
    updateElidedText();
}

void ClickableGraphicsWidget::updateElidedText()
{
    // During editing the item holds the user's draft, which this must not overwrite.
    if (elideMode_ == Qt::ElideNone || editing_)
        return;
    const QFontMetricsF& metrics = currentMetrics();
    QString shown = metrics.elidedText(text_, elideMode_, size().width());
    const int dot = text_.lastIndexOf(QLatin1Char('.'));
    if (fileNameElision_ && elideMode_ == Qt::ElideLeft && shown != text_ && dot > 0) {
        // What the ellipsis leaves of the name in front of the extension.
        constexpr int kFewestNameCharacters = 4;
        // One character is the ellipsis, and text_.size() - dot is the extension with its dot. For
        // report.txt shown as an ellipsis and rt.txt this is 7 - 1 - 4 = 2, too few, so the
        // extension is given up and report alone is elided.
        const int kept = shown.size() - 1 - (text_.size() - dot);
        if (kept < kFewestNameCharacters)
            shown = metrics.elidedText(text_.left(dot), Qt::ElideLeft, size().width());
    }
    textItem_->setPlainText(shown);
}

void ClickableGraphicsWidget::setText(const QString& text, Qt::TextElideMode elideMode)
{
    if (textItem_->isVisibleTo(this) && text == text_ && elideMode == elideMode_)
        return;
    pixmapItem_->hide();
    text_ = text;
    elideMode_ = elideMode;
    // A hidden widget puts the layout off until itemChange sees it being shown.
    if (isVisible())
        updateTextLayout();
    else
        textPending_ = true;
    textItem_->show();
}

void ClickableGraphicsWidget::setText(const QString& text)
{
    setText(text, Qt::ElideNone);
}

void ClickableGraphicsWidget::clear()
{
    setText(QString(), Qt::ElideNone);
}

void ClickableGraphicsWidget::setPixmap(const QPixmap& pixmap)
{
    // Hiding the text item also marks pixmap mode: the hover handlers and setText test its
    // visibility.
    textItem_->hide();
    pixmap_ = pixmap;
    pixmapItem_->setPixmap(pixmap);
    pixmapItem_->show();
    setPreferredSize(pixmapItem_->boundingRect().size());
}

void ClickableGraphicsWidget::setActivePixmap(const QPixmap& activePixmap)
{
    activePixmap_ = activePixmap;
    if (hovered_)
        pixmapItem_->setPixmap(activePixmap);
    setAcceptHoverEvents(true);
}

void ClickableGraphicsWidget::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    hovered_ = true;
    if (!textItem_->isVisibleTo(this))
        pixmapItem_->setPixmap(activePixmap_.isNull() ? pixmap_ : activePixmap_);
    else if (!editing_ && hoverTextColour_.isValid())
        textItem_->setDefaultTextColor(hoverTextColour_);
    update();
}

void ClickableGraphicsWidget::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (!textItem_->isVisibleTo(this))
        pixmapItem_->setPixmap(pixmap_);
    else if (!editing_)
        textItem_->setDefaultTextColor(textColour_);
    hovered_ = false;
    update();
}

void ClickableGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Child items are painted after their parent, so the brush lies behind the text and the
    // pixmap.
    if (hovered_ && hoverBrush_.style() != Qt::NoBrush)
        painter->fillRect(boundingRect(), hoverBrush_);
    QGraphicsWidget::paint(painter, option, widget);
}

void ClickableGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting makes this item the mouse grabber, which brings it the release; an ignored press
    // goes to the items below instead.
    if (!clickable_ || event->button() != Qt::LeftButton)
        event->ignore();
    else
        event->accept();
}

void ClickableGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A double click arrives as press, release, double click, release, so clicked() or its
    // modifier variant comes first and activated() follows. The flag is cleared before the checks,
    // so a release outside does not leave it for the next click.
    const bool doubled = doubleClickPending_;
    doubleClickPending_ = false;
    if (event->button() != Qt::LeftButton || !sceneBoundingRect().contains(event->scenePos()))
        return;
    // Control is tested before Shift, so both together toggle; another modifier alone, such as
    // Alt, emits nothing.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (doubled)
        emit activated();
    else if (modifiers == Qt::NoModifier)
        emit clicked();
    else if (modifiers & Qt::ControlModifier)
        emit toggleClicked();
    else if (modifiers & Qt::ShiftModifier)
        emit extendClicked();
}

void ClickableGraphicsWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    doubleClickPending_ = true;
}

void ClickableGraphicsWidget::setEditingMode(bool editingMode)
{
    if (editingMode && !editing_)
        beginEditing();
    else if (!editingMode && editing_)
        endEditing(false);
}

void ClickableGraphicsWidget::toggleEditingMode()
{
    setEditingMode(!editing_);
}

void ClickableGraphicsWidget::commitEditing()
{
    if (editing_)
        endEditing(true);
}

void ClickableGraphicsWidget::cancelEditing()
{
    if (editing_)
        endEditing(false);
}

void ClickableGraphicsWidget::beginEditing()
{
    textItem_->setEditing(true);
    textItem_->setDefaultTextColor(editingTextColour_);
    textItem_->setTextWidth(size().width());
    savedText_ = text_;
    // The item may have been showing an elided form; editing needs the full text.
    textItem_->setPlainText(text_);
    textItem_->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor(textItem_->document());
    cursor.select(QTextCursor::Document);
    textItem_->setTextCursor(cursor);
    // Connected after setFocus, so the signal means that focus moves on, which commits.
    if (scene())
        connect(scene(), &QGraphicsScene::focusItemChanged, this, &ClickableGraphicsWidget::commitEditing);
    textItem_->installEventFilter(this);
    editing_ = true;
}

void ClickableGraphicsWidget::endEditing(bool committed)
{
    // Cleared first: clearFocus below makes the scene report a focus change, which must not end
    // editing a second time, and updateElidedText does nothing while this is set.
    editing_ = false;
    textItem_->removeEventFilter(this);
    if (scene())
        disconnect(scene(), &QGraphicsScene::focusItemChanged, this, &ClickableGraphicsWidget::commitEditing);
    QTextCursor cursor = textItem_->textCursor();
    cursor.clearSelection();
    textItem_->setTextCursor(cursor);
    textItem_->clearFocus();
    textItem_->setTextWidth(-1);
    textItem_->setEditing(false);
    textItem_->setDefaultTextColor(hovered_ && hoverTextColour_.isValid() ? hoverTextColour_ : textColour_);
    // The draft has to be read before updateTextLayout writes the old text back into the item.
    const QString newText = textItem_->toPlainText();
    text_ = savedText_;
    savedText_.clear();
    updateTextLayout();
    emit editingFinished(committed, newText);
}

bool ClickableGraphicsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textItem_) {
        // Escape acts on release, Enter already on press, before the text item can insert a line
        // break.
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            endEditing(false);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                endEditing(true);
                return true;
            }
        }
    }
    return QGraphicsWidget::eventFilter(watched, event);
}

QVariant ClickableGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This change is reported before the visibility switches. Showing runs a layout that setText
    // put off; hiding ends an edit as cancelled.
    if (change == ItemVisibleChange) {
        if (value.toBool() && textPending_) {
            textPending_ = false;
            updateTextLayout();
        } else if (!value.toBool() && editing_) {
            endEditing(false);
        }
    }
    return QGraphicsWidget::itemChange(change, value);
}

void ClickableGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    if (editing_)
        textItem_->setTextWidth(size().width());
    else if (elideMode_ != Qt::ElideNone)
        updateElidedText();
}
