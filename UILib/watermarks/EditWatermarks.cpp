/*
 * Edits a scratch copy of the selected watermark preset and previews it on the given images. Item
 * widgets, the drag handle and the arrow keys write to the scratch preset; its signals then add,
 * remove or reorder the widgets and redraw the preview. The widget list runs opposite to the
 * preset: item 0, drawn first, stands at the bottom. At most one item, activeItem_, is being moved
 * or turned, and adding, removing or swapping items ends that first. The manager is asked to save
 * only when Select is pressed.
 */
#include "EditWatermarks.h"

#include "ColorManager.h"
#include "DisplayParams.h"
#include "LvPushButton.h"
#include "MainScene.h"
#include "NativeSettings.h"
#include "PositionRotationGraphicsItem.h"
#include "PresetControls.h"
#include "WatermarkImageDialogs.h"
#include "WatermarkItem.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

// Serves as object name and, through objectName(), as settings group and scene name, so another
// value would lose the stored window geometry.
const char* const kGroup = "EditWatermarks";

// Anchor bits of the two axes: low side, centre, high side.
constexpr int kHorizontal[3] = {1, 2, 4};
// One bit of each axis is or-ed into an anchor: 4 | 8 = 12 is the top right corner, 1 | 32 = 33
// the bottom left.
constexpr int kVertical[3] = {8, 16, 32};

// 0 low, 1 centre, 2 high; centre for neither bit.
int sideOf(int anchor, const int (&bits)[3])
{
    if (anchor & bits[0])
        return 0;
    if (anchor & bits[2])
        return 2;
    return 1;
}

// Halves away from zero.
int nearestQuarter(double angle)
{
    // 45 gives 1, -45 gives -1 and 44 gives 0. Whole turns are kept, so 360 gives 4.
    return int(std::lround(angle / 90.0));
}

QIcon arrowIcon(const QString& stem)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/%1-Passive.png").arg(stem), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/%1-Disabled.png").arg(stem), QSize(), QIcon::Disabled);
    icon.addFile(QStringLiteral(":/res/%1-Hover.png").arg(stem), QSize(), QIcon::Active);
    return icon;
}

QToolButton* navButton(QWidget* parent, const char* objectName, const QString& stem)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(arrowIcon(stem));
    button->setIconSize(QSize(11, 11));
    return button;
}

} // namespace

EditWatermarks::EditWatermarks(const QList<ImageMediaItemPtr>& images, WatermarkPresetManager* manager,
                               QWidget* parent, RequestServer* server)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      manager_(manager),
      scratch_(new WatermarkPreset(manager ? manager->imageFolder() : QString(), this))
{
    for (const ImageMediaItemPtr& image : images)
        if (image)
            images_ << image;
    setObjectName(QLatin1String(kGroup));
    buildForm();

    if (manager_) {
        presetControls_->setPresetManager(manager_);
        // The manager gets the scratch preset as the one being edited. The destructor takes it
        // back, because scratch_ is a child of this dialog and dies with it.
        manager_->setEditedPreset(scratch_);
        // Importing, renaming and deleting images ask their questions here
        // when nobody else does.
        if (!manager_->prompter()) {
            dialogs_ = std::make_unique<WatermarkImageDialogs>(this);
            manager_->setPrompter(dialogs_.get());
        }
    }

    scene_ = new MainScene(objectName(), previewGraphicsView_, server);
    scene_->setFitMargin(0);
    scene_->skipZoomStateRestore();
    previewGraphicsView_->setScene(scene_);
    previewControls_->setVisible(images_.size() >= 2);

    positionItem_ = new PositionRotationGraphicsItem;
    positionItem_->setRange(1.25);
    positionItem_->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    positionItem_->hide();
    scene_->setToolItems({positionItem_});
    connect(positionItem_, &PositionRotationGraphicsItem::moveBegin, this, &EditWatermarks::onMoveBegin);
    connect(positionItem_, &PositionRotationGraphicsItem::moveDelta, this, &EditWatermarks::onMoveDelta);
    connect(positionItem_, &PositionRotationGraphicsItem::moveEnd, this, &EditWatermarks::onMoveEnd);
    connect(positionItem_, &PositionRotationGraphicsItem::moveReset, this, &EditWatermarks::onMoveReset);
    connect(positionItem_, &PositionRotationGraphicsItem::rotateBegin, this, &EditWatermarks::onRotateBegin);
    connect(positionItem_, &PositionRotationGraphicsItem::rotateAngle, this, &EditWatermarks::onRotateAngle);
    connect(positionItem_, &PositionRotationGraphicsItem::rotateEnd, this, &EditWatermarks::onRotateEnd);
    connect(positionItem_, &PositionRotationGraphicsItem::rotateReset, this, &EditWatermarks::onRotateReset);

    connect(scratch_, &WatermarkPreset::watermarkItemAdded, this, &EditWatermarks::onWatermarkItemAdded);
    connect(scratch_, &WatermarkPreset::watermarkItemRemoved, this, &EditWatermarks::onWatermarkItemRemoved);
    connect(scratch_, &WatermarkPreset::watermarkItemsSwapped, this, &EditWatermarks::onWatermarkItemsSwapped);
    connect(scratch_, &Preset::dataChanged, this, &EditWatermarks::onDataChanged);
    connect(addWatermarkItemButton_, &QToolButton::clicked, scratch_, &WatermarkPreset::prependWatermarkItem);
    connect(prevButton_, &QToolButton::clicked, this, &EditWatermarks::prevImage);
    connect(nextButton_, &QToolButton::clicked, this, &EditWatermarks::nextImage);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(selectButton_, &QPushButton::clicked, this, &EditWatermarks::onSelectClicked);

    QSettings settings;
    settings.beginGroup(objectName());
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(sizeHint());

    // The items are loaded after the connections above, because item widgets are created only in
    // onWatermarkItemAdded; signals sent by an earlier load would find no slot. Without a selected
    // preset nothing is loaded.
    if (manager_) {
        if (auto* selected = qobject_cast<WatermarkPreset*>(manager_->selectedPreset()))
            scratch_->setItems(selected->items());
    }
    previewGraphicsView_->installEventFilter(this);
}

EditWatermarks::~EditWatermarks()
{
    if (manager_) {
        manager_->setEditedPreset(nullptr);
        presetControls_->clearPresetManager();
        // Only the prompter set by this dialog is withdrawn, since dialogs_ is destroyed with it;
        // one that another owner has set meanwhile stays.
        if (dialogs_ && manager_->prompter() == dialogs_.get())
            manager_->setPrompter(nullptr);
    }
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    previewGraphicsView_->removeEventFilter(this);
    // The handle belongs to the preview item, which the scene deletes.
    scene_->clearToolItems();
    // Deleting a graphics item takes it out of its parent, so the preview item will not delete it
    // a second time.
    delete positionItem_;
    positionItem_ = nullptr;
}

// Builds the item editor on the left, the preview beside it and the buttons below. It connects
// nothing; the constructor uses the member pointers set here, so this runs before the scene is
// made.
void EditWatermarks::buildForm()
{
    resize(1000, 500);
    setMinimumSize(1000, 500);
    setWindowTitle(tr("Edit Watermarks"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("EditWatermarks", true);
    auto* verticalLayout_2 = new QVBoxLayout(holder);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(8);
    verticalLayout->addWidget(holder);

    auto* watermarkControls = new QWidget(holder);
    watermarkControls->setObjectName(QStringLiteral("watermarkControls"));
    watermarkControls->setProperty("WatermarkControls", true);
    auto* horizontalLayout = new QHBoxLayout(watermarkControls);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(12);
    verticalLayout_2->addWidget(watermarkControls, 1);

    auto* scrollArea = new QScrollArea(watermarkControls);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFixedWidth(480);
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 477, 430);
    auto* verticalLayout_4 = new QVBoxLayout(contents);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(4);
    verticalLayout_4->setContentsMargins(20, 12, 20, 0);
    presetControls_ = new PresetControls(contents);
    presetControls_->setObjectName(QStringLiteral("presetControls"));
    verticalLayout_4->addWidget(presetControls_);
    auto* line = new QFrame(contents);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    verticalLayout_4->addWidget(line);
    auto* watermarkItemHolder = new QWidget(contents);
    watermarkItemHolder->setObjectName(QStringLiteral("watermarkItemHolder"));
    // Holds item widgets and nothing else. Layout positions are turned into preset indexes by
    // counting its entries, so a stretch or a label in here would shift the indexes; the stretch
    // goes into the outer layout.
    watermarkItemLayout_ = new QVBoxLayout(watermarkItemHolder);
    watermarkItemLayout_->setObjectName(QStringLiteral("watermarkItemLayout"));
    watermarkItemLayout_->setSpacing(4);
    watermarkItemLayout_->setContentsMargins(0, 0, 0, 0);
    verticalLayout_4->addWidget(watermarkItemHolder);
    auto* addWatermarkHolder = new QWidget(contents);
    addWatermarkHolder->setObjectName(QStringLiteral("addWatermarkHolder"));
    auto* horizontalLayout_2 = new QHBoxLayout(addWatermarkHolder);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    addWatermarkItemButton_ = new QToolButton(addWatermarkHolder);
    addWatermarkItemButton_->setObjectName(QStringLiteral("addWatermarkItemButton"));
    addWatermarkItemButton_->setAutoRaise(true);
    addWatermarkItemButton_->setProperty("Link", true);
    addWatermarkItemButton_->setText(tr("Add Watermark Item"));
    horizontalLayout_2->addWidget(addWatermarkItemButton_);
    horizontalLayout_2->addStretch();
    verticalLayout_4->addWidget(addWatermarkHolder);
    verticalLayout_4->addStretch();
    scrollArea->setWidget(contents);
    horizontalLayout->addWidget(scrollArea);

    auto* previewHolder = new QWidget(watermarkControls);
    previewHolder->setObjectName(QStringLiteral("previewHolder"));
    auto* verticalLayout_3 = new QVBoxLayout(previewHolder);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(4);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    previewGraphicsView_ = new QGraphicsView(previewHolder);
    previewGraphicsView_->setObjectName(QStringLiteral("previewGraphicsView"));
    previewGraphicsView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewGraphicsView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalLayout_3->addWidget(previewGraphicsView_, 1);
    previewControls_ = new QWidget(previewHolder);
    previewControls_->setObjectName(QStringLiteral("previewControls"));
    auto* horizontalLayout_3 = new QHBoxLayout(previewControls_);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    navLabel_ = new QLabel(previewControls_);
    navLabel_->setObjectName(QStringLiteral("navLabel"));
    horizontalLayout_3->addWidget(navLabel_);
    horizontalLayout_3->addStretch();
    prevButton_ = navButton(previewControls_, "prevButton", QStringLiteral("L-Arrow-Side"));
    nextButton_ = navButton(previewControls_, "nextButton", QStringLiteral("R-Arrow-Side"));
    horizontalLayout_3->addWidget(prevButton_);
    horizontalLayout_3->addWidget(nextButton_);
    verticalLayout_3->addWidget(previewControls_);
    horizontalLayout->addWidget(previewHolder, 1);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* horizontalLayout_12 = new QHBoxLayout(buttonHolder);
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setSpacing(8);
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_12->addStretch();
    cancelButton_ = new LvPushButton(tr("Cancel"), buttonHolder);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setFlat(true);
    cancelButton_->setAutoDefault(false);
    horizontalLayout_12->addWidget(cancelButton_);
    selectButton_ = new LvPushButton(tr("Select"), buttonHolder);
    selectButton_->setObjectName(QStringLiteral("selectButton"));
    selectButton_->setFlat(true);
    selectButton_->setDefault(true);
    horizontalLayout_12->addWidget(selectButton_);
    verticalLayout_2->addWidget(buttonHolder);
}

QList<ImageMediaItemPtr> EditWatermarks::imagesOf(const MediaList& items)
{
    QList<ImageMediaItemPtr> images;
    for (const MediaItemPtr& item : items)
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(item))
            images << image;
    return images;
}

void EditWatermarks::setSelectButtonText(const QString& text)
{
    selectButton_->setText(text);
}

// Maps a preset index to its widget in the reversed list: with three items, index 0 is at position
// 2, the bottom, and index 2 at position 0. An index outside the list gives null.
WatermarkItem* EditWatermarks::itemWidget(int index) const
{
    const int position = watermarkItemLayout_->count() - 1 - index;
    if (index < 0 || position < 0)
        return nullptr;
    return qobject_cast<WatermarkItem*>(watermarkItemLayout_->itemAt(position)->widget());
}

// Item widgets ------------------------------------------------------------

void EditWatermarks::connectItem(WatermarkItem* item)
{
    // The slots for single items find their item through sender(), so the widget has to be
    // connected to them directly; a signal passed on through another object would not be
    // recognised.
    connect(item, &WatermarkItem::moveUpRequested, this, &EditWatermarks::onMoveUpRequested);
    connect(item, &WatermarkItem::moveDownRequested, this, &EditWatermarks::onMoveDownRequested);
    connect(item, &WatermarkItem::removeRequested, this, &EditWatermarks::onRemoveRequested);
    connect(item, &WatermarkItem::positionRotationRequested, this, &EditWatermarks::onPositionRotationRequested);
    // onMoveReset is shared with the handle and works on activeItem_, not on the sender; with no
    // active item the request does nothing.
    connect(item, &WatermarkItem::positionRotationResetRequested, this, &EditWatermarks::onMoveReset);
    connect(item, &WatermarkItem::typeChanged, this, &EditWatermarks::onTypeChanged);
    connect(item, &WatermarkItem::textChanged, this, &EditWatermarks::onTextChanged);
    connect(item, &WatermarkItem::fontChanged, this, &EditWatermarks::onFontChanged);
    connect(item, &WatermarkItem::italicsChanged, this, &EditWatermarks::onItalicsChanged);
    connect(item, &WatermarkItem::boldChanged, this, &EditWatermarks::onBoldChanged);
    connect(item, &WatermarkItem::colorChanged, this, &EditWatermarks::onColorChanged);
    connect(item, &WatermarkItem::sizeModeChanged, this, &EditWatermarks::onSizeModeChanged);
    connect(item, &WatermarkItem::sizeChanged, this, &EditWatermarks::onSizeChanged);
    connect(item, &WatermarkItem::opacityChanged, this, &EditWatermarks::onOpacityChanged);
    connect(item, &WatermarkItem::imageChanged, this, &EditWatermarks::onImageChanged);
    connect(item, &WatermarkItem::imageDeleted, this, &EditWatermarks::onImageDeleted);
    connect(item, &WatermarkItem::imageRenamed, this, &EditWatermarks::onImageRenamed);
    connect(item, &WatermarkItem::shadowEnableChanged, this, &EditWatermarks::onShadowEnableChanged);
    connect(item, &WatermarkItem::shadowOffsetXChanged, this, &EditWatermarks::onShadowOffsetXChanged);
    connect(item, &WatermarkItem::shadowOffsetYChanged, this, &EditWatermarks::onShadowOffsetYChanged);
    connect(item, &WatermarkItem::shadowOpacityChanged, this, &EditWatermarks::onShadowOpacityChanged);
    connect(item, &WatermarkItem::shadowBlurChanged, this, &EditWatermarks::onShadowBlurChanged);
    connect(item, &WatermarkItem::metadataTypeChanged, this, &EditWatermarks::onMetadataTypeChanged);
    connect(item, &WatermarkItem::dateTimeFormatChanged, this, &EditWatermarks::onDateTimeFormatChanged);
    connect(item, &WatermarkItem::customDateTimeFormatChanged, this, &EditWatermarks::onCustomDateTimeFormatChanged);
}

// The preset already contains the new item here, but the list does not have its widget yet. The
// active index still fits the old list, so the move has to be stopped before anything is inserted.
void EditWatermarks::onWatermarkItemAdded(int index)
{
    stopPositionRotation();
    if (index < 0 || index >= scratch_->items().size())
        return;
    auto* item = new WatermarkItem(manager_, watermarkItemLayout_->parentWidget());
    // The widget is filled before its signals are connected, so that showing the stored settings
    // is not taken for user edits.
    item->setSettings(scratch_->items().at(index));
    const int count = watermarkItemLayout_->count();
    // count is the number before inserting: with two widgets, index 2 goes to position 0, the top,
    // and index 0 to position 2, below both.
    watermarkItemLayout_->insertWidget(qBound(0, count - index, count), item);
    item->focusText();
    connectItem(item);
}

void EditWatermarks::onWatermarkItemRemoved(int index)
{
    stopPositionRotation();
    const int position = watermarkItemLayout_->count() - 1 - index;
    if (position < 0 || position >= watermarkItemLayout_->count())
        return;
    // takeAt shortens the layout at once, so the index arithmetic is right again even while the
    // hidden widget waits for deletion.
    QLayoutItem* entry = watermarkItemLayout_->takeAt(position);
    // Removal can come from the widget's own button, so it goes later.
    if (QWidget* widget = entry->widget()) {
        widget->hide();
        widget->deleteLater();
    }
    delete entry;
}

void EditWatermarks::onWatermarkItemsSwapped(int a, int b)
{
    stopPositionRotation();
    const int count = watermarkItemLayout_->count();
    const int p = count - 1 - a;
    const int q = count - 1 - b;
    const int low = qMin(p, q);
    const int high = qMax(p, q);
    if (low < 0 || high >= count || low == high)
        return;
    QWidget* first = watermarkItemLayout_->itemAt(low)->widget();
    QWidget* second = watermarkItemLayout_->itemAt(high)->widget();
    // Both are taken out first and put back in ascending order. For A B C with low 0 and high 1, C
    // is left; B goes to 0, giving B C, and A to 1, giving B A C. The other way round, A would end
    // up behind C.
    watermarkItemLayout_->removeWidget(first);
    watermarkItemLayout_->removeWidget(second);
    watermarkItemLayout_->insertWidget(low, second);
    watermarkItemLayout_->insertWidget(high, first);
}

// Gives -1 when the slot was not called by a widget of the list. That covers a removed widget
// still waiting for deletion, whose late signals the callers ignore.
int EditWatermarks::senderItemIndex() const
{
    auto* widget = qobject_cast<QWidget*>(sender());
    const int position = widget ? watermarkItemLayout_->indexOf(widget) : -1;
    return position < 0 ? -1 : watermarkItemLayout_->count() - 1 - position;
}

void EditWatermarks::onTypeChanged(WatermarkType type)
{
    const int index = senderItemIndex();
    if (index < 0)
        return;
    stopPositionRotation();
    scratch_->setType(index, type);
    if (WatermarkItem* item = itemWidget(index))
        item->setSettings(scratch_->items().at(index));
}

// Defines a slot that stores one value for the sending widget's item and drops it when the sender
// is unknown. The value came from the widget, so it is not written back there.
#define LV_FORWARD_TO_PRESET(slot, setter, Type)   \
    void EditWatermarks::slot(Type value)          \
    {                                              \
        const int index = senderItemIndex();       \
        if (index >= 0)                            \
            scratch_->setter(index, value);        \
    }

LV_FORWARD_TO_PRESET(onTextChanged, setText, QString)
LV_FORWARD_TO_PRESET(onFontChanged, setFont, QString)
LV_FORWARD_TO_PRESET(onItalicsChanged, setItalics, bool)
LV_FORWARD_TO_PRESET(onBoldChanged, setBold, bool)
LV_FORWARD_TO_PRESET(onColorChanged, setColor, QColor)
LV_FORWARD_TO_PRESET(onSizeModeChanged, setSizeMode, WatermarkSizeMode)
LV_FORWARD_TO_PRESET(onSizeChanged, setSize, int)
LV_FORWARD_TO_PRESET(onOpacityChanged, setOpacity, int)
LV_FORWARD_TO_PRESET(onImageChanged, setImage, QString)
LV_FORWARD_TO_PRESET(onShadowEnableChanged, setShadowEnable, bool)
LV_FORWARD_TO_PRESET(onShadowOffsetXChanged, setShadowOffsetX, int)
LV_FORWARD_TO_PRESET(onShadowOffsetYChanged, setShadowOffsetY, int)
LV_FORWARD_TO_PRESET(onShadowOpacityChanged, setShadowOpacity, int)
LV_FORWARD_TO_PRESET(onShadowBlurChanged, setShadowBlur, int)
LV_FORWARD_TO_PRESET(onMetadataTypeChanged, setMetadataType, WatermarkMetadataType)
LV_FORWARD_TO_PRESET(onDateTimeFormatChanged, setDateTimeFormat, QString)
LV_FORWARD_TO_PRESET(onCustomDateTimeFormatChanged, setCustomDateTimeFormat, QString)

#undef LV_FORWARD_TO_PRESET

void EditWatermarks::onMoveUpRequested()
{
    // The last item already stands at the top. The widgets are not touched here: they change
    // places when watermarkItemsSwapped arrives.
    const int index = senderItemIndex();
    // Up the list is later in the drawing order.
    if (index >= 0 && index < scratch_->items().size() - 1)
        scratch_->swapWatermarkItems(index, index + 1);
}

void EditWatermarks::onMoveDownRequested()
{
    // Item 0 is at the bottom, so this one test rules out both a step below it and an unknown
    // sender, -1.
    const int index = senderItemIndex();
    if (index > 0)
        scratch_->swapWatermarkItems(index, index - 1);
}

void EditWatermarks::onRemoveRequested()
{
    const int index = senderItemIndex();
    if (index >= 0)
        scratch_->removeWatermarkItem(index);
}

// Goes through the whole preset, since several items can use the same image; items of other types
// are passed over. No slot here carries an image name from the preset back to a widget, so the
// widget is told separately.
void EditWatermarks::replaceImageName(const QString& oldName, const QString& newName)
{
    for (int i = 0; i < scratch_->items().size(); ++i) {
        if (scratch_->items().at(i).type != WatermarkImage || scratch_->imageFileName(i) != oldName)
            continue;
        scratch_->setImage(i, newName);
        if (WatermarkItem* item = itemWidget(i))
            item->setImage(newName);
    }
}

// An empty name takes the image out of the items that used it. The parameter is a copy, so it
// stays intact while the items are rewritten.
void EditWatermarks::onImageDeleted(QString image)
{
    replaceImageName(image, QString());
}

void EditWatermarks::onImageRenamed(QString oldName, QString newName)
{
    replaceImageName(oldName, newName);
}

// Preview -----------------------------------------------------------------

void EditWatermarks::onDataChanged()
{
    updatePositionRotationItem();
    // A copy, so that clearing names below affects the preview and not the preset to be saved.
    // Without a manager no name counts as imported.
    QList<WatermarkItemSettings> items = scratch_->items();
    const QStringList imported = manager_ ? manager_->imageFileNames() : QStringList();
    for (WatermarkItemSettings& item : items) {
        // An image that is not imported previews as the placeholder; the
        // preset keeps its name.
        if (item.type == WatermarkImage && !imported.contains(QFileInfo(item.image).fileName()))
            item.image.clear();
    }
    DisplayParams display;
    display.setWatermarkItems(items);
    scene_->setDisplayParams(display);
}

void EditWatermarks::prevImage()
{
    showImage(currentImage_ - 1);
}

void EditWatermarks::nextImage()
{
    showImage(currentImage_ + 1);
}

// Wraps at both ends: of three images, going back from 0 gives -1 and so 2, going on from 2 gives
// 3 and so 0. The image already shown is not set again, which also covers a list of one.
void EditWatermarks::showImage(int index)
{
    if (images_.isEmpty())
        return;
    if (index < 0)
        index = images_.size() - 1;
    else if (index >= images_.size())
        index = 0;
    if (index == currentImage_)
        return;
    currentImage_ = index;
    scene_->setMediaItem(images_.at(index), QPixmap());
    navLabel_->setText(tr("%1 of %2").arg(index + 1).arg(images_.size()));
    updatePositionRotationItem();
}

void EditWatermarks::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The native window is sure to exist only once the dialog is shown, so its profile and the
    // screen signal are set up here; window_ keeps later shows from connecting again.
    if (!window_) {
        window_ = windowHandle();
        scene_->setWindowColorProfile(ColorManager::displayProfileForView(winId()));
        if (window_)
            connect(window_, &QWindow::screenChanged, this, &EditWatermarks::onScreenChanged);
    }
    scene_->setViewRect(QRect(QPoint(0, 0), previewGraphicsView_->size()));
    if (!images_.isEmpty()) {
        showImage(0);
        // Fitting waits for the event loop, so that layout work pending from the show can finish
        // first. With this as context, destroying the dialog cancels the call.
        QTimer::singleShot(0, this, [this] { scene_->zoomFit(); });
    }
}

void EditWatermarks::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (scene_)
        scene_->setViewRect(QRect(QPoint(0, 0), previewGraphicsView_->size()));
}

void EditWatermarks::onScreenChanged()
{
    // The new screen can have another colour profile, so the preview has to be drawn again for it.
    scene_->setWindowColorProfile(ColorManager::displayProfileForView(winId()));
    scene_->triggerRedraw();
}

// Move and rotate ---------------------------------------------------------

void EditWatermarks::onPositionRotationRequested(bool start)
{
    const int index = senderItemIndex();
    if (index < 0)
        return;
    if (start) {
        // One item at a time: the previous widget leaves its mode first. This has to come before
        // the assignment, since stopPositionRotation resets activeItem_ to -1.
        if (activeItem_ >= 0 && activeItem_ != index)
            stopPositionRotation();
        activeItem_ = index;
        // With the focus in the view, the arrow keys reach eventFilter and move the item.
        previewGraphicsView_->setFocus(Qt::OtherFocusReason);
    } else {
        activeItem_ = -1;
    }
    updatePositionRotationItem();
}

// Must run while activeItem_ still matches the widget list, because it tells the widget at that
// index. With no active item it only hides the handle.
void EditWatermarks::stopPositionRotation()
{
    if (activeItem_ >= 0) {
        if (WatermarkItem* item = itemWidget(activeItem_))
            item->endPositionRotation();
    }
    activeItem_ = -1;
    updatePositionRotationItem();
}

// The result runs from -1 at the left or top edge through 0 in the centre to 1 at the opposite
// edge, so an offset of 50 makes one unit. Left anchor with offsetX 10: 10 / 50 - 1 = -0.8.
QPointF EditWatermarks::normalizedAnchorPoint(const WatermarkItemSettings& item)
{
    const int anchor = WatermarkPreset::normalizedAnchor(item.anchor);
    return QPointF(item.offsetX / 50.0 + (sideOf(anchor, kHorizontal) - 1),
                   item.offsetY / 50.0 + (sideOf(anchor, kVertical) - 1));
}

void EditWatermarks::updatePositionRotationItem()
{
    if (!positionItem_)
        return;
    // The handle is placed in its parent's coordinates; without a parent there is no preview to
    // put it on. An index outside the preset hides it as well.
    if (activeItem_ < 0 || activeItem_ >= scratch_->items().size() || !positionItem_->parentItem()) {
        positionItem_->hide();
        return;
    }
    const WatermarkItemSettings& item = scratch_->items().at(activeItem_);
    positionItem_->setPos(positionItem_->fromNormalized(normalizedAnchorPoint(item)));
    // The handle turns in the opposite direction to the stored angle; onRotateAngle reverses the
    // sign again.
    positionItem_->setAngle(-item.angle);
    positionItem_->show();
}

// Inverse of normalizedAnchorPoint. -0.8 is below -0.33, so it belongs to the low side, and -0.8 +
// 1 = 0.2 gives offset 10. 0.4 becomes the high side with 0.4 - 1 = -0.6, offset -30; with snap it
// turns into 0 first, the centre without offset.
void EditWatermarks::placeFromNormalized(QPointF point, bool snap, int& anchor, int& offsetX, int& offsetY)
{
    double x = point.x();
    double y = point.y();
    if (snap) {
        const auto nine = [](double v) { return v < -0.5 ? -1.0 : v > 0.5 ? 1.0 : 0.0; };
        x = nine(x);
        y = nine(y);
    }
    const auto axis = [](double& v, const int (&bits)[3]) {
        if (v <= -0.33) {
            v += 1;
            return bits[0];
        }
        if (v >= 0.33) {
            v -= 1;
            return bits[2];
        }
        return bits[1];
    };
    // axis also makes x and y relative to the chosen side, so the percents can be taken only after
    // this line.
    anchor = axis(x, kHorizontal) | axis(y, kVertical);
    // Toward zero, but a percent that is whole up to rounding (0.2 * 50)
    // stays whole.
    const auto percent = [](double v) { return int(v * 50 + (v >= 0 ? 1e-9 : -1e-9)); };
    offsetX = percent(x);
    offsetY = percent(y);
}

void EditWatermarks::onMoveBegin()
{
    // This point stays fixed during the drag, and onMoveDelta adds the whole movement to it. The
    // handle itself moves along, so adding to its current position would count the movement twice.
    dragStart_ = positionItem_->scenePos();
}

void EditWatermarks::onMoveEnd()
{
    dragStart_ = QPointF();
}

void EditWatermarks::onMoveDelta(QPointF dragDelta, Qt::KeyboardModifiers modifiers)
{
    if (activeItem_ < 0 || !positionItem_->parentItem())
        return;
    // Shift keeps the drag on the axis with the larger movement, the horizontal one on a tie: (30,
    // -20) becomes (30, 0).
    if (modifiers & Qt::ShiftModifier) {
        if (std::abs(dragDelta.x()) >= std::abs(dragDelta.y()))
            dragDelta.setY(0);
        else
            dragDelta.setX(0);
    }
    // From scene to parent coordinates and then to the normalized range. With Control held the
    // result snaps to one of nine places: a corner, the middle of an edge or the centre.
    const QPointF inParent = positionItem_->parentItem()->mapFromScene(dragStart_ + dragDelta);
    int anchor = 0;
    int offsetX = 0;
    int offsetY = 0;
    placeFromNormalized(positionItem_->toNormalized(inParent), modifiers & Qt::ControlModifier, anchor, offsetX,
                        offsetY);
    scratch_->setAnchor(activeItem_, anchor, offsetX, offsetY);
}

// 33 is 1 | 32, the bottom left corner, here without offset; the angle stays as it is.
void EditWatermarks::onMoveReset()
{
    if (activeItem_ >= 0)
        scratch_->setAnchor(activeItem_, 33, 0, 0);
}

void EditWatermarks::onRotateBegin() {}

void EditWatermarks::onRotateEnd() {}

// Only quarter turns are stored: a handle angle of 100 rounds to 1 and is kept as -90.
void EditWatermarks::onRotateAngle(qreal angle)
{
    if (activeItem_ >= 0)
        scratch_->setAngle(activeItem_, float(-90 * nearestQuarter(angle)));
}

void EditWatermarks::onRotateReset()
{
    if (activeItem_ >= 0)
        scratch_->setAngle(activeItem_, 0);
}

// Steps through 0, -90, -180, -270 and back to 0, or the other way when backwards: from 0, a
// becomes -3, that is -270. An angle between quarters is rounded first, so -100 counts as -90 and
// goes on to -180.
int EditWatermarks::nudgedAngle(float angle, bool backwards)
{
    int a = nearestQuarter(angle);
    if (backwards)
        a = a < 0 ? a + 1 : a - 3;
    else
        a = a >= -2 ? a - 1 : a + 3;
    return 90 * a;
}

// Moves along one axis and changes the side at about the same borders as placeFromNormalized. On
// the low side, 33 + 1 = 34 is past the limit and becomes -16 from the centre. That is the same
// place, since 34 / 50 - 1 = -16 / 50, so the item does not jump.
void EditWatermarks::nudgeAxis(int step, int& offset, int& side)
{
    offset += step;
    switch (side) {
    case 0:
        // The outer limit of 12 percent past the edge is -1.24 normalized, just inside the 1.25
        // given to the handle as its range.
        if (offset < -12) {
            offset = -12;
        } else if (offset > 33) {
            offset -= 50;
            side = 1;
        }
        break;
    case 1:
        if (offset < -16) {
            offset += 50;
            side = 0;
        } else if (offset > 16) {
            offset -= 50;
            side = 2;
        }
        break;
    default:
        if (offset < -33) {
            offset += 50;
            side = 1;
        } else {
            offset = qMin(offset, 12);
        }
        break;
    }
}

void EditWatermarks::nudge(int key, Qt::KeyboardModifiers modifiers)
{
    if (activeItem_ < 0 || activeItem_ >= scratch_->items().size())
        return;
    // Alt turns by a quarter, Left and Up backwards; otherwise an arrow moves by one percent, or
    // by ten with Shift. A copy is taken because the setters change the list it comes from.
    const WatermarkItemSettings item = scratch_->items().at(activeItem_);
    if (modifiers & Qt::AltModifier) {
        scratch_->setAngle(activeItem_, float(nudgedAngle(item.angle, key == Qt::Key_Left || key == Qt::Key_Up)));
        return;
    }
    const int step = modifiers & Qt::ShiftModifier ? 10 : 1;
    const int anchor = WatermarkPreset::normalizedAnchor(item.anchor);
    int horizontal = sideOf(anchor, kHorizontal);
    int vertical = sideOf(anchor, kVertical);
    int offsetX = item.offsetX;
    int offsetY = item.offsetY;
    switch (key) {
    case Qt::Key_Left: nudgeAxis(-step, offsetX, horizontal); break;
    case Qt::Key_Right: nudgeAxis(step, offsetX, horizontal); break;
    case Qt::Key_Up: nudgeAxis(-step, offsetY, vertical); break;
    case Qt::Key_Down: nudgeAxis(step, offsetY, vertical); break;
    default: return;
    }
    scratch_->setAnchor(activeItem_, kHorizontal[horizontal] | kVertical[vertical], offsetX, offsetY);
}

bool EditWatermarks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == previewGraphicsView_) {
        // When the view loses the focus in the middle of a drag, the mouse release may go
        // elsewhere, so the drag is dropped.
        if (event->type() == QEvent::FocusOut && positionItem_ && positionItem_->isPressed())
            positionItem_->cancelDrag();
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Right:
            case Qt::Key_Down:
                // Press and release are both consumed, even with no active item, so that the
                // arrows do not scroll the preview. Only the press moves the item, and a held key
                // moves it again with each repeat.
                if (event->type() == QEvent::KeyPress)
                    nudge(key->key(), key->modifiers());
                return true;
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Select ------------------------------------------------------------------

void EditWatermarks::onSelectClicked()
{
    if (!manager_)
        return;
    // The receiver has to handle this before emit returns, because the next check reads the
    // selected preset to learn whether a new one was made.
    if (!manager_->selectedPreset())
        emit manager_->saveNewRequested();
    // A cancelled name keeps the editor open.
    if (!manager_->selectedPreset())
        return;
    // Sent for a preset just created too, and before accept, while the scratch preset is still the
    // edited one.
    emit manager_->saveExistingRequested();
    accept();
}
