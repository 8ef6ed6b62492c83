#include "BrowseGraphicsWidget.h"

#include "BrowseCategoryControlFrame.h"
#include "BrowseControlFrame.h"
#include "BrowseControlMaster.h"
#include "BrowsePresetsModel.h"
#include "BrowsePresetsProxyModel.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kHeaderHeight = 30;

bool fuzzyEqual(qreal a, qreal b)
{
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}

} // namespace

BrowseGraphicsWidget::BrowseGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent), selectionModel_(new QItemSelectionModel(nullptr, this)), revealTimer_(new QTimer(this)),
      parkingItem_(new QGraphicsWidget(this))
{
    parkingItem_->hide();
    controlMaster_ = new BrowseControlMaster(parkingItem_, this);
    revealTimer_->setSingleShot(true);
    revealTimer_->setInterval(20);
    connect(revealTimer_, &QTimer::timeout, this, &BrowseGraphicsWidget::updateRevealedItems);
    setFlag(QGraphicsItem::ItemIsFocusable);
}

BrowseGraphicsWidget::~BrowseGraphicsWidget() = default;

void BrowseGraphicsWidget::initialize(PresetManager* manager)
{
    manager_ = manager;
    presetsModel_ = new BrowsePresetsModel(manager, this);
    proxyModel_ = new BrowsePresetsProxyModel(presetsModel_);
    selectionModel_->setModel(proxyModel_);
    auto reset = [this] {
        // The frames' indexes die with the model's rows.
        for (BrowseControlFrame* frame : qAsConst(presetFrames_))
            controlMaster_->recycleControlFrame(frame);
        for (BrowseCategoryControlFrame* frame : qAsConst(categoryFrames_))
            controlMaster_->recycleCategoryFrame(frame);
        presetFrames_.clear();
        categoryFrames_.clear();
        rebuildCounts();
        updateContentSize(false);
        scheduleUpdate();
    };
    connect(proxyModel_, &QAbstractItemModel::modelReset, this, reset);
    connect(proxyModel_, &QAbstractItemModel::layoutChanged, this, reset);
    connect(proxyModel_, &QAbstractItemModel::rowsInserted, this, reset);
    connect(proxyModel_, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(proxyModel_, &QAbstractItemModel::dataChanged, this, [this] {
        updateContentSize(false);
        scheduleUpdate();
    });
    connect(selectionModel_, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        for (BrowseControlFrame* frame : qAsConst(presetFrames_))
            frame->setCurrent(frame->index() == current);
        emit currentPresetIdChanged(QUuid(current.data(BrowsePresetsModel::IdRole).toString()));
    });
    rebuildCounts();
    updateContentSize(true);
    updateRevealedItems();
}

void BrowseGraphicsWidget::rebuildCounts()
{
    categoryCounts_.clear();
    if (!proxyModel_)
        return;
    for (int row = 0; row < proxyModel_->rowCount(); ++row)
        categoryCounts_ << proxyModel_->rowCount(proxyModel_->index(row, 0));
}

QSizeF BrowseGraphicsWidget::cellSize() const
{
    const qreal width = qreal(viewportSize_.width()) / columnCount_;
    return QSizeF(width, std::round(width));
}

int BrowseGraphicsWidget::rowsForCount(int count) const
{
    return (count + columnCount_ - 1) / columnCount_;
}

void BrowseGraphicsWidget::updateContentSize(bool force)
{
    const qreal h = cellSize().height();
    qreal height = kHeaderHeight * categoryCounts_.size();
    for (int k = 0; k < categoryCounts_.size(); ++k) {
        const bool expanded = proxyModel_->index(k, 0).data(BrowsePresetsModel::RevealedRole).toBool();
        if (categoryCounts_.at(k) > 0 && expanded)
            height = std::floor(height + rowsForCount(categoryCounts_.at(k)) * h);
    }
    const QSizeF size(viewportSize_.width(), height);
    if (!force && fuzzyEqual(size.width(), contentSize_.width()) && fuzzyEqual(size.height(), contentSize_.height()))
        return;
    contentSize_ = size;
    resize(size);
    emit sizeChanged(size);
}

void BrowseGraphicsWidget::setViewportSize(const QSize& size)
{
    viewportSize_ = size;
    updateContentSize(true);
    scheduleUpdate();
}

void BrowseGraphicsWidget::setColumns(int columns)
{
    if (columns < 1 || columns > 10 || columns == columnCount_)
        return;
    columnCount_ = columns;
    updateContentSize(false);
    scheduleUpdate();
}

void BrowseGraphicsWidget::scheduleUpdate()
{
    if (!revealTimer_->isActive())
        revealTimer_->start();
}

void BrowseGraphicsWidget::setRevealedRect(const QRectF& rect, bool deferred)
{
    if (fuzzyEqual(rect.x(), revealedRect_.x()) && fuzzyEqual(rect.y(), revealedRect_.y())
        && fuzzyEqual(rect.width(), revealedRect_.width()) && fuzzyEqual(rect.height(), revealedRect_.height()))
        return;
    revealedRect_ = rect;
    if (deferred) {
        scheduleUpdate();
        return;
    }
    revealTimer_->stop();
    updateRevealedItems();
}

void BrowseGraphicsWidget::updateRevealedItems()
{
    if (!proxyModel_)
        return;
    const qreal top = revealedRect_.y();
    const qreal bottom = revealedRect_.y() + revealedRect_.height() - 1;
    const QSizeF cell = cellSize();
    QHash<QString, RevealedItem> categories, presets;
    qreal y = 0;
    for (int k = 0; k < categoryCounts_.size(); ++k) {
        const QModelIndex category = proxyModel_->index(k, 0);
        const qreal b = y + kHeaderHeight;
        if (b >= top && y <= bottom)
            categories.insert(category.data(Qt::DisplayRole).toString(), {QPointF(0, y), category});
        const int n = categoryCounts_.at(k);
        const bool expanded = category.data(BrowsePresetsModel::RevealedRole).toBool();
        if (n > 0 && expanded) {
            const int rows = rowsForCount(n);
            const int firstRow = int((top - b) / cell.height());
            const int lastRow = int((bottom - b) / cell.height());
            if (firstRow < rows && lastRow >= 0) {
                const int from = std::max(firstRow, 0) * columnCount_;
                const int to = std::min((std::min(lastRow, rows - 1) + 1) * columnCount_, n);
                for (int i = from; i < to; ++i) {
                    const QModelIndex preset = proxyModel_->index(i, 0, category);
                    const QPointF at((i % columnCount_) * cell.width(), b + (i / columnCount_) * cell.height());
                    presets.insert(preset.data(BrowsePresetsModel::IdRole).toString(), {at, preset});
                }
            }
            y = b + rows * cell.height();
        } else {
            y = b;
        }
    }
    // Frames that left the rectangle go back to the pool first, so the ones
    // that came in can reuse them.
    for (auto it = presetFrames_.begin(); it != presetFrames_.end();) {
        if (presets.contains(it.key())) {
            ++it;
            continue;
        }
        controlMaster_->recycleControlFrame(it.value());
        it = presetFrames_.erase(it);
    }
    for (auto it = categoryFrames_.begin(); it != categoryFrames_.end();) {
        if (categories.contains(it.key())) {
            ++it;
            continue;
        }
        controlMaster_->recycleCategoryFrame(it.value());
        it = categoryFrames_.erase(it);
    }
    const QModelIndex current = selectionModel_->currentIndex();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        BrowseControlFrame*& frame = presetFrames_[it.key()];
        if (!frame) {
            frame = controlMaster_->takeControlFrame(this);
            connect(frame, &BrowseControlFrame::clicked, this, [this](BrowseControlFrame* clicked) {
                selectionModel_->setCurrentIndex(clicked->index(), QItemSelectionModel::ClearAndSelect);
                setFocus(Qt::MouseFocusReason);
            });
        }
        frame->setIndex(it.value().index);
        frame->setText(it.value().index.data(Qt::DisplayRole).toString());
        frame->setToolTip(it.value().index.data(BrowsePresetsModel::DescriptionRole).toString());
        frame->setPixmap(it.value().index.data(BrowsePresetsModel::PixmapRole).value<QPixmap>());
        frame->setCurrent(it.value().index == current);
        frame->setGeometry(QRectF(it.value().position, cell));
        frame->show();
    }
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        BrowseCategoryControlFrame*& frame = categoryFrames_[it.key()];
        if (!frame) {
            frame = controlMaster_->takeCategoryFrame(this);
            connect(frame, &BrowseCategoryControlFrame::toggled, this, [this](BrowseCategoryControlFrame* header) {
                const QModelIndex index = header->index();
                proxyModel_->setData(index, !index.data(BrowsePresetsModel::RevealedRole).toBool(),
                                     BrowsePresetsModel::RevealedRole);
            });
        }
        frame->setIndex(it.value().index);
        frame->setText(it.key());
        frame->setExpanded(it.value().index.data(BrowsePresetsModel::RevealedRole).toBool());
        frame->setGeometry(QRectF(it.value().position, QSizeF(viewportSize_.width(), kHeaderHeight)));
        frame->show();
    }
    emit revealedItemsUpdated();
}

QString BrowseGraphicsWidget::currentPresetId() const
{
    const QModelIndex current = selectionModel_->currentIndex();
    return current.parent().isValid() ? current.data(BrowsePresetsModel::IdRole).toString() : QString();
}

bool BrowseGraphicsWidget::confirmDelete(Preset* preset)
{
    QWidget* parent = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    return PresetEditor::confirmDelete(parent, preset);
}

void BrowseGraphicsWidget::deleteOrHideSelectedPreset()
{
    // A second Delete while the question is open must not act again.
    if (busy_ || !manager_)
        return;
    Preset* preset = manager_->findPreset(QUuid(currentPresetId()));
    if (!preset)
        return;
    busy_ = true;
    bool changed = false;
    if (preset->isFactory()) {
        manager_->setPresetHidden(preset, true);
        changed = true;
    } else if (confirmDelete(preset)) {
        removePresetFiles(preset);
        manager_->deletePreset(preset);
        changed = true;
    }
    if (changed)
        presetsModel_->reload();
    busy_ = false;
}
