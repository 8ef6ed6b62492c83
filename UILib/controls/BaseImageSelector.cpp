/*
 * Lets the user choose one image id from selectableIds(), by the step buttons or from a list
 * dialog. Each way ends in SelectImage(id, emitUndo), which checks the id, updates currentId_ and
 * the button, and then reports the value and, if asked, an undo step. Values from outside come
 * through SetValueWithKey and take the same path with signals blocked. Pictures are made on demand
 * by pixmapOf from float buffers.
 */
#include "BaseImageSelector.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

BaseImageSelector::BaseImageSelector(int key, const QString& label, const QString& toolTip, const QSize& iconSize,
                                     QWidget* extraWidget)
    : parameterKey_(key), iconSize_(iconSize), nameLabel_(new QLabel)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    row->addLayout(column);
    if (!label.isEmpty())
        column->addWidget(new QLabel(label, this), 0, Qt::AlignCenter);
    imageButton_ = new QToolButton(this);
    imageButton_->setObjectName(QStringLiteral("imageButton"));
    imageButton_->setMinimumSize(iconSize + QSize(20, 20));
    imageButton_->setMaximumSize(iconSize + QSize(20, 20));
    imageButton_->setIconSize(iconSize);
    imageButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    imageButton_->setFocusPolicy(Qt::NoFocus);
    imageButton_->setProperty("BaseImageSelector", true);
    // A transparent icon of full size stands in until an image is selected.
    QPixmap empty(iconSize);
    empty.fill(Qt::transparent);
    imageButton_->setIcon(QIcon(empty));
    column->addWidget(imageButton_);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(0);
    steps->setContentsMargins(0, 0, 0, 0);
    previousButton_ = new QToolButton(this);
    previousButton_->setObjectName(QStringLiteral("previousButton"));
    previousButton_->setText(QStringLiteral("<"));
    previousButton_->setMaximumHeight(15);
    nextButton_ = new QToolButton(this);
    nextButton_->setObjectName(QStringLiteral("nextButton"));
    nextButton_->setText(QStringLiteral(">"));
    nextButton_->setMaximumHeight(15);
    steps->addWidget(previousButton_);
    steps->addWidget(nextButton_);
    column->addLayout(steps);
    if (extraWidget) {
        row->addStretch();
        row->addWidget(extraWidget);
    }
    setToolTip(toolTip);
    // Emitting ImageSelected therefore counts as a user's choice, with an undo step.
    connect(this, &BaseImageSelector::ImageSelected, this, qOverload<const QString&>(&BaseImageSelector::SelectImage));
    connect(previousButton_, &QToolButton::clicked, this, &BaseImageSelector::MoveToPrevious);
    connect(nextButton_, &QToolButton::clicked, this, &BaseImageSelector::MoveToNext);
    connect(imageButton_, &QToolButton::clicked, this, &BaseImageSelector::ShowAll);
    // One shot, so a delayed refresh runs once for each start.
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &BaseImageSelector::RefreshImage);
}

BaseImageSelector::~BaseImageSelector()
{
    // The label was created without a parent, so no widget is certain to delete it.
    delete nameLabel_;
}

// Turns float samples into a picture whose alpha equals its brightness, so dark parts let the
// button show through. A sample of 0.5 becomes 127 in all four components. Buffers whose samples
// are not 4 bytes give a transparent picture of the same size.
QImage BaseImageSelector::greyImage(const BFImageBuffer& image)
{
    QImage grey(image.Width(), image.Height(), QImage::Format_ARGB32);
    if (image.bytesPerSample != 4) {
        grey.fill(Qt::transparent);
        return grey;
    }
    for (int y = 0; y < image.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < image.Width(); ++x) {
            // The buffer is addressed in its own area's coordinates, which need not start at zero,
            // while the picture's do.
            const float v = *static_cast<const float*>(image({ image.area.left + x, image.area.top + y }, 0));
            // Values outside 0 to 1 are clamped. NaN and infinities become 0 first, since
            // converting NaN to int is undefined.
            const int b = int(qBound(0.0f, std::isfinite(v) ? v : 0.0f, 1.0f) * 255);
            line[x] = qRgba(b, b, b, b);
        }
    }
    return grey;
}

QPixmap BaseImageSelector::pixmapOf(const QString& id)
{
    const BFImageBufferPtr buffer = image(id);
    // An id without an image still gets a blank of the icon size, so its place in the list
    // remains.
    if (!buffer) {
        QPixmap empty(iconSize_);
        empty.fill(Qt::transparent);
        return empty;
    }
    return QPixmap::fromImage(greyImage(*buffer));
}

void BaseImageSelector::SetValueWithKey(int key, QVariant value)
{
    // Values for other parameters are ignored.
    if (key != parameterKey_)
        return;
    // A pushed value is shown, never reported back as the user's choice.
    const QSignalBlocker pushing(this);
    SelectImage(value.toString(), false);
}

void BaseImageSelector::SelectImage(const QString& id)
{
    SelectImage(id, true);
}

// An empty request falls back to the first id and an unknown id changes nothing. The buttons are
// updated even when the id is unchanged, since the list may differ from last time.
void BaseImageSelector::SelectImage(const QString& requested, bool emitUndo)
{
    const QStringList list = selectableIds();
    QString id = requested;
    bool quiet = false;
    if (id.isEmpty()) {
        if (list.isEmpty())
            return;
        // An edit without a value shows the first image; it writes nothing,
        // so the edit and its undo stay as they are.
        id = list.first();
        quiet = true;
    }
    // Past this check the list holds at least one id, which first() and last() below rely on.
    if (!list.contains(id))
        return;
    const bool unchanged = id == currentId_;
    if (unchanged) {
        // The same id may have a new picture, so it is fetched again after 10 ms. Further calls in
        // that time restart the timer and end in one refresh.
        refreshTimer_.start(10);
    } else {
        nameLabel_->setText(displayName(id));
        currentId_ = id;
        RefreshImage();
    }
    previousButton_->setEnabled(id != list.first());
    nextButton_->setEnabled(id != list.last());
    if (unchanged || quiet)
        return;
    // The value goes out before the undo step, and currentId_ is already set when receivers run.
    emit ValueChanged(parameterKey_, QVariant(currentId_));
    if (emitUndo)
        emit AddUndoStep(QVariant(parameterKey_));
}

void BaseImageSelector::RefreshImage()
{
    imageButton_->setIcon(QIcon(pixmapOf(currentId_)));
    imageButton_->update();
    // This refresh covers any delayed one still waiting.
    refreshTimer_.stop();
}

void BaseImageSelector::MoveToNext()
{
    if (currentId_.isEmpty()) {
        // With nothing selected yet, a step shows the first image, and the empty id keeps it from
        // being reported.
        SelectImage(QString(), true);
        return;
    }
    const QStringList list = selectableIds();
    const int at = list.indexOf(currentId_);
    // indexOf gives -1 when the current id has left the list; without the first test, -1 + 1 would
    // jump to the first image.
    if (at >= 0 && at + 1 < list.size())
        SelectImage(list.at(at + 1), true);
}

void BaseImageSelector::MoveToPrevious()
{
    if (currentId_.isEmpty()) {
        SelectImage(QString(), true);
        return;
    }
    const QStringList list = selectableIds();
    const int at = list.indexOf(currentId_);
    // Covers both the first image (0) and an id no longer listed (-1).
    if (at > 0)
        SelectImage(list.at(at - 1), true);
}

// Opens a modal grid of all the images with the current one preselected. SelectionChangedOnList
// takes the choice and closes the dialog.
void BaseImageSelector::ShowAll()
{
    auto* list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Snap);
    list->setIconSize(iconSize_);
    const int w = iconSize_.width();
    const int h = iconSize_.height();
    list->setGridSize(QSize(w + 20, h + 30));
    // Room for about 3.4 columns and 4.1 rows: a 64 by 64 icon gives cells of 84 by 94 and a list
    // of at least 285 by 385.
    list->setMinimumSize(int((w + 20) * 3.4), int((h + 30) * 4.1));
    list->setObjectName(QStringLiteral("BaseImageSelector"));
    for (const QString& id : selectableIds()) {
        auto* item = new QListWidgetItem(QIcon(pixmapOf(id)), QString(), list);
        item->setData(Qt::UserRole, id);
        if (id == currentId_) {
            list->setCurrentItem(item);
            list->scrollToItem(item);
        }
    }
    auto dialog = std::make_shared<QDialog>(this, Qt::WindowTitleHint | Qt::CustomizeWindowHint
                                                      | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(tr("Select Aperture Shape"));
    auto* layout = new QHBoxLayout(dialog.get());
    list->setParent(dialog.get());
    layout->addWidget(list);
    // Kept in a member so that SelectionChangedOnList can close the dialog while exec() is still
    // running.
    listDialog_ = dialog;
    // Connected only after the list is filled, because preselecting the current item would
    // otherwise count as a choice.
    connect(list, &QListWidget::currentItemChanged, this, &BaseImageSelector::SelectionChangedOnList);
    dialog->exec();
}

// Runs on any change of the current item, so moving with the arrow keys also chooses and closes.
// The item is null when the list loses its current one.
void BaseImageSelector::SelectionChangedOnList(QListWidgetItem* item)
{
    if (!item)
        return;
    SelectImage(item->data(Qt::UserRole).toString(), true);
    if (listDialog_)
        listDialog_->accept();
}
