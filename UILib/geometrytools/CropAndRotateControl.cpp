/*
 * Runs crop mode over the preview: the image pans and turns beneath an upright frame, beside a
 * panel with ratio, angle and straighten tools. onStart enters the mode, and onApply or onCancel
 * leaves it. In between, the shown image's edit lives in current, and the selected images' edits
 * wait in the pending maps, keyed by item id beside their original values. finishItems compares
 * the two sides, writes what differs and asks for one undo step. Code that moves to another image
 * must call keepPending before it changes currentIndex, or the edit is lost.
 */
#include "CropAndRotateControl.h"

#include "Analytics.h"
#include "CropRatio.h"
#include "SharedSettings.h"
#include "DoubleSliderControl.h"
#include "EditParameterKeys.h"
#include "HorizontalDivider.h"
#include "MainScene.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "ImageMediaItem.h"
#include "LvPushButton.h"
#include "PreviewItem.h"
#include "ShortcutManager.h"
#include "ToolCursors.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QPlainTextEdit>
#include <QDialog>
#include <QDoubleValidator>
#include <QLocale>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// A QPointer turns null when its control is destroyed, so instance() gives null instead of a
// dangling pointer. A control made later takes the place of the one before.
QPointer<CropAndRotateControl> latest;

// Within this many scene pixels of the frame a press takes an edge or corner.
constexpr double kGrip = 15;

QString storedText(const QModelIndex& index, int key)
{
    // A missing layer and an empty value both give an empty text, so callers need to handle only
    // one form of "nothing stored".
    const MediaParams edit = index.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    const int layer = edit.findLayerWithKey(key);
    return layer >= 0 ? edit.value(key, layer).toString() : QString();
}

QUuid idOf(const QModelIndex& index)
{
    // An invalid index yields a null item and so a null id. Callers use that as the sign to skip
    // the index.
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    return item ? item->id() : QUuid();
}

// The text a stored crop stands for: the identity when there is none.
QString normalized(const QString& text)
{
    // finishItems compares crops in this form. An empty text, a text that does not read and an
    // explicit identity all come out the same, so a change from one to another is not taken for an
    // edit.
    CropRotateValue identity;
    identity.isSet = true;
    const CropRotateValue v(text, true);
    return v.isSet ? v.toString() : identity.toString();
}

bool typingWidget(QWidget* w)
{
    // A null widget gives false, as qobject_cast passes null through. The event filter relies on
    // this when the watched object is no widget or nothing has the focus.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w);
}

} // namespace

// Builds the panel with its tools disabled and the preview item hidden; onStart switches them on.
// The ratio list is filled and the slider reset before their signals are connected, so that
// setting them up does not run onRatioChosen or onRotationChanged.
CropAndRotateControl::CropAndRotateControl(QWidget* parent) : InPreviewParameterControl(parent)
{
    latest = this;
    setObjectName(QStringLiteral("CropAndRotateControl"));
    setMinimumWidth(235);
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
    QGraphicsItem::setVisible(false);
    setZValue(10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(new QLabel(tr("Aspect Ratio:"), this));
    ratioBox = new QComboBox(this);
    ratioBox->setObjectName(QStringLiteral("ratio"));
    ratioBox->setToolTip(tr("Select an aspect ratio"));
    {
        SharedSettings settings;
        settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
        // Only "Free" is remembered; anything else means the image's own ratio.
        preferredRatio = settings.value(QStringLiteral("preferredRatio")).toString();
        if (preferredRatio != QLatin1String("Free"))
            preferredRatio.clear();
    }
    populateRatioList();
    ratioBox->setEnabled(false);
    first->addWidget(ratioBox, 1);
    first->addSpacing(8);
    swapButton = new QToolButton(this);
    swapButton->setObjectName(QStringLiteral("swapOrientationButton"));
    QIcon orientation(QStringLiteral(":/res/orientation-normal.png"));
    orientation.addFile(QStringLiteral(":/res/orientation-active.png"), QSize(), QIcon::Active);
    orientation.addFile(QStringLiteral(":/res/orientation-disabled.png"), QSize(), QIcon::Disabled);
    swapButton->setIcon(orientation);
    swapButton->setIconSize(QSize(18, 18));
    swapButton->setFixedSize(22, 22);
    swapButton->setAutoRaise(true);
    swapButton->setToolTip(tr("Switch crop region orientation between portrait and landscape"));
    swapButton->setEnabled(false);
    first->addWidget(swapButton);
    first->addStretch();
    layout->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    // The button and the label sit 10 pixels down, level with the slider's groove.
    const auto spacedDown = [](QWidget* widget) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->addSpacing(10);
        column->addWidget(widget);
        return column;
    };
    levelButton = new QToolButton(this);
    levelButton->setObjectName(QStringLiteral("level"));
    levelButton->setText(tr("Level"));
    QIcon levelIcon;
    levelIcon.addFile(QStringLiteral("res:level-normal.png"), QSize(), QIcon::Normal);
    levelIcon.addFile(QStringLiteral("res:level-active.png"), QSize(), QIcon::Active);
    levelButton->setIcon(levelIcon);
    levelButton->setIconSize(QSize(20, 20));
    levelButton->setToolTip(
        tr("Straighten an image by drawing a line that represents what should be horizontal or vertical"));
    levelButton->setAutoRaise(true);
    levelButton->setCheckable(true);
    levelButton->setEnabled(false);
    levelButton->setCursor(Qt::PointingHandCursor);
    second->addLayout(spacedDown(levelButton));
    second->addSpacing(7);
    angleLabel = new QLabel(tr("Angle"), this);
    angleLabel->setObjectName(QStringLiteral("angleLabel"));
    // A double-click on it puts the angle back to 0.
    angleLabel->installEventFilter(this);
    second->addLayout(spacedDown(angleLabel));
    second->addSpacing(3);
    // The ends at 45 degrees are the limit that mouseMoveEvent compares with when it starts a held
    // turn again.
    rotationSlider = new DoubleSliderControl(0, QString(), tr("Rotate the image"), 0, 2, -45, 45, 0.5);
    rotationSlider->setObjectName(QStringLiteral("rotation"));
    rotationSlider->setEnabled(false);
    rotationSlider->setFallbackDefault(0);
    rotationSlider->ResetToDefaults();
    // Every release is handled as a click, so that a press ends its slide.
    rotationSlider->setUndoOnAnyRelease(true);
    auto* sliderColumn = new QVBoxLayout;
    sliderColumn->setContentsMargins(0, 0, 0, 0);
    sliderColumn->addWidget(rotationSlider);
    sliderColumn->addSpacing(5);
    second->addLayout(sliderColumn, 1);
    layout->addLayout(second);
    layout->addWidget(createHorizontalDivider(this));

    auto* third = new QHBoxLayout;
    third->setContentsMargins(0, 0, 0, 0);
    auto* reset = new QToolButton(this);
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setText(tr("Reset"));
    reset->setToolTip(tr("Reset controls in this panel to their default state"));
    reset->setAutoRaise(true);
    third->addWidget(reset);
    third->addStretch();
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("applyButton"));
    close->setText(tr("Close"));
    close->setToolTip(tr("Closes the panel and applies crop changes"));
    close->setAutoRaise(true);
    third->addWidget(close);
    layout->addLayout(third);

    // This signal also comes when code changes the index, not just when the user does. Code that
    // only wants the list to show something else therefore blocks the list's signals first.
    connect(ratioBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { onRatioChosen(ratioBox->currentData().toString()); });
    // The user's own choice between free and the image's ratio is kept.
    connect(ratioBox, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        const QString name = ratioBox->itemData(i).toString();
        if (name == QLatin1String("Free"))
            preferredRatio = name;
        else if (name.isEmpty() || name == QLatin1String("Original"))
            preferredRatio.clear();
    });
    connect(swapButton, &QToolButton::clicked, this, &CropAndRotateControl::swapOrientation);
    // A custom ratio can be forgotten from the picklist's context menu.
    ratioBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ratioBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(ratioBox);
        QAction* forget = menu.addAction(tr("Delete Custom Ratio"), this, &CropAndRotateControl::deleteRatio);
        // A leading space marks the custom names, as onRatioChosen makes them; the built-in
        // entries have none, so the action stays grey for them.
        forget->setEnabled(ratioBox->currentData().toString().startsWith(QLatin1Char(' ')));
        menu.exec(ratioBox->mapToGlobal(at));
    });
    connect(levelButton, &QToolButton::clicked, this, &CropAndRotateControl::onLevel);
    connect(rotationSlider, &ParameterControl::ValueChanged, this,
            [this](int, const QVariant& v) { onRotationChanged(v.toDouble(), true); });
    // A slide ends with its undo step (a release, a typed value, a key step)
    // or with the release of a press that changed nothing.
    const auto endSlide = [this] {
        // Two signals end up here, so a slide that has already ended is left alone and causes no
        // second repaint.
        if (!sliderRotating)
            return;
        sliderRotating = false;
        repaint();
    };
    connect(rotationSlider, &SliderControl::AddUndoStep, this, endSlide);
    connect(rotationSlider, &SliderControl::mouseWasReleased, this, endSlide);
    rotationSlider->setStepSizes(0.1, 1, 10);
    registerAngleShortcuts();
    connect(reset, &QToolButton::clicked, this, &CropAndRotateControl::onReset);
    connect(close, &QToolButton::clicked, this, &CropAndRotateControl::collapseParentPanel);
    current.isSet = true;
    const QPixmap rotate = ToolCursors::image(QStringLiteral("rotate_mac"));
    // Four cursors a quarter turn apart, entry i turned by -90 * i degrees. setRotateCursor picks
    // among them by this index, so order and step must stay in line with it.
    for (int i = 0; i < 4; ++i)
        rotateCursors[i] = ToolCursors::turned(rotate, -90.0 * i);
}

CropAndRotateControl::~CropAndRotateControl()
{
    {
        // Writes the preference back under the key the constructor reads. An empty text stands for
        // the image's own ratio.
        SharedSettings settings;
        settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
        settings.setValue(QStringLiteral("preferredRatio"), preferredRatio);
    }
    // A control destroyed in crop mode drops what was framed and gives the preview and the images
    // their own display back. Nothing is written to the model on this path.
    if (cropping)
        onCancel();
}

CropAndRotateControl* CropAndRotateControl::instance()
{
    return latest.data();
}

QVector<int> CropAndRotateControl::GetParameterKeys() const
{
    return {EditKey::CropAndRotation, EditKey::AspectRatio};
}

void CropAndRotateControl::setItemModel(MediaItemsModel* itemsModel)
{
    // Without this the earlier selection model would go on switching images in the control.
    if (model && model->selectionModel())
        disconnect(model->selectionModel(), nullptr, this, nullptr);
    model = itemsModel;
    if (!model || !model->selectionModel())
        return;
    connect(model->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CropAndRotateControl::onSelectionChanged);
    connect(model->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CropAndRotateControl::onCurrentChanged);
    // A reset model applies and closes the panel.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The signal comes before the reset, while finishItems can still find the items by id and
        // write to them.
        if (cropping)
            collapseParentPanel();
    });
}

void CropAndRotateControl::setImage(const QImage& image)
{
    picture = image;
    repaint();
}

QString CropAndRotateControl::valueText() const
{
    return current.toString();
}

QSizeF CropAndRotateControl::imageSize() const
{
    // The model's size comes first, so the geometry holds even before a picture has arrived. The
    // picture's own size is the second choice. An empty result means that neither is known, which
    // callers check before they divide by a side.
    const QSize size = currentIndex.data(MediaItemsModel::OrientedSizeRole).toSize();
    if (size.isValid() && !size.isEmpty())
        return QSizeF(size);
    return picture.isNull() ? QSizeF() : QSizeF(picture.size());
}

bool CropAndRotateControl::currentItemUsable() const
{
    const MediaItemPtr item = currentIndex.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    if (!item || item->id().isNull())
        return false;
    // An item that is not an ImageMediaItem passes here; an image must be renderable as well. When
    // this gives false, paint draws neither frame nor shade.
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    return !image || image->isRenderable();
}

void CropAndRotateControl::repaint()
{
    QGraphicsItem::update();
}

void CropAndRotateControl::SetValueWithKey(int key, QVariant value)
{
    if (cropping)
        return; // in crop mode the control is the value's only source
    if (key == EditKey::AspectRatio) {
        // An empty ratio is the stored form of "Original"; keepPending makes the same translation
        // the other way.
        const QString name = value.toString().isEmpty() ? QStringLiteral("Original") : value.toString();
        int i = ratioBox->findData(name);
        // An image may carry a custom ratio that this list does not hold. It is added, so that the
        // list can show the image's true value.
        if (i < 0 && name.startsWith(QLatin1Char(' '))) {
            addCustomRatio(name);
            i = ratioBox->findData(name);
        }
        // The list's signals are left on here, so a changed index goes through onRatioChosen and
        // updates ratioName with it.
        if (i >= 0)
            ratioBox->setCurrentIndex(i);
    } else if (key == EditKey::CropAndRotation) {
        CropRotateValue v(value.toString(), true);
        // A text without a crop shows as the identity; otherwise the frame of the image before
        // would stay on screen.
        if (!v.isSet)
            v = CropRotateValue(), v.isSet = true;
        current = v;
        rotationSlider->SetValueWithKey(0, current.angle);
        repaint();
    }
}

void CropAndRotateControl::ResetToDefaults()
{
    onReset();
}

// Returns true when crop mode is on afterwards; a refusal changes nothing. The order of the steps
// counts: currentIndex is set before beginPreviewCropMode asks for its id, and the originals are
// gathered before loadCurrent looks them up.
bool CropAndRotateControl::onStart()
{
    if (cropping)
        return true;
    // The checked cast guards the static_cast to MainScene further down, where the zoom signal is
    // connected.
    if (!qobject_cast<MainScene*>(QGraphicsItem::scene())) {
        qWarning("Crop mode only starts inside the editing window's preview scene");
        return false;
    }
    if (!model || !model->selectionModel() || !model->selectionModel()->currentIndex().isValid()) {
        qWarning("Crop mode needs a current image");
        return false;
    }
    cropping = true;
    Analytics::track(QStringLiteral("Toolbar"), QStringLiteral("Crop Started"));
    // The filter sits on the application, so Return, Enter and Escape are seen whichever widget
    // has the focus. onApply and onCancel take it off again.
    qApp->installEventFilter(this);
    // The frame is placed again whenever the preview's area changes (the
    // window or its docks resized).
    connect(QGraphicsItem::scene(), &QGraphicsScene::sceneRectChanged, this, &CropAndRotateControl::placePreview,
            Qt::UniqueConnection);
    // ... and when the preview zooms.
    connect(static_cast<MainScene*>(QGraphicsItem::scene()), &MainScene::scaleChanged, this,
            &CropAndRotateControl::placePreview, Qt::UniqueConnection);
    currentIndex = model->selectionModel()->currentIndex();
    // Before the images are shown whole: their new renders are not dropped.
    beginPreviewCropMode();
    gatherOriginalParameters();
    loadCurrent();
    rotationSlider->setEnabled(true);
    ratioBox->setEnabled(true);
    swapButton->setEnabled(true);
    levelButton->setEnabled(true);
    QGraphicsItem::setVisible(true);
    QGraphicsItem::setFocus();
    return true;
}

void CropAndRotateControl::gatherOriginalParameters()
{
    if (!cropping || !model || !model->selectionModel())
        return;
    QModelIndexList selected = model->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        const QUuid id = idOf(index);
        // An original is recorded once. A second call in the same crop mode must not replace it,
        // as finishItems decides by it whether there is anything to write.
        if (id.isNull() || originalCrop.contains(id))
            continue;
        originalCrop.insert(id, storedText(index, EditKey::CropAndRotation));
        originalAspect.insert(id, storedText(index, EditKey::AspectRatio));
        // Sent once for each image that joins; finishItems sends mode 0 for the same id when the
        // image leaves.
        emit displayModeRequested(id, kCropModeDisplay);
    }
}

void CropAndRotateControl::loadCurrent()
{
    const QUuid id = idOf(currentIndex);
    // An edit already pending wins over the stored value, so an image loaded a second time in the
    // same crop mode shows the frame as the user left it.
    const QString text = pendingCrop.contains(id) ? pendingCrop.value(id) : originalCrop.value(id);
    current = CropRotateValue(normalized(text), true);
    QString name = pendingAspect.contains(id) ? pendingAspect.value(id) : originalAspect.value(id);
    // An uncropped image starts with the ratio the user last preferred.
    if (!current.isModified() &&
        (name.isEmpty() || name == QLatin1String("Free") || name == QLatin1String("Original")))
        name = preferredRatio.isEmpty() ? QStringLiteral("Original") : preferredRatio;
    int i = ratioBox->findData(name.isEmpty() ? QStringLiteral("Original") : name);
    // The same rescue as in SetValueWithKey: a custom ratio the list does not know is added before
    // it is looked up again.
    if (i < 0 && name.startsWith(QLatin1Char(' '))) {
        addCustomRatio(name);
        i = ratioBox->findData(name);
    }
    {
        // With its signals on, the list would call onRatioChosen, which refits the box to the
        // ratio. Loading has to show the stored box as it is.
        const QSignalBlocker block(ratioBox);
        // An unknown name gives -1 and falls to index 0, which populateRatioList fills with
        // "Free".
        ratioBox->setCurrentIndex(std::max(0, i));
    }
    // Read back from the list rather than taken from name, so that a name which fell back to
    // "Free" is also treated as free from here on.
    ratioName = ratioBox->currentData().toString();
    // The frame's own size goes into the lookup beside the image's, and the result becomes the
    // ratio that later drags hold. A value of 0 or less means no fixed ratio.
    const CropFrame f = CropBoxGeometry::frameOf(current, imageSize());
    aspectRatio = float(CropRatio::ratioFor(ratioName, QSizeF(f.width, f.height), imageSize()));
    rotationSlider->SetValueWithKey(0, current.angle);
    sliderRotating = false;
    placePreview();
}

void CropAndRotateControl::keepPending()
{
    // Files the shown image's edit under its id. An image without a recorded original is not in
    // crop mode, or was finished already; keeping an edit for it would leave an entry behind that
    // belongs to no crop.
    const QUuid id = idOf(currentIndex);
    if (id.isNull() || !originalCrop.contains(id))
        return;
    pendingCrop.insert(id, current.toString(true));
    // "Original" is kept as an empty text, the form an image without a stored ratio has.
    // finishItems then sees no difference between the two.
    pendingAspect.insert(id, ratioName == QLatin1String("Original") ? QString() : ratioName);
}

// Takes images out of crop mode: writes what changed if asked to, forgets their entries and gives
// them their display back. An id the model no longer knows is not written but is still forgotten.
void CropAndRotateControl::finishItems(const QList<QUuid>& ids, bool write)
{
    if (!model)
        return;
    MediaList changed;
    // The images are changed under one suppression, so that they share the single step announced
    // at the end. The former state is put back afterwards rather than a plain false, as a caller
    // may have set it.
    const bool suppressed = model->undoableChangeSuppressed();
    model->setUndoableChangeSuppressed(true);
    for (const QUuid& id : ids) {
        const QModelIndex index = model->indexForUuid(id);
        if (write && index.isValid() && pendingCrop.contains(id)) {
            // The chosen ratio is kept even when the box did not change.
            const bool crop = normalized(pendingCrop.value(id)) != normalized(originalCrop.value(id));
            // Ratios are compared as plain texts. This works because both maps hold the empty text
            // for "Original".
            const bool ratio = pendingAspect.value(id) != originalAspect.value(id);
            // With routed writes the change goes out as signals for their receiver to carry out;
            // otherwise the model is written here. One edit takes one of the two ways.
            if (routedWrites) {
                if (ratio)
                    emit cropAndRotateAspectChanged(id, pendingAspect.value(id));
                // A reset crop is no crop at all, not an empty text.
                if (crop && normalized(pendingCrop.value(id)) == normalized(QString()))
                    emit cropAndRotateSetToDefault(id);
                else if (crop)
                    emit cropAndRotateChanged(id, pendingCrop.value(id), 0);
            } else {
                // Crop and ratio have roles of their own, so a change of the ratio alone leaves
                // the stored box untouched.
                if (crop)
                    model->setData(index, pendingCrop.value(id), MediaItemsModel::CropRotationRole);
                if (ratio)
                    model->setData(index, pendingAspect.value(id), MediaItemsModel::CropAspectRole);
            }
            if (crop || ratio)
                changed.append(index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
        }
        // Removed whether or not anything was written. If the image is gathered again later, its
        // value is then read afresh from the model instead of being compared with an outdated
        // original.
        originalCrop.remove(id);
        originalAspect.remove(id);
        pendingCrop.remove(id);
        pendingAspect.remove(id);
        emit displayModeRequested(id, 0);
    }
    model->setUndoableChangeSuppressed(suppressed);
    // Opening and closing the tool without an edit leaves no undo step and counts as no applied
    // crop.
    if (!changed.isEmpty()) {
        Analytics::track(QStringLiteral("Toolbar"), QStringLiteral("Crop Applied"));
        const QString text = QStringLiteral("%1;;%2").arg(tr("Crop and Rotate"), tr("Changed"));
        // Routed, the window records the step when asked, once.
        if (routedWrites)
            emit transformChanged();
        else
            model->setItemsRenderParams(changed, text, false);
        emit AddUndoStep(text);
    }
}

QPixmap CropAndRotateControl::framedPicture(double ratio) const
{
    const QSizeF image = imageSize();
    const QRectF frame = frameRect();
    // ratio is the number of device pixels per view pixel: a frame of 400 x 300 at a ratio of 2
    // gives 800 x 600 pixels.
    const QSize pixels(qRound(frame.width() * ratio), qRound(frame.height() * ratio));
    if (picture.isNull() || image.isEmpty() || pixels.isEmpty())
        return QPixmap();
    QImage framed(pixels, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    {
        // The picture as paint() turns it under the frame, without the lines.
        const CropFrame f = CropBoxGeometry::frameOf(current, image);
        QPainter painter(&framed);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The steps act on the picture from the last to the first: the crop's centre goes to the
        // origin, the picture turns and is scaled, its centre goes to the preview's centre, the
        // frame's corner goes to (0, 0), and the result is enlarged to device pixels.
        painter.scale(ratio, ratio);
        painter.translate(-frame.topLeft());
        painter.translate(previewCentre);
        painter.scale(scale, scale);
        painter.rotate(current.angle);
        painter.translate(-f.centre);
        painter.drawImage(QRectF(QPointF(0, 0), image), picture);
    }
    QPixmap result = QPixmap::fromImage(framed);
    // With the ratio set, 800 x 600 pixels at a ratio of 2 measure 400 x 300 again when drawn, the
    // size of the frame.
    result.setDevicePixelRatio(ratio);
    return result;
}

void CropAndRotateControl::beginPreviewCropMode()
{
    auto* scene = qobject_cast<MainScene*>(QGraphicsItem::scene());
    PreviewItem* shown = scene ? scene->previewItem() : nullptr;
    // Stored even when null, so that the placing code and endPreviewCropMode know there is no
    // preview to deal with.
    croppedPreview = shown;
    if (!shown)
        return;
    // On entry the originals have not been gathered yet, so the text comes from the model. When
    // restart calls this for an image already in crop mode, the pending text is preferred and the
    // recorded original comes next.
    const QUuid id = idOf(currentIndex);
    const QString text = pendingCrop.contains(id) ? pendingCrop.value(id)
        : originalCrop.contains(id)               ? originalCrop.value(id)
                                                  : storedText(currentIndex, EditKey::CropAndRotation);
    // A cropped image's last render stands in the frame until the whole
    // image's render arrives; placeBackdrop sizes it.
    const bool cropped = CropRotateValue(normalized(text), true).isModified();
    // The width passed on is at least 1, even when the fitted pixmap has none.
    shown->beginCropRotate(cropped, float(std::max(1, shown->backgroundFittedPixmap().width())));
}

void CropAndRotateControl::endPreviewCropMode(bool cancelled)
{
    // The member is cleared before the preview is touched, so that previewHoldsBackdrop gives
    // false from here on and a second call finds nothing to end.
    PreviewItem* shown = croppedPreview.data();
    croppedPreview = nullptr;
    if (!shown)
        return;
    if (cancelled)
        shown->restoreSavedPixmap();
    shown->endCropRotate();
}

bool CropAndRotateControl::previewHoldsBackdrop() const
{
    return croppedPreview && croppedPreview->cropBackdrop();
}

void CropAndRotateControl::placeBackdrop()
{
    if (!previewHoldsBackdrop())
        return;
    QGraphicsPixmapItem* backdrop = croppedPreview->cropBackdrop();
    // The bounding rectangle is in the backdrop's own coordinates, which its scale does not
    // change. Repeated calls therefore give the same result: a width of 300 under a frame of 600
    // gives a scale of 2 each time. A width of 0 would divide by zero.
    const double width = backdrop->boundingRect().width();
    if (width > 0)
        backdrop->setScale(frameRect().width() / width);
    croppedPreview->positionCropBackdrop();
}

// Works between keepPending and finishItems: it compares the pending crop with the original, and
// finishItems removes both.
void CropAndRotateControl::grabFramedPreview()
{
    auto* scene = qobject_cast<MainScene*>(QGraphicsItem::scene());
    PreviewItem* shown = scene ? scene->previewItem() : nullptr;
    const QUuid id = idOf(currentIndex);
    // The preview may be showing another image by now, and the framed picture must not be put in
    // its place. An image that ends up uncropped needs no framed picture either.
    if (!shown || !shown->mediaItem() || shown->mediaItem()->id() != id || !current.isModified())
        return;
    // An unchanged crop is not written, so the picture stays as the preview has it.
    if (normalized(pendingCrop.value(id)) == normalized(originalCrop.value(id)))
        return;
    // Until the cropped render arrives the preview shows what was framed,
    // not the whole image in the cropped image's place.
    const QPixmap framed = framedPicture(shown->devicePixelRatio());
    if (!framed.isNull())
        shown->setCropPreviewPixmap(framed);
}

void CropAndRotateControl::onApply()
{
    if (!cropping)
        return;
    // The order matters: the shown edit goes into the maps first, the preview leaves crop mode
    // before it is given the framed picture, and finishItems comes after grabFramedPreview,
    // because it empties the maps that method reads.
    keepPending();
    // Lowered before the writes, so that values which come back through SetValueWithKey are taken
    // in again, and a further apply returns at once.
    cropping = false;
    qApp->removeEventFilter(this);
    endPreviewCropMode(false);
    grabFramedPreview();
    // keys() returns a list of its own, so finishItems can remove entries from the map while it
    // walks through the ids.
    finishItems(originalCrop.keys(), true);
    rotationSlider->setEnabled(false);
    ratioBox->setEnabled(false);
    swapButton->setEnabled(false);
    // onLevel is a toggle; called without this check it would switch the straighten tool on while
    // crop mode closes.
    if (levelMode)
        onLevel();
    levelButton->setEnabled(false);
    QGraphicsItem::setVisible(false);
}

void CropAndRotateControl::onCancel()
{
    if (!cropping)
        return;
    // With the flag down first, the panel's closing at the end cannot apply anything:
    // collapseParentPanel and onApply, if they are reached from it, find crop mode over.
    cropping = false;
    qApp->removeEventFilter(this);
    // Nothing was written: the images only go back to their own display,
    // the preview at once to the picture it showed before.
    endPreviewCropMode(true);
    finishItems(originalCrop.keys(), false);
    rotationSlider->setEnabled(false);
    ratioBox->setEnabled(false);
    swapButton->setEnabled(false);
    if (levelMode)
        onLevel();
    levelButton->setEnabled(false);
    QGraphicsItem::setVisible(false);
    // The panel closes with the cancel; crop mode is already off then.
    if (collapseAction && collapseAction->isChecked())
        collapseAction->trigger();
}

void CropAndRotateControl::setCollapseAction(QAction* action)
{
    // A null action is ignored, so an action set earlier stays in use.
    if (action)
        collapseAction = action;
}

void CropAndRotateControl::collapseParentPanel()
{
    // Only a checked action is triggered, as a trigger toggles it and would open a closed panel.
    // Without a checked action there is no panel to close, and the crop is applied directly.
    if (collapseAction && collapseAction->isChecked())
        collapseAction->trigger();
    else
        onApply();
}

void CropAndRotateControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (!cropping) {
        // Ignored events go on to the items below, so the preview keeps its own double-click
        // outside crop mode.
        event->ignore();
        return;
    }
    // A plain left double-click applies; any other leaves its release alone.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && !levelMode)
        collapseParentPanel();
    else
        ignoreNextRelease = true;
    event->accept();
}

void CropAndRotateControl::onLevel()
{
    // A line half drawn is dropped whichever way the tool switches, so the next use begins with a
    // fresh press.
    levelLineStarted = false;
    if (levelMode) {
        levelMode = false;
        // The checkable button has already toggled itself when it was clicked. Setting it here
        // keeps it right when the tool is left from code, such as after a finished line or when
        // crop mode ends.
        levelButton->setChecked(false);
        QGraphicsItem::unsetCursor();
    } else {
        levelMode = true;
        levelButton->setChecked(true);
        QGraphicsItem::setCursor(Qt::CrossCursor);
    }
    repaint();
}

void CropAndRotateControl::onReset()
{
    // The button works outside crop mode too, where the reset is written straight away. In crop
    // mode it changes only the pending edits, so cancelling still brings the stored crops back.
    if (!cropping) {
        resetSelectedCrops();
        return;
    }
    current = CropRotateValue();
    current.isSet = true;
    sliderRotating = false;
    rotationSlider->SetValueWithKey(0, 0.0);
    // Every selected image starts again from the defaults (an empty text is
    // the registry's default of both values); the current one shows it.
    for (const QUuid& id : originalCrop.keys()) {
        pendingCrop.insert(id, QString());
        pendingAspect.insert(id, QString());
    }
    setRatioName(QStringLiteral("Original"));
    // Files the shown image's entry again in place of the empty texts from the loop, now that
    // setRatioName has refitted current.
    keepPending();
    placePreview();
}

void CropAndRotateControl::resetSelectedCrops()
{
    // Outside crop mode the selected images' crops go back to the default,
    // as one undo step.
    if (!model || !model->selectionModel())
        return;
    MediaList changed;
    const bool suppressed = model->undoableChangeSuppressed();
    model->setUndoableChangeSuppressed(true);
    for (const QModelIndex& index : model->selectionModel()->selectedIndexes()) {
        const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        // An image at the default already is passed over, so that a reset which changes nothing
        // makes no undo step.
        if (!item || normalized(storedText(index, EditKey::CropAndRotation)) == normalized(QString()))
            continue;
        if (routedWrites)
            emit cropAndRotateSetToDefault(item->id());
        else
            model->setData(index, QString(), MediaItemsModel::CropRotationRole);
        // Collected in both cases, as the list decides whether there is a step to record.
        changed.append(item);
    }
    model->setUndoableChangeSuppressed(suppressed);
    if (changed.isEmpty())
        return;
    const QString text = QStringLiteral("%1;;%2").arg(tr("Crop and Rotate"), tr("Reset"));
    if (routedWrites)
        emit transformChanged();
    else
        model->setItemsRenderParams(changed, text, false);
    emit AddUndoStep(text);
}

void CropAndRotateControl::resetForTotalReset()
{
    resetForSelection();
}

void CropAndRotateControl::resetForSelection()
{
    if (!cropping)
        return;
    // Starts with the images in crop mode and adds selected ones that were not gathered yet,
    // without taking an id twice.
    QList<QUuid> ids = originalCrop.keys();
    if (model && model->selectionModel())
        for (const QModelIndex& index : model->selectionModel()->selectedIndexes()) {
            const QUuid id = idOf(index);
            if (!id.isNull() && !ids.contains(id))
                ids.append(id);
        }
    // An empty text is the registry's default of both values.
    originalAspect.clear();
    pendingCrop.clear();
    pendingAspect.clear();
    // Original and pending become the same, so closing the panel later writes nothing for an image
    // unless it is edited again. onReset empties only the pending side, which makes its reset an
    // edit still to be applied.
    for (const QUuid& id : ids) {
        originalCrop.insert(id, QString());
        originalAspect.insert(id, QString());
        pendingCrop.insert(id, QString());
        pendingAspect.insert(id, QString());
    }
    current = CropRotateValue();
    current.isSet = true;
    rotationSlider->SetValueWithKey(0, 0.0);
    sliderRotating = false;
    // Follows the reset of current, because setting the ratio refits the box held there.
    setRatioName(QStringLiteral("Original"));
    placePreview();
}

void CropAndRotateControl::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!cropping)
        return;
    QList<QUuid> leaving;
    for (const QModelIndex& index : deselected.indexes()) {
        const QUuid id = idOf(index);
        // Images that were never gathered have nothing to give back and are left out.
        if (originalCrop.contains(id))
            leaving.append(id);
    }
    // An image leaving the selection goes back to its own crop at once: what
    // was framed for it is kept only for images still in crop mode.
    finishItems(leaving, false);
    // Images that stay selected are recorded already, so gathering is needed only when some have
    // joined.
    if (!selected.isEmpty())
        gatherOriginalParameters();
}

void CropAndRotateControl::onCurrentChanged(const QModelIndex& now, const QModelIndex&)
{
    // The preview may have gone on to this image already (restart).
    if (!cropping || (now.isValid() && now == currentIndex))
        return;
    // Has to come before currentIndex moves on: current still belongs to the image being left, and
    // it is filed under the id of currentIndex.
    keepPending();
    if (!now.isValid()) {
        // With no current image left there is nothing to frame, so crop mode ends and the edits
        // are applied.
        onApply();
        return;
    }
    // Applying empties the maps, so the new selection has to be gathered after it. The other way
    // round, the new image's original would be removed again before loadCurrent could read it.
    applyLeftImages();
    currentIndex = now;
    gatherOriginalParameters();
    loadCurrent();
}

void CropAndRotateControl::applyLeftImages()
{
    // Leaving an image applies what was framed so far, as closing the panel
    // would; crop mode then goes on with the next image alone. An Escape
    // later gives back only what was framed after this point.
    finishItems(originalCrop.keys(), true);
}

void CropAndRotateControl::onRotationChanged(double value, bool fromSlider)
{
    if (!cropping)
        return;
    // The first step of a slide records the frame it starts from. The later steps are given this
    // same frame instead of the one the step before left, until the slide ends.
    if (fromSlider && !sliderRotating) {
        sliderFrame = CropBoxGeometry::dragFrameOf(current, imageSize());
        sliderRotating = true;
    }
    CropBoxGeometry::turn(current, value, sliderRotating, &sliderFrame, imageSize());
    // A value that came from elsewhere, such as the straighten tool, is shown on the slider as the
    // angle that current holds after the turn. The slider's own values need no echo.
    if (!fromSlider)
        rotationSlider->SetValueWithKey(0, current.angle);
    repaint();
}

void CropAndRotateControl::setRatioName(const QString& name)
{
    // An empty name counts as "Free", which is also what happens when there is no earlier ratio to
    // go back to after a cancelled dialog.
    ratioName = name.isEmpty() ? QStringLiteral("Free") : name;
    const int i = ratioBox->findData(ratioName);
    if (i >= 0 && i != ratioBox->currentIndex()) {
        // Unblocked, the index change would come back here through onRatioChosen and do the work a
        // second time.
        const QSignalBlocker block(ratioBox);
        ratioBox->setCurrentIndex(i);
    }
    applyRatio();
    repaint();
}

// ratio receives the number behind the name and may be null: rememberRatioForSelection refits
// other images and must not disturb the ratio of the shown one.
CropRotateValue CropAndRotateControl::fittedToRatio(const CropRotateValue& value, const QString& name,
                                                   const QSizeF& image, float* ratio)
{
    // Without an image size the box cannot be measured, so both the value and the ratio stay as
    // they were.
    if (image.isEmpty())
        return value;
    const CropFrame f = CropBoxGeometry::frameOf(value, image);
    const double r = CropRatio::ratioFor(name, QSizeF(f.width, f.height), image);
    // A name that does not read leaves the ratio as it was; "Free" frees it.
    if (ratio && (r > 0 || name == QLatin1String("Free")))
        *ratio = float(r);
    if (r <= 0 || f.width <= 0 || f.height <= 0)
        return value;
    // The largest box of the ratio inside the present one, about its centre.
    double w = f.width, h = f.height;
    // One side stays and the other shrinks, so the box does not grow past the present one. A box
    // of 800 x 600 at a ratio of 1 is too wide and becomes 600 x 600; at a ratio of 2 it is too
    // tall and becomes 800 x 400.
    if (w / h > r)
        w = h * r;
    else
        h = w / r;
    CropRotateValue fitted =
        CropRotateValue::fromBox(f.centre.x(), f.centre.y(), w, h, value.angle, image.width(), image.height());
    // Comes after the box is made, as it corrects the finished value against the image's sides.
    CropBoxGeometry::fitInsideImage(fitted, image);
    return fitted;
}

void CropAndRotateControl::applyRatio()
{
    const QSizeF image = imageSize();
    if (image.isEmpty())
        return;
    current = fittedToRatio(current, ratioName, image, &aspectRatio);
}

void CropAndRotateControl::onRatioChosen(const QString& name)
{
    if (name != QLatin1String("Custom...")) {
        setRatioName(name);
        // Remembered as the choice to return to when the dialog for a custom ratio is given up.
        // The trial lookup with sizes of 1 x 1 keeps out names that do not give a ratio above 0.
        if (!name.isEmpty() && name != QLatin1String("Original") && name != QLatin1String("Free") &&
            CropRatio::ratioFor(name, QSizeF(1, 1), QSizeF(1, 1)) > 0)
            lastRatioName = name;
        rememberRatioForSelection();
        return;
    }
    double w = 0, h = 0;
    if (askCustomRatio(w, h) && w > 0 && h > 0) {
        // Sides of 3 and 2 give " 3x2". The leading space is part of the name and marks it as
        // custom for the list, the menu and the settings.
        const QString made = QStringLiteral(" %1x%2").arg(w, 0, 'g', -1).arg(h, 0, 'g', -1);
        addCustomRatio(made);
        // Runs this method once more with the finished name, which takes the first branch: the
        // entry just added is selected, applied and carried to the selection.
        onRatioChosen(made);
        return;
    }
    // Given up: the choice before.
    setRatioName(lastRatioName);
}

bool CropAndRotateControl::askCustomRatio(double& w, double& h)
{
    // Built on the stack and run modally, so the fields and buttons are destroyed with it on
    // return. The texts must be read before that.
    QDialog dialog(this, Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    dialog.setObjectName(QStringLiteral("aspectRatioDialog"));
    dialog.setWindowTitle(tr("Aspect Ratio"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    auto* sides = new QHBoxLayout;
    sides->setSpacing(8);
    // The validator restricts typing, but OK also accepts a field left empty or unfinished, so the
    // caller still has to check both sides. It reads numbers in the default locale, as the
    // conversion at the end does, so the decimal sign is the same in both places.
    auto* validator = new QDoubleValidator(1, 10000, 10, &dialog);
    validator->setNotation(QDoubleValidator::StandardNotation);
    auto* width = new QLineEdit(&dialog);
    width->setObjectName(QStringLiteral("ratioWidth"));
    auto* height = new QLineEdit(&dialog);
    height->setObjectName(QStringLiteral("ratioHeight"));
    for (QLineEdit* edit : {width, height}) {
        edit->setFixedWidth(80);
        edit->setValidator(validator);
    }
    sides->addWidget(new QLabel(tr("Width:"), &dialog));
    sides->addWidget(width);
    sides->addStretch();
    sides->addWidget(new QLabel(tr("Height:"), &dialog));
    sides->addWidget(height);
    layout->addLayout(sides);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* cancel = new LvPushButton(tr("Cancel"), &dialog);
    auto* ok = new LvPushButton(tr("OK"), &dialog);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Keyboards with a Close key answer with it; Escape is the dialog's own.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Close), &dialog);
    connect(close, &QShortcut::activated, &dialog, &QDialog::accept);
    dialog.setFixedSize(dialog.minimumSizeHint());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // On a refusal w and h keep the values the caller gave them.
    if (!accepted)
        return false;
    // An empty side reads as 0, which the caller refuses.
    w = QLocale().toDouble(width->text());
    h = QLocale().toDouble(height->text());
    return true;
}

QStringList CropAndRotateControl::customRatios()
{
    SharedSettings settings;
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    // Names from the settings file count only when they read.
    return CropRatio::addCustom(settings.value(QStringLiteral("custom ratios")).toStringList(), QString());
}

void CropAndRotateControl::addCustomRatio(const QString& name)
{
    const QStringList stored = customRatios();
    // A name stored already is also in the list, so there is nothing to write or refill.
    if (stored.contains(name))
        return;
    const QStringList kept = CropRatio::addCustom(stored, name);
    {
        // The inner scope ends the use of the settings before populateRatioList reads the list
        // back through customRatios; the new name would be missing from the list if it had not
        // been stored by then.
        SharedSettings settings;
        settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
        settings.setValue(QStringLiteral("custom ratios"), kept);
        settings.sync();
    }
    // Clearing and filling the list changes its current index. With signals on, each change would
    // run onRatioChosen and refit the crop.
    const QSignalBlocker block(ratioBox);
    // The entry is remembered by its name and not by its row, as the rows may have moved after the
    // refill.
    const QString shown = ratioBox->currentData().toString();
    populateRatioList();
    ratioBox->setCurrentIndex(std::max(0, ratioBox->findData(shown)));
}

void CropAndRotateControl::deleteRatio()
{
    const QString name = ratioBox->currentData().toString();
    QStringList stored = customRatios();
    // Built-in ratios cannot be deleted, nor can a name that is no longer in the settings.
    if (!name.startsWith(QLatin1Char(' ')) || !stored.contains(name))
        return;
    stored.removeAll(name);
    {
        SharedSettings settings;
        settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
        settings.setValue(QStringLiteral("custom ratios"), stored);
        settings.sync();
    }
    {
        // As in addCustomRatio, the refill must not pass for a choice by the user. The ratio that
        // follows is set explicitly below.
        const QSignalBlocker block(ratioBox);
        populateRatioList();
    }
    // The other selected images leave the deleted ratio too.
    setRatioName(QStringLiteral("Free"));
    rememberRatioForSelection();
}

void CropAndRotateControl::populateRatioList()
{
    ratioBox->clear();
    // "Free" has to stay the first entry, because loadCurrent and addCustomRatio fall back to
    // index 0 when a name is not found.
    ratioBox->addItem(tr("Free"), QStringLiteral("Free"));
    ratioBox->addItem(tr("Original"), QStringLiteral("Original"));
    // The first text is shown, and the second is the name that is stored and looked up: "4x5 /
    // 8x10" is kept as "8x10".
    const std::pair<const char*, const char*> printed[] = {
        {"1x1", "1x1"}, {"4x5 / 8x10", "8x10"}, {"8.5x11", "8.5x11"}, {"5x7", "5x7"}, {"2x3 / 4x6", "2x3"}};
    const std::pair<const char*, const char*> screens[] = {
        {"4x3 / 1024x768", "4x3"}, {"16x9 / 1920x1080", "16x9"}, {"16x10 / 1280x800", "16x10"}};
    ratioBox->insertSeparator(ratioBox->count());
    for (const auto& r : printed)
        ratioBox->addItem(QLatin1String(r.first), QLatin1String(r.second));
    ratioBox->insertSeparator(ratioBox->count());
    for (const auto& r : screens)
        ratioBox->addItem(QLatin1String(r.first), QLatin1String(r.second));
    ratioBox->insertSeparator(ratioBox->count());
    ratioBox->addItem(tr("Custom..."), QStringLiteral("Custom..."));
    // The custom names come after "Custom..." and use the same text for display and data, leading
    // space included.
    for (const QString& name : customRatios())
        ratioBox->addItem(name, name);
}

void CropAndRotateControl::rememberRatioForSelection()
{
    if (!cropping || !model || !model->selectionModel())
        return;
    // The shown image is filed first, with its box already refitted by setRatioName; the loop then
    // deals with the others.
    keepPending();
    const QUuid shown = idOf(currentIndex);
    // The same empty form for "Original" as in keepPending, so that the comparison in finishItems
    // works for these images too.
    const QString stored = ratioName == QLatin1String("Original") ? QString() : ratioName;
    for (const QModelIndex& index : model->selectionModel()->selectedIndexes()) {
        const QUuid id = idOf(index);
        if (id.isNull() || id == shown || !originalCrop.contains(id))
            continue;
        pendingAspect.insert(id, stored);
        const QSize pixels = index.data(MediaItemsModel::OrientedSizeRole).toSize();
        // A free ratio asks for no particular shape, so the box stays as it is. An image of
        // unknown size has no box in pixels to fit. In both cases the name alone has been kept.
        if (ratioName == QLatin1String("Free") || !pixels.isValid() || pixels.isEmpty())
            continue;
        // Each image's own box, refitted to the ratio ("Original": its own).
        const QString text = pendingCrop.contains(id) ? pendingCrop.value(id) : originalCrop.value(id);
        // Read from the pending crop if there is one, so earlier edits in this crop mode are
        // refitted and not thrown away.
        const CropRotateValue fitted =
            fittedToRatio(CropRotateValue(normalized(text), true), ratioName, QSizeF(pixels), nullptr);
        pendingCrop.insert(id, CropRotateValue::sanitized(fitted.toString()));
    }
}

void CropAndRotateControl::swapOrientation()
{
    // The window's shortcut reaches here outside crop mode too, as the
    // disabled switch does not.
    if (!cropping)
        return;
    const QSizeF image = imageSize();
    if (image.isEmpty())
        return;
    const CropFrame f = CropBoxGeometry::frameOf(current, image);
    // Width and height change places about the same centre: a frame of 600 x 400 becomes 400 x
    // 600.
    current = CropRotateValue::fromBox(f.centre.x(), f.centre.y(), f.height, f.width, current.angle, image.width(),
                                       image.height());
    // A frame across the whole of a 600 x 400 image would stand 600 high after the swap, more than
    // the image has, so it must be fitted again.
    CropBoxGeometry::fitInsideImage(current, image);
    // The fixed ratio turns with the frame, 1.5 to about 0.667, or the next drag would pull the
    // frame back to the old orientation. A free ratio of 0 stays 0.
    if (aspectRatio > 0)
        aspectRatio = 1 / aspectRatio;
    repaint();
}

void CropAndRotateControl::previewZoomChanged()
{
    if (cropping)
        placePreview();
}

void CropAndRotateControl::placePreview()
{
    auto* main = qobject_cast<MainScene*>(QGraphicsItem::scene());
    if (!main)
        return; // crop mode only runs in the preview scene
    // The crop's centre sits on the preview's centre, where the scene centres
    // the preview's backdrop too.
    const QRect area = main->PreviewRect();
    // QRect::right() is left + width - 1 and the division is one of whole numbers, so the centre
    // lies on a whole pixel: an area 800 wide from 0 gives 399.
    previewCentre = QPointF((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2);
    // The whole image at the preview's own scale: fitted as the preview fits
    // it, so a small image is not blown up past one image pixel to a device
    // pixel; a zoom of the preview zooms the framed picture with it, about
    // the crop's centre.
    const QSizeF image = imageSize();
    if (!image.isEmpty()) {
        double fit = 0;
        QPointF at;
        // Gives the scale at which the whole image fits; the position it also returns is not
        // needed, as the crop's centre decides the place. A fit of 0.25 at a zoom of 2 gives 0.5
        // view pixels per image pixel.
        main->calculateFitCurrentPreviewOnScreen(fit, at, image.toSize());
        scale = fit * main->zoomOverFit();
    }
    // Also catches NaN. The scale must stay above 0, because mouseMoveEvent divides pointer
    // distances by it.
    if (!(scale > 0))
        scale = 1;
    QGraphicsItem::prepareGeometryChange();
    // Uses frameRect, so it has to follow the new centre and scale.
    placeBackdrop();
    repaint();
}

QRectF CropAndRotateControl::frameRect() const
{
    // The crop's size in image pixels times the scale, always about the preview's centre: 800 x
    // 600 at a scale of 0.5 is a frame of 400 x 300. Where the crop lies on the image does not
    // enter here, as it is the image that moves beneath the frame.
    const CropFrame f = CropBoxGeometry::frameOf(current, imageSize());
    const QSizeF size(f.width * scale, f.height * scale);
    return QRectF(previewCentre - QPointF(size.width() / 2, size.height() / 2), size);
}

QRectF CropAndRotateControl::boundingRect() const
{
    // Covers the whole scene, because a press outside the frame belongs to the control as well: it
    // turns the image.
    return QGraphicsItem::scene() ? QGraphicsItem::scene()->sceneRect() : QRectF(0, 0, 800, 600);
}

void CropAndRotateControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!cropping || !currentItemUsable())
        return;
    const QSizeF image = imageSize();
    const CropFrame f = CropBoxGeometry::frameOf(current, image);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QGraphicsScene* shown = QGraphicsItem::scene();
    const QList<QGraphicsView*> views = shown->views();
    // The scene's own brush is preferred, then that of the first view, and black when there is no
    // view.
    const QBrush background = shown->backgroundBrush().style() != Qt::NoBrush ? shown->backgroundBrush()
        : views.isEmpty()                                                     ? QBrush(Qt::black)
                                                                              : views.first()->backgroundBrush();
    const bool backdrop = previewHoldsBackdrop();
    if (backdrop) {
        // The preview's cropped picture shows in the frame until the whole
        // image arrives; round it only the background, and no shade.
        QPainterPath outside;
        outside.addRect(boundingRect());
        QPainterPath inside;
        inside.addRect(frameRect());
        painter->fillPath(outside.subtracted(inside), background);
    } else if (!picture.isNull() && !image.isEmpty()) {
        // The preview image below is placed as the edit shows it: the
        // turned picture alone shows, on the preview's background.
        painter->fillRect(boundingRect(), background);
        // The image turns under the upright frame, the crop's centre on the
        // preview's centre.
        painter->save();
        // The steps must stay the same as in framedPicture. If they differed, the picture left on
        // the preview after applying would jump against the one framed here.
        painter->translate(previewCentre);
        painter->scale(scale, scale);
        painter->rotate(current.angle);
        painter->translate(-f.centre);
        painter->drawImage(QRectF(QPointF(0, 0), image), picture);
        painter->restore();
    }
    const QRectF frame = frameRect();
    // The turned image is shaded outside the frame; the preview's
    // background round it stays as it is.
    QTransform placed;
    // The same placing once more, as a transform for the image's outline: mapped as a polygon, it
    // gives the turned rectangle that is to be shaded.
    placed.translate(previewCentre.x(), previewCentre.y());
    placed.scale(scale, scale);
    placed.rotate(current.angle);
    placed.translate(-f.centre.x(), -f.centre.y());
    QPainterPath shade;
    shade.addPolygon(placed.map(QPolygonF(QRectF(QPointF(0, 0), image))));
    shade.closeSubpath();
    // Subtracting the frame leaves the picture inside it at full brightness.
    QPainterPath inside;
    inside.addRect(frame);
    if (!backdrop)
        painter->fillPath(shade.subtracted(inside), QColor(0, 0, 0, 160));
    // Light lines with a dark twin one pixel off, so that they show on any picture.
    const double o = 1;
    // Draws the inner lines that cut the frame into equal parts. With 3 divisions and a frame 300
    // high, the horizontal lines lie 100 and 200 below its top, and their twins one pixel further
    // down.
    const auto twoTone = [&](int alpha, int divisions) {
        QPen pen(QColor(224, 224, 224, alpha), 2);
        pen.setCosmetic(true);
        for (const QPointF& shift : {QPointF(0, 0), QPointF(o, o)}) {
            painter->setPen(pen);
            for (int k = 1; k < divisions; ++k) {
                const double y = frame.top() + frame.height() * k / divisions + shift.y();
                const double x = frame.left() + frame.width() * k / divisions + shift.x();
                painter->drawLine(QPointF(frame.left() + o, y), QPointF(frame.right() - o, y));
                painter->drawLine(QPointF(x, frame.top() + o), QPointF(x, frame.bottom() - o));
            }
            // Changed at the end of the first pass, so the second, shifted pass draws in dark.
            pen.setColor(QColor(64, 64, 64, alpha));
        }
    };
    twoTone(128, 3);
    // While the image turns, a fine grid fades in as the frame grows to 240 pixels.
    if ((dragging && dragZone == CropDragZone::Rotate) || sliderRotating) {
        // The size is in image pixels, not view pixels, so zooming does not change it. A smaller
        // side of 120 gives an alpha of 120 / 240 * 128 = 64; from 240 on it stays at 128.
        const double smaller = std::trunc(std::min(f.width, f.height));
        twoTone(int(std::min(1.0, smaller / 240) * 128), 12);
    }
    // While the image pans, a cross at the frame's centre.
    if (dragging && dragZone == CropDragZone::Move) {
        const QPointF c = frame.center();
        for (const auto& [colour, arm] : {std::make_pair(QColor(192, 192, 192, 64), 10.0),
                                          std::make_pair(QColor(64, 64, 64, 64), 5.0)}) {
            QPen pen(colour, 1);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
            painter->drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
        }
    }
    painter->setBrush(Qt::NoBrush);
    QPen edge(QColor(192, 192, 192, 128), 3);
    edge.setCosmetic(true);
    edge.setJoinStyle(Qt::MiterJoin);
    painter->setPen(edge);
    painter->drawRect(frame);
    edge.setColor(Qt::black);
    edge.setWidth(1);
    painter->setPen(edge);
    painter->drawRect(frame);
    if (levelMode && levelLineStarted) {
        painter->setRenderHint(QPainter::Antialiasing);
        for (const auto& [colour, width] : {std::make_pair(QColor(192, 192, 192, 128), 4),
                                            std::make_pair(QColor(64, 64, 64, 128), 2)}) {
            QPen pen(colour, width);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawLine(levelLine);
        }
    }
    painter->restore();
}

// The order of the tests decides where grips overlap: a frame that is too small pans, then the
// corners are tried, then the edges. What is left pans well inside the frame and turns the image
// elsewhere.
CropDragZone CropAndRotateControl::zoneAt(const QPointF& p, bool& none) const
{
    none = false;
    const QRectF f = frameRect();
    // 15 device pixels either side of an edge or round a corner.
    const double t = kGrip;
    // The nearest corner; a tie goes to the earlier in this order.
    const struct
    {
        QPointF at;
        CropDragZone zone;
    } corners[] = {{f.topLeft(), CropDragZone::TopLeft},
                   {f.topRight(), CropDragZone::TopRight},
                   {f.bottomLeft(), CropDragZone::BottomLeft},
                   {f.bottomRight(), CropDragZone::BottomRight}};
    int nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < 4; ++i) {
        const float d = float(QLineF(p, corners[i].at).length());
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // A frame too small for its handles only pans.
    if ((f.height() <= 2 * t || f.width() <= 2 * t) && f.contains(p))
        return CropDragZone::Move;
    // Distance to a corner is measured in a straight line. A point 9 right of and 9 below the
    // top-left corner is 12.7 away and takes the corner; at 12 and 12 it is 17 away, and the top
    // edge, 12 away, takes it.
    if (best < t)
        return corners[nearest].zone;
    // The edges count only between the corners, so a point beyond the end of an edge does not take
    // hold of it.
    const bool betweenX = p.x() > f.left() && p.x() < f.right();
    const bool betweenY = p.y() > f.top() && p.y() < f.bottom();
    if (std::fabs(p.y() - f.top()) < t && p.y() < f.bottom() && betweenX)
        return CropDragZone::TopEdge;
    if (std::fabs(p.y() - f.bottom()) < t && p.y() > f.top() && betweenX)
        return CropDragZone::BottomEdge;
    if (std::fabs(p.x() - f.left()) < t && p.x() < f.right() && betweenY)
        return CropDragZone::LeftEdge;
    if (std::fabs(p.x() - f.right()) < t && p.x() > f.left() && betweenY)
        return CropDragZone::RightEdge;
    return f.adjusted(t, t, -t, -t).contains(p) ? CropDragZone::Move : CropDragZone::Rotate;
}

void CropAndRotateControl::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QSizeF image = imageSize();
    // Another button leaves the straighten tool without turning anything.
    if (cropping && levelMode && event->button() != Qt::LeftButton) {
        onLevel();
        event->accept();
        return;
    }
    if (!cropping || event->button() != Qt::LeftButton || image.isEmpty()) {
        // Passes the press on to the items below; the control then gets no moves or release for
        // it.
        event->ignore();
        return;
    }
    if (levelMode) {
        if (!levelLineStarted) {
            // Both ends start at the press, so a click without a move leaves a line of no length,
            // which mouseReleaseEvent does not turn by.
            levelLine = QLineF(event->scenePos(), event->scenePos());
            levelLineStarted = true;
        }
        event->accept();
        return;
    }
    bool none = false;
    dragZone = zoneAt(event->scenePos(), none);
    dragging = true;
    dragStartScenePos = event->scenePos();
    // The moves that follow are worked out from this value and the press position, not from the
    // step before, so that rounding does not add up over a long drag.
    dragStartValue = current;
    const int W = int(image.width()), H = int(image.height());
    edges = current.parameters().getCroppedAndRotatedEdges(IntRect(0, 0, W, H));
    // Shift at the press keeps the frame's present proportions.
    const CropFrame f = CropBoxGeometry::frameOf(current, image);
    // 0 stands for a free ratio here and in dragRatio.
    float ratio = aspectRatio > 0 ? aspectRatio : 0;
    if ((event->modifiers() & Qt::ShiftModifier) && f.height > 0)
        ratio = float(f.width / f.height);
    // A pan keeps the frame's size, so it needs no lock. For the other zones the lock holds the
    // ratio set, or with Shift the present one: 600 x 400 is held at 1.5.
    dragLocked = ratio > 0 && dragZone != CropDragZone::Move;
    dragRatio = dragLocked ? ratio : 0;
    // Worked out once per press from the zone, edges, angle and scale. When one of these changes
    // during the drag, as in flipOrientation, the limits have to be computed again.
    limits = CropDragLimits::compute(dragZone, edges, float(current.angle), W, H, float(scale), dragLocked ? ratio : 0);
    // The starting frame for the turns of this drag, the same one a slide of the slider records
    // for itself.
    if (dragZone == CropDragZone::Rotate)
        sliderFrame = CropBoxGeometry::dragFrameOf(current, image);
    event->accept();
}

void CropAndRotateControl::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (cropping && levelMode && levelLineStarted) {
        levelLine.setP2(event->scenePos());
        repaint();
        return;
    }
    if (!dragging)
        return;
    const QSizeF image = imageSize();
    if (dragZone == CropDragZone::Rotate) {
        // The angle is taken about the preview's centre, on which the image turns. angleTo gives 0
        // up to 360, so 350 is read as -10, the short way round.
        const double a = QLineF(previewCentre, dragStartScenePos).angleTo(QLineF(previewCentre, event->scenePos()));
        const double turned = a > 180 ? a - 360 : a;
        sliderRotating = true;
        // Counter-clockwise on screen turns the image the other way.
        CropBoxGeometry::turn(current, dragStartValue.angle - turned, true, &sliderFrame, image);
        // The slider follows the drag with the angle that current holds after the turn, not with
        // the angle the pointer asked for.
        rotationSlider->SetValueWithKey(0, current.angle);
        // Held at the limit, the turn starts again from there, so turning
        // back acts at once.
        if (std::fabs(current.angle) == 45) {
            dragStartValue = current;
            dragStartScenePos = event->scenePos();
        }
        // The cursor keeps facing the frame as the pointer goes round it.
        setRotateCursor(event->scenePos());
    } else {
        // The flip has to come before the step, as it replaces the edges, the limits and the start
        // value that the step works from.
        if (crossesRatioDiagonal(event->scenePos()))
            flipOrientation(image);
        // From view pixels to image pixels: a move of 50 at a scale of 0.5 is 100 pixels on the
        // image.
        const QPointF d = (event->scenePos() - dragStartScenePos) / scale;
        current = limits.step(dragZone, edges, dragStartValue, Vector2<float>(float(d.x()), float(d.y())),
                              int(image.width()), int(image.height()), dragLocked);
    }
    // Upright and free, the box stays on the image.
    if (!(aspectRatio > 0) && current.angle == 0.0) {
        // The sides are fractions of the image, so 0 and 1 are its borders. Each side is held by
        // itself, which can change the box's proportions; that is why a fixed ratio is excluded.
        current.left = std::max(current.left, 0.0);
        current.top = std::max(current.top, 0.0);
        current.right = std::min(current.right, 1.0);
        current.bottom = std::min(current.bottom, 1.0);
    }
    repaint();
}

bool CropAndRotateControl::crossesRatioDiagonal(const QPointF& scenePos) const
{
    const float r = dragRatio;
    const bool top = dragZone == CropDragZone::TopLeft || dragZone == CropDragZone::TopRight;
    const bool bottom = dragZone == CropDragZone::BottomLeft || dragZone == CropDragZone::BottomRight;
    // Only a corner dragged at a fixed ratio can flip the frame. A ratio of 1 has no other
    // orientation.
    if (!dragLocked || r <= 0 || r == 1 || !(top || bottom))
        return false;
    // The diagonal, through the frame's centre, of the frame turned the other
    // way; the pointer's side of it, on screen (y down).
    const bool falling = dragZone == CropDragZone::TopLeft || dragZone == CropDragZone::BottomRight;
    // A frame of ratio r has a diagonal of slope 1 / r; turned the other way, its slope is r. It
    // falls to the right for the top-left and bottom-right corners and rises for the other two.
    const QPointF d = QPointF(1, falling ? r : -r) / std::sqrt(1 + r * r);
    const QPointF p = scenePos - previewCentre;
    // The sign tells the side: positive is below the diagonal. For the bottom-right corner at r =
    // 1.5, a pointer 100 right of and 200 below the centre gives 200 - 150 > 0, so the wide frame
    // becomes tall. After that r is about 0.667, and the pointer must go above that flatter
    // diagonal to flip back, which keeps the frame from flickering between the two.
    const double k = d.x() * p.y() - d.y() * p.x();
    if (top)
        return (k < 0 && r > 1) || (k > 0 && r < 1);
    return (k > 0 && r > 1) || (k < 0 && r < 1);
}

void CropAndRotateControl::flipOrientation(const QSizeF& image)
{
    // Width and height change places about the corner opposite the dragged
    // one; the rest of the drag is measured from the same press.
    const CropFrame f = CropBoxGeometry::frameOf(dragStartValue, image);
    // The signs point from the fixed corner to the dragged one.
    const double sx = dragZone == CropDragZone::TopLeft || dragZone == CropDragZone::BottomLeft ? -1 : 1;
    const double sy = dragZone == CropDragZone::TopLeft || dragZone == CropDragZone::TopRight ? -1 : 1;
    // Moves the centre so that the opposite corner stays put. A 600 x 400 frame with its top-left
    // at (0, 0) and its centre at (300, 200), dragged by the bottom-right, shifts by (-100, 100):
    // the 400 x 600 frame about (200, 300) still starts at (0, 0). The turn by the negative angle
    // takes the shift from the screen's axes to the image's.
    const QPointF shift = QTransform().rotate(-dragStartValue.angle)
                              .map(QPointF(sx * (f.height - f.width) / 2, sy * (f.width - f.height) / 2));
    current = CropRotateValue::fromBox(f.centre.x() + shift.x(), f.centre.y() + shift.y(), f.height, f.width,
                                       dragStartValue.angle, image.width(), image.height());
    CropBoxGeometry::fitInsideImage(current, image);
    // The rest of the drag starts from the flipped frame; with the old value the next step would
    // undo the flip.
    dragStartValue = current;
    dragRatio = 1 / dragRatio;
    if (aspectRatio > 0)
        aspectRatio = 1 / aspectRatio;
    // The edges and limits of the press describe the old frame, so both are taken again for the
    // new one, with the inverted ratio.
    const int W = int(image.width()), H = int(image.height());
    edges = current.parameters().getCroppedAndRotatedEdges(IntRect(0, 0, W, H));
    limits = CropDragLimits::compute(dragZone, edges, float(current.angle), W, H, float(scale), dragRatio);
}

void CropAndRotateControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // This release belongs to a double-click that did not apply. It is swallowed once, so that it
    // neither ends a straighten line nor carries a pan to the selection.
    if (ignoreNextRelease) {
        ignoreNextRelease = false;
        return;
    }
    if (cropping && levelMode) {
        // Without a line, or with another button, the tool stays on and waits.
        if (!levelLineStarted || event->button() != Qt::LeftButton)
            return;
        // The line drawn is made level; the tool is left.
        levelLine.setP2(event->scenePos());
        if (levelLine.length() > 0) {
            // Passed as a value from outside the slider, so no slide begins and the slider is set
            // to the new angle.
            onRotationChanged(CropBoxGeometry::levelAngle(current.angle, levelLine.angle()), false);
        }
        onLevel();
        // The pointer shows at once what a press would do where it stands.
        setZoneCursor(event->scenePos());
        return;
    }
    const bool panned = dragging && dragZone == CropDragZone::Move;
    dragging = false;
    sliderRotating = false;
    // Done once at the end of the pan and not at each move. It needs the zone noted above, before
    // dragging is cleared.
    if (panned)
        propagateMoveToSelection();
    repaint();
}

void CropAndRotateControl::propagateMoveToSelection()
{
    if (!model || !model->selectionModel())
        return;
    keepPending();
    // The frame's centre in whole hundredths, as the others take it.
    const auto hundredths = [](double x) { return std::trunc(x * 100) / 100; };
    // Cut off, not rounded: sides at 0.2 and 0.757 have their middle at 0.4785, which becomes
    // 0.47.
    const QPointF centre(hundredths((current.left + current.right) / 2), hundredths((current.top + current.bottom) / 2));
    const QUuid shown = idOf(currentIndex);
    for (const QModelIndex& index : model->selectionModel()->selectedIndexes()) {
        const QUuid id = idOf(index);
        // The current image keeps its own pan exactly.
        if (id.isNull() || id == shown || !originalCrop.contains(id))
            continue;
        const QSize pixels = index.data(MediaItemsModel::OrientedSizeRole).toSize();
        // An item without a pixel size has no place to centre on.
        if (!pixels.isValid() || pixels.isEmpty())
            continue;
        // Starts from the pending crop when there is one, so a ratio refitted earlier in this crop
        // mode is kept.
        const QString text = pendingCrop.contains(id) ? pendingCrop.value(id) : originalCrop.value(id);
        const CropRotateValue before(normalized(text), true);
        // The whole image has nowhere to go.
        if (!before.isModified())
            continue;
        const CropRotateValue moved = CropBoxGeometry::centredOn(before, centre, pixels);
        pendingCrop.insert(id, CropRotateValue::sanitized(moved.toString()));
        // finishItems compares the ratios of each image that has a pending crop, and a missing
        // entry reads as an empty text. Without the original filled in here, moving the crop would
        // erase the image's stored ratio.
        if (!pendingAspect.contains(id))
            pendingAspect.insert(id, originalAspect.value(id));
    }
}

void CropAndRotateControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The straighten tool keeps its cross.
    if (levelMode)
        return;
    setZoneCursor(event->scenePos());
}

void CropAndRotateControl::setZoneCursor(const QPointF& scenePos)
{
    bool none = false;
    // Asks the same method as mousePressEvent, so the cursor and the action of a press cannot
    // drift apart.
    switch (zoneAt(scenePos, none)) {
    case CropDragZone::Move:
        QGraphicsItem::setCursor(Qt::OpenHandCursor);
        break;
    case CropDragZone::TopEdge:
    case CropDragZone::BottomEdge:
        QGraphicsItem::setCursor(Qt::SizeVerCursor);
        break;
    case CropDragZone::LeftEdge:
    case CropDragZone::RightEdge:
        QGraphicsItem::setCursor(Qt::SizeHorCursor);
        break;
    case CropDragZone::TopLeft:
    case CropDragZone::BottomRight:
        QGraphicsItem::setCursor(Qt::SizeFDiagCursor);
        break;
    case CropDragZone::TopRight:
    case CropDragZone::BottomLeft:
        QGraphicsItem::setCursor(Qt::SizeBDiagCursor);
        break;
    case CropDragZone::Rotate:
        setRotateCursor(scenePos);
        break;
    }
}

void CropAndRotateControl::setRotateCursor(const QPointF& scenePos)
{
    // The cursor faces the frame from the pointer's side.
    const QRectF frame = frameRect();
    const double turn = ToolCursors::rotationTurn(scenePos - frame.center(), frame.topRight() - frame.center());
    // The turn is rounded to the nearest quarter: -180 gives 2, the cursor turned by -180, and
    // -350 gives 4, which wraps to 0.
    QGraphicsItem::setCursor(rotateCursors[int(std::lround(-turn / 90)) % 4]);
}

bool CropAndRotateControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == angleLabel && cropping && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Ends a slide first, so that the turn to 0 is not measured from that slide's starting
        // frame.
        sliderRotating = false;
        onRotationChanged(0.0, false);
        // The label still gets the event; the filter only listens in.
        return false;
    }
    // Outside crop mode, and for events other than key presses, the base class decides.
    if (!cropping || event->type() != QEvent::KeyPress)
        return InPreviewParameterControl::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Escape)
        return false;
    // Never while the user types, under another dialog or with a menu or
    // list open: the keys are theirs.
    if (typingWidget(qobject_cast<QWidget*>(watched)) || typingWidget(QApplication::focusWidget()) ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (k == Qt::Key_Escape)
        onCancel();
    else
        collapseParentPanel();
    // Swallowed, so that the widget with the focus does not act on the same key.
    return true;
}

void CropAndRotateControl::registerAngleShortcuts()
{
    // No default keys; the slider ignores its steps while disabled, so the
    // keys turn the crop only in crop mode.
    const struct {
        const char* identifier;
        const char* title;
        // The slider's slot for this shortcut, kept in the table so that one loop can register and
        // connect them.
        void (SliderControl::*step)();
    } shortcuts[] = {
        {"smallAngleDecrease", QT_TR_NOOP("Rotate Angle Left Small"), &SliderControl::shortcutSmallStepDown},
        {"angleDecrease", QT_TR_NOOP("Rotate Angle Left"), &SliderControl::shortcutStepDown},
        {"largeAngleDecrease", QT_TR_NOOP("Rotate Angle Left Large"), &SliderControl::shortcutLargeStepDown},
        {"smallAngleIncrease", QT_TR_NOOP("Rotate Angle Right Small"), &SliderControl::shortcutSmallStepUp},
        {"angleIncrease", QT_TR_NOOP("Rotate Angle Right"), &SliderControl::shortcutStepUp},
        {"largeAngleIncrease", QT_TR_NOOP("Rotate Angle Right Large"), &SliderControl::shortcutLargeStepUp},
    };
    ShortcutManager* manager = ShortcutManager::instance();
    for (const auto& shortcut : shortcuts) {
        const QString identifier = QLatin1String(shortcut.identifier);
        auto* action = new QAction(tr(shortcut.title), this);
        // A failed registration costs only that one shortcut: its action is deleted and the loop
        // goes on. Actions that did register are connected to the slider and kept in angleActions.
        if (!manager || !manager->addWindowAction(identifier, tr(shortcut.title), {}, action)) {
            // Another crop tool holds the identifier; this one's keys stay unbound.
            qWarning("Crop and rotate: the shortcut %s is taken", shortcut.identifier);
            delete action;
            continue;
        }
        manager->setDefaultCategory(identifier, {tr("Tools")});
        connect(action, &QAction::triggered, rotationSlider, shortcut.step);
        angleActions.append(action);
    }
}

// Starts crop mode, or takes a running one on to the model's current image. Returns true when crop
// mode goes on with an image.
bool CropAndRotateControl::restart()
{
    if (!cropping)
        return onStart();
    if (!model || !model->selectionModel())
        return false;
    // Keeps the edit under the old currentIndex before it is replaced. If the image turns out to
    // be the same, loadCurrent reads this edit back.
    keepPending();
    const QModelIndex next = model->selectionModel()->currentIndex();
    // As in onCurrentChanged, losing the current image applies the edits and ends crop mode.
    if (!next.isValid()) {
        onApply();
        return false;
    }
    // The same image keeps its pending edit and its original; only a change of image applies what
    // was framed.
    if (next != currentIndex)
        applyLeftImages();
    auto* scene = qobject_cast<MainScene*>(QGraphicsItem::scene());
    // The preview item can be a new one even for the same image, and it has to be put into crop
    // mode as well.
    if (next != currentIndex || !scene || scene->previewItem() != croppedPreview) {
        endPreviewCropMode(false);
        // Set between the two calls, because beginPreviewCropMode looks up the crop of the image
        // at currentIndex.
        currentIndex = next;
        beginPreviewCropMode();
    }
    currentIndex = next;
    // Images recorded already are skipped, so for an unchanged selection this does nothing and the
    // originals stay as they were.
    gatherOriginalParameters();
    loadCurrent();
    QGraphicsItem::setVisible(true);
    QGraphicsItem::setFocus();
    return true;
}
