#include "SpotFixControl.h"

#include "BrushStroke.h"
#include "DoubleSliderControl.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "SpotFinder.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

SpotFixControl::SpotFixControl(MediaItemsModel* itemsModel, SpotFinder* spotFinder, QWidget* parent)
    : ParameterControl(parent), model(itemsModel), finder(spotFinder ? spotFinder : SpotFinder::instance())
{
    setObjectName(QStringLiteral("SpotFixControl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Type:"), this));
    blendBox = new QComboBox(this);
    blendBox->setObjectName(QStringLiteral("blendMode"));
    blendBox->addItem(tr("Heal"), int(SpotFixInfo::Heal));
    blendBox->addItem(tr("Clone"), int(SpotFixInfo::Clone));
    row->addWidget(blendBox, 1);
    layout->addLayout(row);
    int width = 0;
    for (const QString& text : {tr("Size"), tr("Feather"), tr("Opacity")})
        width = std::max(width, fontMetrics().horizontalAdvance(text) + 6);
    sizeSlider = new DoubleSliderControl(0, tr("Size"), tr("Decrease ([) or increase (]) brush size"), width, 2, 0,
                                         100, 1);
    featherSlider = new DoubleSliderControl(0, tr("Feather"), tr("Decrease or increase feathering"), width, 0, 0, 100, 1);
    opacitySlider = new DoubleSliderControl(0, tr("Opacity"), tr("Decrease or increase opacity"), width, 0, 0, 100, 1);
    sizeSlider->SetValueWithKey(0, 20.0);
    featherSlider->SetValueWithKey(0, 0.0);
    opacitySlider->SetValueWithKey(0, 100.0);
    layout->addWidget(sizeSlider);
    layout->addWidget(featherSlider);
    layout->addWidget(opacitySlider);
    auto* hint = new QLabel(tr("Alt-click to pick a source, or drag the source region of a spot"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();

    if (finder)
        connect(finder, &SpotFinder::sourceFound, this, &SpotFixControl::onSearchDone);
    if (model && model->selectionModel()) {
        connect(model->selectionModel(), &QItemSelectionModel::currentChanged, this, &SpotFixControl::onCurrentChanged);
        current = model->selectionModel()->currentIndex();
        const MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
        list = edit.value(EditKey::SpotHeal).value<SpotFixInfoList>();
    }
}

SpotFixControl::~SpotFixControl()
{
    onQuitApp();
}

QVector<int> SpotFixControl::GetParameterKeys() const
{
    return {EditKey::SpotHeal};
}

void SpotFixControl::SetValueWithKey(int key, QVariant value)
{
    if (key != EditKey::SpotHeal || publishing)
        return;
    // A value of another type is not a spot list: show none rather than guess.
    list = value.canConvert<SpotFixInfoList>() ? value.value<SpotFixInfoList>() : SpotFixInfoList();
}

QUuid SpotFixControl::currentItemId() const
{
    const MediaItemPtr item = current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    return item ? item->id() : QUuid();
}

void SpotFixControl::armSource(const QPointF& source)
{
    armed = true;
    manualSource = source;
}

void SpotFixControl::disarmSource()
{
    // Position and mark go together: a stroke never takes a cleared source.
    armed = false;
    manualSource = QPointF(-1, -1);
}

void SpotFixControl::finishStroke(const BrushStroke& stroke, const QPointF& source)
{
    if (!current.isValid())
        return;
    SpotFixInfo spot;
    spot.setBlend(blendBox->currentData().toInt());
    const QPointF picked = armed ? manualSource : source;
    const QSize size = current.data(MediaItemsModel::OrientedSizeRole).toSize();
    if (picked.x() != -1 && picked.y() != -1 && !size.isEmpty()) {
        spot.setStroke(stroke, picked, size);
        disarmSource();
        list.append(spot);
        publish(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Added")));
        return;
    }
    spot.setBrushStroke(stroke);
    pending.append(spot);
    startNextSearch();
}

void SpotFixControl::startNextSearch()
{
    if (pending.isEmpty() || !current.isValid() || !finder || finder->isBusy() || !awaiting.isNull())
        return;
    const MediaItemPtr item = current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image)
        return;
    const SpotFixInfo spot = pending.takeFirst();
    // The search works on a private copy of the item and its edit.
    const auto copy = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(item));
    if (!copy || !finder->findSource(spot, copy, image->params())) {
        qWarning("The spot finder is suspended: a spot waits for its source");
        pending.prepend(spot);
        return;
    }
    awaiting = spot.id();
    awaitingItem = image->id();
}

void SpotFixControl::onSearchDone(const SpotFixInfo& spot, const QUuid& itemId)
{
    // Only the answer to the search this control started, for the image it
    // still shows.
    if (awaiting.isNull() || spot.id() != awaiting || itemId != awaitingItem || itemId != currentItemId())
        return;
    awaiting = QUuid();
    awaitingItem = QUuid();
    list.append(spot);
    publish(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Added")));
    startNextSearch();
}

void SpotFixControl::removeSpot(const QUuid& id)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).id() == id) {
            list.removeAt(i);
            publish(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Removed")));
            return;
        }
    }
}

void SpotFixControl::beginGesture()
{
    pendingUndo = true;
}

void SpotFixControl::endGesture(const QString& description)
{
    if (!pendingUndo)
        return;
    pendingUndo = false;
    publish(description);
}

void SpotFixControl::publish(const QString& description)
{
    if (!model || !current.isValid())
        return;
    publishing = true;
    MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    edit.setValue(EditKey::SpotHeal, QVariant::fromValue(list));
    const bool suppressed = model->undoableChangeSuppressed();
    model->setUndoableChangeSuppressed(true);
    model->setData(current, QVariant::fromValue(edit), MediaItemsModel::RenderParamsMode1Role);
    model->setUndoableChangeSuppressed(suppressed);
    if (!pendingUndo) {
        const MediaItemPtr item = current.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        if (item)
            model->setItemsRenderParams({item}, description, false);
        emit AddUndoStep(description);
    }
    publishing = false;
}

void SpotFixControl::onCurrentChanged(const QModelIndex& now, const QModelIndex&)
{
    onQuitApp();
    current = now;
    const MediaParams edit = current.data(MediaItemsModel::RenderParamsRole).value<MediaParams>();
    list = edit.value(EditKey::SpotHeal).value<SpotFixInfoList>();
}

void SpotFixControl::onQuitApp()
{
    pending.clear();
    disarmSource();
    if (!awaiting.isNull() && finder)
        finder->cancelSearch();
    awaiting = QUuid();
    awaitingItem = QUuid();
    if (pendingUndo)
        endGesture(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Changed")));
}
