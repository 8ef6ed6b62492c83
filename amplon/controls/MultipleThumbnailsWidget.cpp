/*
 * Shows a batch of images as a strip of thumbnails that is moved by drag, flick, wheel and keys.
 * Items carry a file index in a data role, and signals and lookups use it rather than the row,
 * since rows shift when files are removed. addImage puts up an item and queues its index in
 * pending; takeNearestPending hands the indexes out, nearest to the current row first, and
 * updateImage sets the finished picture. The scroll bar's range is opened to the int limits, so
 * lowerLimit and upperLimit hold the strip's real ends and the code clamps to them itself.
 */
#include "MultipleThumbnailsWidget.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <new>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

// Outside any namespace: the resource initialiser is a global symbol.
static void registerThumbnailResources()
{
    // Needed when the resources are linked in from a static library, where the linker may drop
    // their registration.
    Q_INIT_RESOURCE(amplon_thumbnails);
}

namespace amplon {

namespace {

int const kFileIndexRole = Qt::UserRole;
// Closer than this to an edge, a newly current item is brought to the middle.
int const kEdgeMargin = 50;

// The base square an item's picture lies on, light for the normal state and
// in the selection's blue for the selected one, stretched to the item's size.
// In the layout a pixmap keeps as it is, so that taking it over copies
// nothing.
QImage BasePicture(int size, bool selected)
{
    // Read once, on whichever thread first asks; a QImage is safe to share.
    static QImage const normalBase = (registerThumbnailResources(),
                                      QImage(QStringLiteral(":/icons/BatchThumbnailBase_Normal.png")));
    // Relies on normalBase above being initialised first, as that registers the resources.
    static QImage const selectedBase = QImage(QStringLiteral(":/icons/BatchThumbnailBase_Selected.png"));
    QImage base(size, size, QImage::Format_ARGB32_Premultiplied);
    // A failed allocation gives a null image, which cannot be painted on; itemPictures checks for
    // it and reports outOfMemory.
    if (base.isNull())
        return base;
    // A new QImage has uninitialised pixels, and the base is blended over what is there.
    base.fill(Qt::transparent);
    QPainter painter(&base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, size, size), selected ? selectedBase : normalBase);
    return base;
}

// The margin counts both sides together. A picture 180 wide in a square of 200 leaves 20 and gets
// a white line of 2; 144 in 160 leaves 16 and gets a line of 1; 135 in 150 leaves 15 and gets the
// black line alone. White is drawn first, so that black lies on top where they meet.
void DrawImageFrame(QPainter& painter, QRect const& place, QSize const& picture)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    int const free = std::min(picture.width() - place.width(), picture.height() - place.height());
    if (free > 15)
    {
        QPen white(Qt::white, free >= 20 ? 2 : 1);
        white.setCosmetic(true);
        white.setJoinStyle(Qt::RoundJoin);
        painter.setPen(white);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(place.left() - 2, place.top() - 2), QPoint(place.right() + 2, place.bottom() + 2)));
    }
    QPen black(Qt::black, 1);
    black.setCosmetic(true);
    black.setJoinStyle(Qt::RoundJoin);
    painter.setPen(black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(place.left() - 1, place.top() - 1), QPoint(place.right() + 1, place.bottom() + 1)));
}

} // namespace

MultipleThumbnailsWidget::MultipleThumbnailsWidget(QWidget* parent, int minimumItemSize, int orientation_,
                                                   int captions_, bool wrap, float spacing, float aspect)
    : QListWidget(parent), orientation(orientation_ == Vertical ? Vertical : Horizontal), captions(captions_),
      wrapAround(wrap), spacingFraction(spacing), aspectRatio(aspect),
      maximumSize(std::max(2 * minimumItemSize, orientation == Vertical ? width() : height()))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A horizontal strip is one row; a vertical one wraps into rows and
    // scrolls up and down.
    setFlow(QListView::LeftToRight);
    setWrapping(orientation == Vertical);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The strip is moved by dragging, the wheel and the keys; its bar's
    // range is opened past the ends, so it would show nothing useful.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewMode(QListView::IconMode);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(0);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setListStyleSheet(QString());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The 2 pixels are the ones updateSizes takes off a horizontal strip's height, so without
    // captions an item at the least height still gets minimumItemSize.
    if (orientation == Horizontal)
        setMinimumHeight(minimumItemSize + 2);
    animation = new QPropertyAnimation(stripBar(), "value", this);
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The lambda shares ownership of the timer, which lives until setDragClock puts in another
    // clock. Times are only subtracted from each other, so the clock's starting point does not
    // matter, but it must count milliseconds.
    dragClock = [timer] { return timer->elapsed(); };
    connect(stripBar(), &QScrollBar::rangeChanged, this, &MultipleThumbnailsWidget::OnRangeChanged);
    // The signal tells only of later changes, so the first limits are taken by hand.
    OnRangeChanged(stripBar()->minimum(), stripBar()->maximum());
    updateSizes(size());
}

QScrollBar* MultipleThumbnailsWidget::stripBar() const
{
    return orientation == Vertical ? verticalScrollBar() : horizontalScrollBar();
}

int MultipleThumbnailsWidget::alongStrip(QPoint const& point) const
{
    return orientation == Vertical ? point.y() : point.x();
}

// With an aspect ratio of 4, a width of 400 gives a height of 100 for a horizontal strip and 1600
// for a vertical one. A ratio of about zero returns -1, Qt's value for no preferred height, and
// keeps the division from failing.
int MultipleThumbnailsWidget::heightForWidth(int w) const
{
    if (std::abs(aspectRatio) <= 1e-7f)
        return -1;
    return orientation == Vertical ? int(std::floor(aspectRatio * w + 0.5)) : int(std::floor(w / aspectRatio + 0.5));
}

void MultipleThumbnailsWidget::setDragClock(std::function<qint64()> clock)
{
    dragClock = std::move(clock);
}

// Takes the real ends of the strip whenever the list sets a new range, then opens the range again.
// That setRange emits rangeChanged itself, so this method is entered a second time, nested, and
// leaves at the first check.
void MultipleThumbnailsWidget::OnRangeChanged(int minRange, int maxRange)
{
    // Our own opening of the range below.
    if (minRange == std::numeric_limits<int>::min())
        return;
    QScrollBar* bar = stripBar();
    // A running glide was aimed under the old limits and would go on writing its values. It is
    // ended at its goal, which the clamp below then brings within the new limits.
    if (animation->state() != QAbstractAnimation::Stopped)
    {
        animation->stop();
        bar->setValue(animation->endValue().toInt());
    }
    lowerLimit = minRange;
    upperLimit = std::max(minRange, maxRange);
    // Open, so that a drag can pull the strip past its ends.
    bar->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    bar->setValue(std::clamp(bar->value(), lowerLimit, upperLimit));
}

// Past an end the strip moves a third as far. With limits of 0 and 300, -30 becomes -10 and 390
// becomes 330; values between the limits stay as they are.
int MultipleThumbnailsWidget::compressed(int value) const
{
    if (value < lowerLimit)
        return lowerLimit + (value - lowerLimit) / 3;
    if (value > upperLimit)
        return upperLimit + (value - upperLimit) / 3;
    return value;
}

QRect MultipleThumbnailsWidget::fitRect(QRect const& image, QSize const& size, double fx, double fy, double* scale)
{
    if (image.isEmpty())
        return QRect();
    double const s = std::min(size.width() * fx / image.width(), size.height() * fy / image.height());
    if (scale)
        *scale = s;
    auto edge = [s](int v) { return int(std::floor(v * s + 0.5)); };
    int const left = edge(image.left()), top = edge(image.top());
    // Edges are rounded, not widths, so rectangles that touch before scaling still touch after it.
    // A side that rounds to nothing is kept at one pixel: 1000 x 2 at 0.09 has a height of 0.18.
    int right = edge(image.left() + image.width()), bottom = edge(image.top() + image.height());
    if (right <= left)
        right = left + 1;
    if (bottom <= top)
        bottom = top + 1;
    return QRect(left, top, right - left, bottom - top);
}

QIcon MultipleThumbnailsWidget::placeholderIcon(int size)
{
    QIcon icon;
    for (bool selected : {false, true})
        icon.addPixmap(QPixmap::fromImage(BasePicture(std::max(size, 1), selected)),
                       selected ? QIcon::Selected : QIcon::Normal, QIcon::Off);
    return icon;
}

// Works on QImage alone and leaves the conversion to QPixmap, which belongs to the GUI thread, to
// iconOf. The size is filled in only when both pictures are finished, so callers can compare it
// with the size they need. A null image is not an error, while a failed allocation sets
// outOfMemory.
MultipleThumbnailsWidget::ItemPictures MultipleThumbnailsWidget::itemPictures(QImage const& image, int size)
{
    ItemPictures pictures;
    if (image.isNull() || size < 1)
        return pictures;
    // Qt answers a failed allocation with a null image.
    auto outOfMemory = [] {
        ItemPictures none;
        none.outOfMemory = true;
        return none;
    };
    try
    {
        QRect const fitted = fitRect(image.rect(), QSize(size, size), 0.9, 0.9);
        QImage const shown = image.size() == fitted.size()
                                 ? image
                                 : image.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (shown.isNull())
            return outOfMemory();
        // Centred in the square: 90 x 60 in a size of 100 starts at 5, 20.
        QRect const place((size - shown.width()) / 2, (size - shown.height()) / 2, shown.width(), shown.height());
        for (bool selected : {false, true})
        {
            QImage picture = BasePicture(size, selected);
            if (picture.isNull())
                return outOfMemory();
            QPainter painter(&picture);
            DrawImageFrame(painter, place, picture.size());
            painter.drawImage(place.topLeft(), shown);
            // The painter must let go of the picture before it is moved away.
            painter.end();
            (selected ? pictures.selected : pictures.normal) = std::move(picture);
        }
    }
    catch (std::bad_alloc const&)
    {
        return outOfMemory();
    }
    pictures.size = size;
    return pictures;
}

// Each call replaces the whole style sheet, so extra must hold all the additional rules, not just
// new ones. They come last and so win over base rules of equal weight.
void MultipleThumbnailsWidget::setListStyleSheet(QString const& extra)
{
    setStyleSheet(QStringLiteral("QListView::item {border: 0px none #000000;selection-color: black;"
                                 "selection-background-color: black;}")
                  + extra);
}

QIcon MultipleThumbnailsWidget::makeIcon(QImage const& image, int size)
{
    return iconOf(itemPictures(image, size));
}

// Taken by value, so that a caller can move the pictures in and the pixmaps can take over their
// memory. A size below 1 gives a null icon, which updateImage uses to keep the old one.
QIcon MultipleThumbnailsWidget::iconOf(ItemPictures pictures)
{
    QIcon icon;
    if (pictures.size < 1)
        return icon;
    icon.addPixmap(QPixmap::fromImage(std::move(pictures.normal)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(std::move(pictures.selected)), QIcon::Selected, QIcon::Off);
    return icon;
}

void MultipleThumbnailsWidget::addImage(int fileIndex, QImage const& image, QString const& name, QString const& toolTip)
{
    auto* item = new QListWidgetItem;
    item->setData(kFileIndexRole, fileIndex);
    item->setToolTip(toolTip.isEmpty() ? name : toolTip);
    // The name is for screen readers, and under the picture with captions.
    item->setData(Qt::AccessibleTextRole, name);
    if (captions)
        item->setData(Qt::DisplayRole, name);
    // Until its thumbnail comes, the item shows its empty base square, one
    // icon shared by all: drawn anew for each, a batch's list took a while.
    if (image.isNull() && emptyIconSize != maximumSize)
    {
        emptyIcon = placeholderIcon(maximumSize);
        emptyIconSize = maximumSize;
    }
    if (image.isNull())
    {
        item->setIcon(emptyIcon);
    }
    else
    {
        ItemPictures pictures = itemPictures(image, maximumSize);
        // The item is added and queued all the same, so a later updateImage can still give it a
        // picture.
        if (pictures.outOfMemory)
            emit RanOutOfMemory();
        item->setIcon(iconOf(std::move(pictures)));
    }
    item->setSizeHint(gridSize());
    addItem(item);
    pending.append(fileIndex);
}

void MultipleThumbnailsWidget::updateImage(int fileIndex, QImage const& image)
{
    updateImage(fileIndex, image, ItemPictures());
}

void MultipleThumbnailsWidget::updateImage(int fileIndex, QImage const& image, ItemPictures pictures)
{
    int const row = rowOf(fileIndex);
    // The file may have left the list while its picture was being made.
    if (row < 0)
        return;
    // Made for another size (the strip grew meanwhile): made again here.
    if (pictures.size != maximumSize && !pictures.outOfMemory)
        pictures = itemPictures(image, maximumSize);
    // Covers a failure reported by the caller as well as one just above; the item keeps the icon
    // it has.
    if (pictures.outOfMemory)
    {
        emit RanOutOfMemory();
        return;
    }
    QIcon const icon = iconOf(std::move(pictures));
    if (!icon.isNull())
        item(row)->setIcon(icon);
}

void MultipleThumbnailsWidget::queueAll()
{
    pending.clear();
    for (int row = 0; row < count(); ++row)
        pending.append(fileIndexAt(row));
}

// Indexes that are not in the list or already wait are skipped, so none is queued twice by this
// call.
void MultipleThumbnailsWidget::queueImage(int fileIndex)
{
    if (rowOf(fileIndex) >= 0 && !pending.contains(fileIndex))
        pending.append(fileIndex);
}

// Returns the whole selection, including images that were already waiting.
QList<int> MultipleThumbnailsWidget::queueSelected()
{
    QList<int> const selected = selectedFileIndexes();
    for (int fileIndex : selected)
        if (!pending.contains(fileIndex))
            pending.append(fileIndex);
    return selected;
}

void MultipleThumbnailsWidget::setAllSelected(bool selected)
{
    {
        // Blocks the list's own signals, which would otherwise come once per item; the selection
        // model is a separate object and still updates the view. One report follows by hand.
        QSignalBlocker const quiet(this);
        for (int r = 0; r < count(); ++r)
            item(r)->setSelected(selected);
    }
    emit itemSelectionChanged();
}

// Listeners get two reports, first of an empty selection and then of the current item alone.
// Without a current item the selection stays empty.
void MultipleThumbnailsWidget::selectOnlyCurrent()
{
    {
        QSignalBlocker const quiet(this);
        clearSelection();
    }
    emit itemSelectionChanged();
    if (QListWidgetItem* current = currentItem())
    {
        {
            QSignalBlocker const quiet(this);
            current->setSelected(true);
        }
        emit itemSelectionChanged();
    }
}

// With row 5 current and rows 0, 7 and 4 waiting, the distances are 5, 2 and 1, so row 4's file is
// taken. Of two equally near, the one queued earlier wins, and with no current item the distance
// counts from row 0. The index leaves the queue here, so it must be queued again if its picture is
// to be made anew. Returns -1 when nothing waits.
int MultipleThumbnailsWidget::takeNearestPending()
{
    int const current = std::max(0, currentRow());
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < pending.size();)
    {
        int const r = rowOf(pending.at(i));
        if (r < 0)
        {
            // Gone from the list meanwhile.
            pending.removeAt(i);
            continue;
        }
        if (best < 0 || std::abs(r - current) < bestDistance)
        {
            best = i;
            bestDistance = std::abs(r - current);
        }
        // Passed over on removal, as the next entry then moves into place i. best lies before i,
        // so a removal does not shift it.
        ++i;
    }
    return best < 0 ? -1 : pending.takeAt(best);
}

int MultipleThumbnailsWidget::fileIndexAt(int r) const
{
    QListWidgetItem const* at = item(r);
    return at ? at->data(kFileIndexRole).toInt() : -1;
}

// A search through all rows that returns the first match, so file indexes are expected to be
// unique.
int MultipleThumbnailsWidget::rowOf(int fileIndex) const
{
    for (int r = 0; r < count(); ++r)
        if (item(r)->data(kFileIndexRole).toInt() == fileIndex)
            return r;
    return -1;
}

QList<int> MultipleThumbnailsWidget::selectedFileIndexes() const
{
    QList<int> indexes;
    for (QListWidgetItem const* selected : selectedItems())
        indexes.append(selected->data(kFileIndexRole).toInt());
    return indexes;
}

void MultipleThumbnailsWidget::setCurrentRowSelecting(int r, QItemSelectionModel::SelectionFlags flags, bool emitChange,
                                                     bool force)
{
    setCurrentRowAnimated(r, flags, emitChange, true, force);
}

// Makes a row current and brings it into view, gliding there if animate is set. With force, a row
// that is already current is set and reported again. The first item chosen is not reported, since
// there is no former one to name.
void MultipleThumbnailsWidget::setCurrentRowAnimated(int r, QItemSelectionModel::SelectionFlags flags, bool emitChange,
                                                    bool animate, bool force)
{
    if (r < 0 || r >= count())
        return;
    QScrollBar* bar = stripBar();
    // Read first, because setCurrentRow and scrollToItem can both move the bar.
    int const before = bar->value();
    int const former = currentRow();
    if (r != former || force)
    {
        setCurrentRow(r, flags);
        if (emitChange && former >= 0 && item(former) && item(r))
            emit CurrentItemChangedSignal(fileIndexAt(former), fileIndexAt(r));
    }
    QListWidgetItem* now = currentItem();
    if (!now)
        return;
    // Well inside the strip the item stays where it is; near or past an
    // edge a chosen one comes to the middle, so its neighbours show too.
    QRect const place = visualItemRect(now);
    bool const inside = orientation == Vertical
                            ? place.top() > kEdgeMargin && height() - 1 - place.bottom() > kEdgeMargin
                            : place.left() > kEdgeMargin && width() - 1 - place.right() > kEdgeMargin;
    bool const centre = !inside && flags != QItemSelectionModel::NoUpdate;
    scrollToItem(now, centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    // The opened range does not stop scrollToItem at the ends, so centring the first item could
    // leave a gap before it.
    int const target = std::clamp(bar->value(), lowerLimit, upperLimit);
    if (target != before && animate && isVisible())
    {
        animation->stop();
        // scrollToItem has already jumped, so the bar is put back for the animation to start from.
        bar->setValue(before);
        animation->setStartValue(before);
        animation->setEndValue(target);
        animation->setDuration(500);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start();
        return;
    }
    bar->setValue(target);
}

// From the last of 5 rows, wrapping gives (4 + 1) % 5 = 0; without it the target stays 4 and
// nothing happens. With no current item, row -1 leads to row 0.
void MultipleThumbnailsWidget::GotoNextImage()
{
    if (count() == 0)
        return;
    int const target = wrapAround ? (currentRow() + 1) % count() : std::min(currentRow() + 1, count() - 1);
    if (target != currentRow() && target >= 0)
        setCurrentRowSelecting(target, QItemSelectionModel::ClearAndSelect, true, false);
}

void MultipleThumbnailsWidget::GotoPreviousImage()
{
    if (count() == 0)
        return;
    // With no current item, this goes to the last row when wrapping and to the first otherwise.
    int const target = wrapAround && currentRow() <= 0 ? count() - 1 : std::max(currentRow() - 1, 0);
    if (target != currentRow() && target < count())
        setCurrentRowSelecting(target, QItemSelectionModel::ClearAndSelect, true, false);
}

void MultipleThumbnailsWidget::filesRemoved(QList<int> fileIndexes)
{
    // Another image leaving (one that failed to read, one the host refused)
    // must not take the user off the image they are on.
    bool const currentGone = currentItem() && fileIndexes.contains(currentItem()->data(kFileIndexRole).toInt());
    int remembered = -1;
    for (int r = 0; r < count();)
    {
        QListWidgetItem* at = item(r);
        if (!fileIndexes.contains(at->data(kFileIndexRole).toInt()))
        {
            ++r;
            continue;
        }
        pending.removeAll(at->data(kFileIndexRole).toInt());
        if (remembered == -1)
            remembered = r - 1;
        // takeItem hands the item over to the caller, so it has to be deleted here. r stays, as
        // the next item moves up into this row.
        delete takeItem(r);
    }
    if (count() == 0)
    {
        emit CurrentItemChangedSignal(0, 0);
        return;
    }
    // The row before the removed one becomes current: row 1 if row 2 alone went, and row 0 if row
    // 0 did. It is forced because the list may already have moved its current item there during
    // the removal, and the change would then go unreported.
    if (currentGone)
        setCurrentRowSelecting(std::max(remembered, 0), QItemSelectionModel::ClearAndSelect, true, true);
}

void MultipleThumbnailsWidget::keyPressEvent(QKeyEvent* event)
{
    // A key held down moves by one image only.
    if (event->isAutoRepeat())
        return;
    switch (event->key())
    {
    case Qt::Key_Right:
    case Qt::Key_Down:
        event->accept();
        GotoNextImage();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        event->accept();
        GotoPreviousImage();
        return;
    default:
        // Ctrl+A selects the whole batch as in any list.
        if (event->matches(QKeySequence::SelectAll))
        {
            selectAll();
            event->accept();
            return;
        }
        // Left to the parent widget; the list's own key handling is not run.
        event->ignore();
    }
}

// Only notes where the press was and stops a gliding strip. The base class is not called, so
// selecting waits for the release, when it is known whether this was a click or a drag.
void MultipleThumbnailsWidget::mousePressEvent(QMouseEvent* event)
{
    dragging = false;
    pressAt = event->pos();
    pressValue = stripBar()->value();
    animation->stop();
    samples.clear();
    samples.append({alongStrip(event->pos()), dragClock()});
    event->accept();
}

void MultipleThumbnailsWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    int const along = alongStrip(event->pos()) - alongStrip(pressAt);
    // Up to 10 pixels still count as a click. Once past that, the drag goes on even if the pointer
    // comes back.
    if (!dragging && std::abs(along) <= 10)
        return;
    // Dragged, the strip follows the pointer.
    dragging = true;
    samples.append({alongStrip(event->pos()), dragClock()});
    // Reckoned from the press, not from the last move, so the rounding in compressed does not add
    // up. With a lower limit of 0, a press at 20 and a pull of 50 give -30, shown as -10.
    stripBar()->setValue(compressed(pressValue - along));
}

// Ends a drag with a glide, or handles a click. 100 pixels to the right in 100 ms is a speed of 1,
// and 500 * 1 * 0.25 = 125, so a strip at 400 glides to 275. A strip let go past an end returns to
// it in 250 ms instead of 500.
void MultipleThumbnailsWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging)
    {
        dragging = false;
        if (samples.size() < 2)
            return;
        // The speed of the drag's last 50 ms or more, none after a pause.
        QPair<int, qint64> const last = samples.last();
        double speed = 0.0;
        if (dragClock() - last.second <= 100)
        {
            QPair<int, qint64> const before = samples.at(samples.size() - 2);
            QPair<int, qint64> const reference = last.second - before.second >= 50 ? before : samples.first();
            qint64 const span = last.second - reference.second;
            if (span > 0)
                speed = double(last.first - reference.first) / double(span);
        }
        QScrollBar* bar = stripBar();
        int const present = bar->value();
        int const target = compressed(present - int(std::floor(500.0 * speed * 0.25 + 0.5)));
        bool const outside = present < lowerLimit || present > upperLimit;
        bool const past = target < lowerLimit || target > upperLimit;
        animation->stop();
        animation->setStartValue(present);
        animation->setEndValue(std::clamp(target, lowerLimit, upperLimit));
        animation->setDuration(int(std::floor((outside ? 0.5 : 1.0) * 500.0 + 0.5)));
        // A flick past the end bounces there.
        animation->setEasingCurve(past ? QEasingCurve::OutBack : QEasingCurve::OutCubic);
        animation->start();
        return;
    }
    QListWidgetItem* clicked = itemAt(event->pos());
    if (!clicked)
        return;
    int const r = row(clicked);
    Qt::KeyboardModifiers const modifiers = event->modifiers();
    // The modifiers are compared exactly, so combinations such as Ctrl with Shift do nothing. A
    // Shift click leaves the current row as it is, so the next one spans from the same item.
    if (modifiers == Qt::ShiftModifier)
    {
        int const from = std::min(currentRow(), r), to = std::max(currentRow(), r);
        {
            // One report for the whole range.
            QSignalBlocker const blocker(this);
            for (int i = 0; i < count(); ++i)
                item(i)->setSelected(i >= from && i <= to);
        }
        emit itemSelectionChanged();
    }
    else if (modifiers == Qt::ControlModifier)
    {
        // The current item cannot be toggled off with a Ctrl click.
        if (r != currentRow())
        {
            clicked->setSelected(!clicked->isSelected());
            emit itemSelectionChanged();
        }
    }
    else if (modifiers == Qt::NoModifier)
    {
        if (selectedItems().size() == 1 && r == currentRow())
            return;
        // Forced, so that a click on the current item still reduces a larger selection to it.
        setCurrentRowSelecting(r, QItemSelectionModel::ClearAndSelect, true, true);
    }
}

void MultipleThumbnailsWidget::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = stripBar();
    QPoint const delta = event->angleDelta();
    int const step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // Nothing further past an end.
    if ((step > 0 && bar->value() <= lowerLimit) || (step < 0 && bar->value() >= upperLimit))
    {
        // Accepted, so that the parent does not scroll instead.
        event->accept();
        return;
    }
    QListWidget::wheelEvent(event);
    bar->setValue(std::clamp(bar->value(), lowerLimit, upperLimit));
}

// For a horizontal strip 102 high with captions, no items yet and a spacing of 0.2, the square is
// 100, the text 25 and the icon 75, which gives a grid of 90 x 100. A vertical strip takes its
// icon from the full width and adds the text to the height.
void MultipleThumbnailsWidget::updateSizes(QSize s)
{
    if (s.width() < 1 || s.height() < 1)
        return;
    bool const vertical = orientation == Vertical;
    int const square = vertical ? s.width() : s.height() - 2;
    int text = 0;
    if (captions)
        text = count() > 0 ? 2 * QFontMetrics(item(0)->font()).lineSpacing() : 25;
    int const edge = std::max(1, vertical ? square : square - text);
    setIconSize(QSize(edge, edge));
    int const along = int(std::floor((1.0 + double(spacingFraction)) * (vertical ? edge + text : edge) + 0.5));
    setGridSize(QSize(along, edge + text));
    for (int r = 0; r < count(); ++r)
        item(r)->setSizeHint(gridSize());
}

void MultipleThumbnailsWidget::resizeEvent(QResizeEvent* event)
{
    // The list's own resize handling is not run: the new icon and grid
    // sizes lay the items out again. The viewport's resizes come here too,
    // so the widget's own size is taken, not the event's.
    Q_UNUSED(event);
    updateSizes(size());
    int const edge = iconSize().height();
    // At a maximum of 100, an edge of 110 raises it to 132. The old pictures are only stretched,
    // and the signal lets a listener supply sharp ones.
    if (edge > maximumSize)
    {
        // Grown past the pictures: rebuild them 20 % larger than needed, so
        // that growing on costs few rebuilds.
        maximumSize = int(std::floor(edge * 1.2 + 0.5));
        for (int r = 0; r < count(); ++r)
        {
            QIcon const old = item(r)->icon();
            if (old.isNull())
                continue;
            QIcon grown;
            // Asking for a huge size yields the largest picture the icon holds, as QIcon does not
            // enlarge pixmaps.
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Selected})
                grown.addPixmap(old.pixmap(old.actualSize(QSize(100000, 100000)), mode)
                                    .scaled(maximumSize, maximumSize, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                                mode, QIcon::Off);
            item(r)->setIcon(grown);
        }
        emit MaximumItemSizeChanged(maximumSize);
    }
    else if (edge < int(std::floor(maximumSize / 1.2 + 0.5)))
    {
        // At a maximum of 120, this happens below an edge of 100. The icons stay, since larger
        // pictures are simply shown smaller.
        maximumSize = edge;
        emit MaximumItemSizeChanged(edge);
    }
    // Keeps the current item in view at the new size. NoUpdate leaves the selection alone and
    // rules out centring.
    setCurrentRowAnimated(currentRow(), QItemSelectionModel::NoUpdate, false, false, false);
}

} // namespace amplon
