#include "SettingsScene.h"

#include <cmath>

#include "BackgroundComputation.h"
#include "CategoryObject.h"
#include "EditParameterKeys.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "PresetCheck.h"
#include "NativeSettings.h"
#include "SharedSettings.h"
#include "SettingEntry.h"
#include "SettingThumbnail.h"
#include "RequestServer.h"
#include "SettingsManager.h"
#include "StyleManager.h"

#include <QAction>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int kLeftMargin = 20;
constexpr int kGap = 10;
constexpr int kCaptionHeight = 20;
constexpr int kNameRow = 19;
constexpr int kHoverDelayMs = 700;
constexpr int kPlainImageDelayMs = 500;
constexpr int kVisibleUpdateDelayMs = 50;
// A burst of resizes or scrolls has ended once none came for this long.
constexpr int kSettleMs = 50;

// A hover preview never moves the crop or the lens correction.
const char* const kKeysNotPreviewed[] = {"LMvm", "LMcb", "LMcr", "LMcB", "LMdb", "LMdp", "LMda", "LMvc", "LMcR",
                                         "LCev", "LCpv", "LCec", "LCvc", "LCel", "LCsp", "LCep", "LCpd", "CrRt",
                                         "CrTx", "CRtE"};

// A new category goes before the first one that does not sort before it,
// case aside: before one of an equal name too.
bool categoryBefore(const QString& a, const QString& b)
{
    return QString::compare(b, a, Qt::CaseInsensitive) >= 0;
}

} // namespace

struct SettingsScene::Category
{
    CategoryObject* header = nullptr;
    QStringList keys;
    // The grid's area in the scene while the category is open, margins
    // included; empty while it is closed or hidden.
    QRectF gridRect;
};

SettingsScene::SettingsScene(SettingsManager* library, EditWindowServices* window, QObject* parent)
    : QGraphicsScene(parent), library_(library), window_(window), filterValue_(fourCharCode("e4cf"))
{
    // Also the group of its stored state.
    setObjectName(QStringLiteral("SettingsScene"));
    setHoverDelayTimer(new QTimer);
    makeSelectionBorder();
    plainImageTimer_ = new QTimer(this);
    plainImageTimer_->setSingleShot(true);
    plainImageTimer_->setInterval(kPlainImageDelayMs);
    connect(plainImageTimer_, &QTimer::timeout, this, &SettingsScene::requestNakedPixmap);
    visibleUpdateTimer_ = new QTimer(this);
    visibleUpdateTimer_->setSingleShot(true);
    visibleUpdateTimer_->setInterval(kVisibleUpdateDelayMs);
    connect(visibleUpdateTimer_, &QTimer::timeout, this, &SettingsScene::updateVisibleThumbnails);
    iconSizeTimer_ = new QTimer(this);
    iconSizeTimer_->setInterval(kSettleMs);
    connect(iconSizeTimer_, &QTimer::timeout, this, &SettingsScene::triggerNewIconSize);
    rectChangeTimer_ = new QTimer(this);
    rectChangeTimer_->setInterval(kSettleMs);
    connect(rectChangeTimer_, &QTimer::timeout, this, &SettingsScene::triggerRectChangeAction);
    setPlaceholderPlainImage(QSize(80, 60));
}

SettingsScene::~SettingsScene()
{
    if (readCheckId_ != -1)
        BackgroundComputation::cancel(readCheckId_);
    qDeleteAll(categories_);
}

EditWindowServices* SettingsScene::window() const
{
    return window_ ? window_ : EditWindowServices::installed();
}

void SettingsScene::setHoverDelayTimer(QTimer* timer)
{
    delete hoverDelayTimer_;
    hoverDelayTimer_ = timer;
    hoverDelayTimer_->setParent(this);
    hoverDelayTimer_->setSingleShot(true);
    hoverDelayTimer_->setInterval(kHoverDelayMs);
    connect(hoverDelayTimer_, &QTimer::timeout, this, &SettingsScene::enableDelayedHovering);
}

void SettingsScene::makeSelectionBorder()
{
    // The scene's own border: clear() deletes every item, this one
    // included, so it is made again after each clear.
    selectionBorder_ = addRect(QRectF());
    selectionBorder_->setFlag(QGraphicsItem::ItemStacksBehindParent);
    selectionBorder_->hide();
}

// ---------------------------------------------------------------- library side

void SettingsScene::clearSettings()
{
    endHoverPreview();
    if (RequestServer* cache = attachedServer())
        cache->cancelRequests(this);
    if (readCheckId_ != -1)
        BackgroundComputation::cancel(readCheckId_);
    readCheckId_ = -1;
    settings_.clear();
    categoryOfKey_.clear();
    qDeleteAll(categories_);
    categories_.clear();
    // Their headers are gone with them.
    autoExpanded_.clear();
    selectedSettingId_.clear();
    // The markers go with their tiles.
    auditionMarkers_.clear();
    clear();
    makeSelectionBorder();
    relayout();
}

void SettingsScene::addSetting(const QString& key, const QString& category, bool recentCategory, bool user,
                               const QString& name, const QString& tooltip)
{
    if (settings_.contains(key))
        removeSetting(key, user);
    Category* target = nullptr;
    for (Category* each : categories_) {
        if (each->header->name() == category)
            target = each;
    }
    if (!target) {
        target = new Category;
        target->header = new CategoryObject(category, recentCategory);
        addItem(target->header);
        CategoryObject* header = target->header;
        connect(header, &CategoryObject::toggled, this, [this, header](bool expanded) {
            categoryToggled(header, expanded);
        });
        connect(header, &CategoryObject::tileScaleChanged, this, [this] { relayout(); });
        connect(header, &CategoryObject::animationEnded, this, [this, header] { categoryAnimationFinished(header); });
        const auto at = std::find_if(categories_.begin(), categories_.end(), [&](Category* c) {
            return categoryBefore(category, c->header->name());
        });
        categories_.insert(at, target);
    }
    // A category's tiles read by name; the recently used keep their order.
    auto at = target->keys.end();
    if (!recentCategory)
        at = std::lower_bound(target->keys.begin(), target->keys.end(), name, [this](const QString& each,
                                                                                     const QString& wanted) {
            const SettingThumbnail* other = settings_.value(each);
            return other && other->name().compare(wanted, Qt::CaseInsensitive) < 0;
        });
    if (holdsName(*target, recentCategory ? target->keys.begin() : at, name, user))
        return;
    auto* thumb = new SettingThumbnail(this, key, name, user);
    thumb->setData(fourCharCode("seID"), key);
    if (!tooltip.isEmpty())
        thumb->setDescription(tooltip);
    addItem(thumb);
    target->keys.insert(at, key);
    settings_.insert(key, thumb);
    categoryOfKey_.insert(key, category);
    // Placed (or hidden in its closed category) and, once the tiles have a
    // size, rendered at once.
    relayout();
    if (widthKnown_)
        updateThumbnail(thumb);
}

// A category holds one factory and one user preset of a name at most. The
// named tiles sit in one run from the sorted place of the name (the recently
// used, unsorted, are looked at whole from their start).
bool SettingsScene::holdsName(const Category& category, QStringList::const_iterator from, const QString& name,
                              bool user) const
{
    for (auto it = from; it != category.keys.cend(); ++it) {
        const SettingThumbnail* other = settings_.value(*it);
        if (!other)
            continue;
        if (!category.header->isRecent() && other->name().compare(name, Qt::CaseInsensitive) != 0)
            break;
        if (other->isUser() == user && other->name() == name)
            return true;
    }
    return false;
}

void SettingsScene::setSettingFlags(const QString& key, bool favourite, bool user, int filterMode, bool recent)
{
    SettingThumbnail* thumb = settings_.value(key);
    if (!thumb)
        return;
    thumb->setFavourite(favourite);
    thumb->setData(fourCharCode("SEus"), user);
    thumb->setData(fourCharCode("recs"), recent);
    thumb->setData(fourCharCode("FiMO"), filterMode);
    // Under a tab the flags decide whether the tile shows.
    if (filterMode_ != AllPresets)
        relayout();
}

void SettingsScene::setSettingData(const QString& key, const QString& role, const QVariant& value)
{
    SettingThumbnail* thumb = settings_.value(key);
    if (!thumb || role.size() != 4)
        return;
    const QByteArray code = role.toLatin1();
    const int dataKey = fourCharCode({code[0], code[1], code[2], code[3], 0});
    if (dataKey == fourCharCode("favs"))
        thumb->setFavourite(value.toBool());
    else
        thumb->setData(dataKey, value);
    // An unmarked favourite leaves the Favorite tab at once.
    if (filterMode_ != AllPresets)
        relayout();
}

SettingsScene::Category* SettingsScene::categoryOf(const QString& key) const
{
    const QString name = categoryOfKey_.value(key);
    for (Category* each : categories_) {
        if (each->header->name() == name)
            return each;
    }
    return nullptr;
}

void SettingsScene::removeSetting(const QString& key, bool)
{
    SettingThumbnail* thumb = settings_.take(key);
    if (!thumb)
        return;
    if (hoveredSettingId_ == key)
        endHoverPreview();
    if (selectionBorder_->parentItem() == thumb) {
        selectionBorder_->setParentItem(nullptr);
        selectionBorder_->hide();
    }
    if (selectedSettingId_ == key) {
        selectedSettingId_.clear();
        emit selectionCleared();
    }
    // A child of the tile: deleted with it.
    auditionMarkers_.remove(key);
    if (RequestServer* cache = attachedServer(); cache && thumb->requestId().isValid())
        cache->cancelRequest(this, thumb->requestId());
    // A category left empty stays, hidden by the layout: a preset saved
    // again into it (removed, then added) finds it open as it was.
    if (Category* category = categoryOf(key))
        category->keys.removeAll(key);
    categoryOfKey_.remove(key);
    delete thumb;
    relayout();
}

void SettingsScene::refresh(bool)
{
    relayout();
    checkReadable();
}

void SettingsScene::checkReadable()
{
    if (!library_)
        return;
    if (readCheckId_ != -1)
        BackgroundComputation::cancel(readCheckId_);
    // Each file with whether it is one of the user's own presets, read only
    // as the user's own regular file.
    auto paths = std::make_shared<QHash<QString, QPair<QString, bool>>>();
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it) {
        SettingEntry entry;
        const bool own = library_->findSetting(it.key(), entry) && (entry.user || entry.recent);
        paths->insert(it.key(), qMakePair(library_->settingPath(it.key()), own));
    }
    auto unreadable = std::make_shared<QStringList>();
    // The files are read off the GUI thread; the answer is matched by key,
    // so a preset removed meanwhile is simply not found.
    readCheckId_ = BackgroundComputation::start(
        QStringLiteral("SettingsScene::checkReadable"),
        [paths, unreadable](int) {
            for (auto it = paths->cbegin(); it != paths->cend(); ++it) {
                MediaParams edit;
                const QString& path = it.value().first;
                if (!(it.value().second ? PresetCheck::loadOwnFile(path, edit, false)
                                        : MediaParams::loadFromFile(path, edit, false)))
                    unreadable->append(it.key());
            }
        },
        [this, unreadable](int) {
            readCheckId_ = -1;
            for (const QString& key : *unreadable) {
                if (SettingThumbnail* thumb = settings_.value(key))
                    thumb->setUnreadable(true);
            }
        },
        {});
}

namespace {

// Under the scene's own group of the shared file.
const QString kExpandedKey = QStringLiteral("SettingsScene/expandedCategories");

} // namespace

void SettingsScene::restoreExpandedCategories()
{
    SharedSettings shared;
    QVariant stored = shared.value(kExpandedKey);
    if (!stored.isValid()) {
        // Earlier versions kept the list in the application's own store:
        // moved across once, so the user's open categories stay open.
        NativeSettings native;
        stored = native.value(kExpandedKey);
        if (stored.isValid()) {
            shared.setValue(kExpandedKey, stored);
            native.remove(kExpandedKey);
        }
    }
    // Nothing stored: every category stays closed. Put back as it was left,
    // without an animation and without telling anyone (solo mode would
    // close the others again).
    const QStringList expanded = stored.toStringList();
    for (Category* each : categories_)
        each->header->restoreExpanded(expanded.contains(each->header->name()));
    relayout();
}

void SettingsScene::saveExpandedCategories() const
{
    // A search opens categories for its matches; that is not the user's choice.
    if (!filterText_.isEmpty() || applyingFilter_)
        return;
    QStringList expanded;
    for (Category* each : categories_) {
        if (each->header->isExpanded())
            expanded << each->header->name();
    }
    // Unchanged, the file is left alone; inside a quit's batch it is written
    // with the rest.
    SharedSettings().setValue(kExpandedKey, expanded);
}

void SettingsScene::revealSetting(const QString& key)
{
    if (Category* category = categoryOf(key))
        category->header->setExpanded(true);
}

QStringList SettingsScene::settingKeys() const
{
    QStringList keys;
    for (Category* each : categories_)
        keys += each->keys;
    return keys;
}

CategoryObject* SettingsScene::category(const QString& name) const
{
    for (Category* each : categories_) {
        if (each->header->name() == name)
            return each->header;
    }
    return nullptr;
}

QStringList SettingsScene::categoryNames() const
{
    QStringList names;
    for (Category* each : categories_)
        names << each->header->name();
    return names;
}

void SettingsScene::setCategoryExpanded(const QString& name, bool expanded)
{
    if (CategoryObject* header = category(name))
        header->setExpanded(expanded);
}

void SettingsScene::clearSelection()
{
    if (applyingSelection_)
        return;
    selectedSettingId_.clear();
    selectionBorder_->setParentItem(nullptr);
    selectionBorder_->hide();
    emit selectionCleared();
}

void SettingsScene::selectSetting(const QString& key, bool)
{
    setCurrentSetting(key, true, false, false);
}

// ---------------------------------------------------------------- choosing

void SettingsScene::setCurrentSetting(const QString& settingId, bool noApply, bool layerHandled, bool userSelected)
{
    // A hover still waiting for the gate would only be replaced at once by
    // the applied preset: it is dropped.
    pendingHoverId_.clear();
    if (!hoverEnabled_)
        enableDelayedHovering();
    // Without an image to show it on, a preset is neither chosen nor applied.
    if (!canRender())
        return;
    SettingThumbnail* thumb = settings_.value(settingId);
    // A preset whose file does not read can be neither shown nor applied.
    if (!thumb || thumb->isUnreadable())
        return;
    const QVariantList items = selectedItemsSource_ ? selectedItemsSource_() : QVariantList();
    // A new layer always takes the preset, even the one already chosen.
    if (!layerHandled && selectedItemsSource_ && settingId == selectedSettingId_ && items == selectedItems_)
        return;
    selectedSettingId_ = settingId;
    selectedItems_ = items;
    selectionBorder_->setParentItem(thumb);
    updateSelectionBorder();
    selectionBorder_->show();
    revealSetting(settingId);
    // Once the revealed category is laid out; a preset in sight stays where
    // it is.
    QTimer::singleShot(0, this, &SettingsScene::scrollSelectedIntoViewWhenHidden);
    emit thumb->isUser() ? userSettingSelected() : factorySettingSelected();
    if (!noApply)
        forwardSelection(layerHandled, userSelected);
}

void SettingsScene::forwardSelection(bool layerHandled, bool userSelected)
{
    if (!library_)
        return;
    applyingSelection_ = true;
    emit startBatchedChange();
    if (hoverPreviewActive_) {
        if (window())
            window()->endParameterPreview();
        hoverPreviewActive_ = false;
        hoveredSettingId_.clear();
        emit hoveringPreviewChanged(false);
    }
    const QString name = library_->applySetting(selectedSettingId_, false, layerHandled, userSelected);
    // A preset that did not read changed nothing, so there is nothing to undo.
    if (!name.isEmpty())
        emit AddUndoStep(QVariant(name), true);
    else if (SettingThumbnail* thumb = settings_.value(selectedSettingId_))
        thumb->setUnreadable(true);
    applyingSelection_ = false;
}

void SettingsScene::SelectNextSetting()
{
    if (!settings_.isEmpty() && neighbourOf(selectedSettingId_, 1).isEmpty()) {
        emit pressHome();
        setFilterMode(AllPresets, filterValue_);
        return;
    }
    selectNeighbour(1);
}

void SettingsScene::SelectPreviousSetting()
{
    selectNeighbour(-1);
}

QString SettingsScene::neighbourOf(const QString& key, int step) const
{
    const QStringList keys = settingKeys();
    if (keys.isEmpty())
        return QString();
    const int at = keys.indexOf(key);
    // Without a reference, forward starts at the first and backward at the last.
    int index = at >= 0 ? at : (step > 0 ? -1 : int(keys.size()));
    for (int tries = 0; tries < keys.size(); ++tries) {
        index = (index + step + int(keys.size())) % int(keys.size());
        const QString& candidate = keys.at(index);
        SettingThumbnail* thumb = settings_.value(candidate);
        if (thumb && !thumb->isUnreadable() && isShownByFilter(candidate))
            return candidate;
    }
    return QString();
}

void SettingsScene::selectNeighbour(int step)
{
    const QString next = neighbourOf(selectedSettingId_, step);
    if (!next.isEmpty())
        setCurrentSetting(next, false, false, false);
}

void SettingsScene::AuditionNextSetting(const QString& settingId)
{
    const QString next = neighbourOf(settingId, 1);
    if (!next.isEmpty())
        emit navigateAudition(next);
}

void SettingsScene::AuditionPreviousSetting(const QString& settingId)
{
    const QString previous = neighbourOf(settingId, -1);
    if (!previous.isEmpty())
        emit navigateAudition(previous);
}

void SettingsScene::auditioningSettingBegan(const QString& settingId)
{
    SettingThumbnail* thumb = settings_.value(settingId);
    if (!thumb || auditionMarkers_.contains(settingId))
        return;
    auto* marker = new QGraphicsRectItem(thumb);
    marker->setFlag(QGraphicsItem::ItemStacksBehindParent);
    marker->setData(0, QStringLiteral("auditionMarker"));
    auditionMarkers_.insert(settingId, marker);
    updateAuditionMarkers();
}

void SettingsScene::auditioningSettingEnded(const QString& settingId)
{
    delete auditionMarkers_.take(settingId);
}

void SettingsScene::updateAuditionMarkers()
{
    static const QColor fill = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR11"))
                                                        : QColor(0x64, 0x64, 0x64);
    for (QGraphicsRectItem* marker : qAsConst(auditionMarkers_))
        shapeFrame(marker, fill);
}

void SettingsScene::updateSelectionBorder()
{
    static const QColor fill = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR12"))
                                                        : QColor(0x3d, 0x8e, 0xe8);
    if (selectionBorder_ && selectionBorder_->parentItem())
        shapeFrame(selectionBorder_, fill);
}

void SettingsScene::shapeFrame(QGraphicsRectItem* frame, const QColor& fill) const
{
    static const QColor outline = StyleManager::instance()
                                      ? StyleManager::instance()->color(QStringLiteral("Action"))
                                      : QColor(0x3d, 0x8e, 0xe8);
    auto* thumb = static_cast<SettingThumbnail*>(frame->parentItem());
    frame->setBrush(fill);
    if (presetStyle_ == NamesOnly) {
        frame->setPen(Qt::NoPen);
        frame->setRect(thumb->boundingRect().adjusted(0, 0, 1, -1));
        return;
    }
    // Around the picture, not its caption; the same width at any tile scale.
    const QSizeF tile = thumb->tileSize();
    const qreal scale = thumb->scale() > 0 ? thumb->scale() : 1;
    const qreal g = 5 / scale;
    frame->setPen(QPen(outline, 2));
    frame->setRect(QRectF(-g, -g, tile.width() + 2 * g - 1, tile.height() + 2 * g - 1));
}

void SettingsScene::enableDelayedHovering()
{
    hoverEnabled_ = true;
    const QString pending = pendingHoverId_;
    pendingHoverId_.clear();
    if (!pending.isEmpty())
        startHoverPreview(pending);
}

void SettingsScene::setHoverPreviewAllowed(bool allowed)
{
    hoverPreviewAllowed_ = allowed;
    if (!allowed)
        endHoverPreview();
}

void SettingsScene::startHoverPreview(const QString& settingId)
{
    // The preview area shows the auditioned presets, not a hovered one.
    if (!hoverPreviewAllowed_ || isAuditioning() || !canRender())
        return;
    if (!hoverEnabled_) {
        pendingHoverId_ = settingId;
        if (!hoverDelayTimer_->isActive())
            hoverDelayTimer_->start();
        return;
    }
    SettingThumbnail* thumb = settings_.value(settingId);
    if (!settingId.isEmpty() && (!thumb || thumb->isUnreadable()))
        return;
    if (hoverPreviewActive_) {
        if (!settingId.isEmpty() && !hoveredSettingId_.isEmpty() && window()) {
            // Every preset starts from the image's own parameters.
            window()->endParameterPreview();
            window()->beginParameterPreview();
        }
    } else {
        emit hoveringPreviewChanged(true);
        if (window())
            window()->beginParameterPreview();
        hoverPreviewActive_ = true;
    }
    if (settingId.isEmpty() || !library_)
        return;
    MediaParams preview;
    if (!library_->loadSetting(settingId, preview)) {
        thumb->setUnreadable(true);
        return;
    }
    preview.setValue(EditKey::SettingModified, false);
    library_->applyMaskRule(preview);
    for (const char* code : kKeysNotPreviewed) {
        const QByteArray text(code);
        preview.removeValue(fourCharCode({text[0], text[1], text[2], text[3], 0}));
    }
    library_->sendParameters(preview);
    hoveredSettingId_ = settingId;
}

void SettingsScene::endHoverPreview()
{
    // A preview already on the image is always taken off again.
    if ((isAuditioning() || !canRender()) && !hoverPreviewActive_)
        return;
    if (hoverPreviewActive_) {
        if (window())
            window()->endParameterPreview();
        emit hoveringPreviewChanged(false);
    }
    hoverPreviewActive_ = false;
    hoveredSettingId_.clear();
    hoverEnabled_ = false;
    hoverDelayTimer_->stop();
    pendingHoverId_.clear();
}

void SettingsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseMoveEvent(event);
    SettingThumbnail* thumb = settings_.value(hoveredSettingId_);
    if (!thumb || mouseGrabberItem())
        return;
    const QRectF area = thumb->sceneBoundingRect().adjusted(-10, -30, 10, 10);
    if (!area.contains(event->scenePos()))
        endHoverPreview();
}

void SettingsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mousePressEvent(event);
    // Nothing took the press: it may have fallen into a gap between tiles.
    pressBetweenTiles_ = event->button() == Qt::LeftButton && !mouseGrabberItem()
                         && nearestTileAt(event->scenePos());
    if (pressBetweenTiles_)
        event->accept();
}

void SettingsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool between = pressBetweenTiles_ && event->button() == Qt::LeftButton;
    pressBetweenTiles_ = false;
    QGraphicsScene::mouseReleaseEvent(event);
    if (!between)
        return;
    // A gap is not a tile: it applies the nearest preset even while the
    // preview auditions.
    if (SettingThumbnail* nearest = nearestTileAt(event->scenePos()))
        nearest->apply();
}

SettingThumbnail* SettingsScene::nearestTileAt(const QPointF& scenePos) const
{
    for (Category* each : categories_) {
        // Anywhere in the open grid, its margins too.
        if (!each->gridRect.contains(scenePos))
            continue;
        // The best distance is kept whole; ties keep the earlier tile.
        SettingThumbnail* best = nullptr;
        qint64 bestDistance = 10000000;
        for (const QString& key : each->keys) {
            SettingThumbnail* thumb = settings_.value(key);
            if (!thumb || !thumb->isVisible())
                continue;
            // A tile's picture, without its caption; a name row whole.
            const QRectF picture = thumb->isNamesOnly() ? thumb->boundingRect()
                                                        : QRectF(QPointF(0, 0), QSizeF(thumb->tileSize()));
            const QPointF d = thumb->mapToScene(picture.center()) - scenePos;
            const qint64 distance = qint64(d.x() * d.x() + d.y() * d.y());
            if (distance < bestDistance) {
                best = thumb;
                bestDistance = distance;
            }
        }
        return best;
    }
    return nullptr;
}

// ---------------------------------------------------------------- search

QStringList SettingsScene::searchTerms(const QString& text)
{
    QStringList terms;
    QString term;
    bool quoted = false;
    auto finish = [&](bool trim) {
        const QString done = trim ? term.trimmed() : term;
        if (!done.isEmpty())
            terms << done;
        term.clear();
    };
    for (const QChar c : text.trimmed()) {
        if (c == QLatin1Char('"')) {
            if (quoted)
                finish(false);
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('.'))) {
            finish(true);
        } else {
            term += c;
        }
    }
    finish(true);
    return terms;
}

bool SettingsScene::matchesAtWordStart(const QString& text, const QString& term)
{
    if (term.isEmpty())
        return false;
    for (int at = text.indexOf(term, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(term, at + 1, Qt::CaseInsensitive)) {
        if (at == 0)
            return true;
        const QChar before = text.at(at - 1);
        const ushort code = before.unicode();
        const bool wordCharacter = code < 128 ? ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')
                                                 || (code >= '0' && code <= '9'))
                                              : before.isLetterOrNumber();
        if (!wordCharacter)
            return true;
    }
    return false;
}

void SettingsScene::setFilterText(const QString& text)
{
    filterText_ = text.trimmed();
    const QStringList terms = searchTerms(filterText_);
    // A text of quotes or full stops alone names nothing: the earlier
    // result stays.
    if (!filterText_.isEmpty() && terms.isEmpty())
        return;
    if (terms.isEmpty()) {
        filteredOut_.clear();
        for (Category* each : categories_) {
            const auto saved = savedExpansion_.constFind(each->header->name());
            if (saved == savedExpansion_.constEnd())
                continue;
            if (saved.value())
                each->header->ensureExpanded();
            else
                each->header->ensureCollapsed();
        }
        savedExpansion_.clear();
        relayout();
        return;
    }
    if (savedExpansion_.isEmpty()) {
        for (Category* each : categories_)
            savedExpansion_.insert(each->header->name(), each->header->isExpanded());
    }
    filteredOut_.clear();
    for (Category* each : categories_) {
        for (const QString& key : each->keys) {
            SettingThumbnail* thumb = settings_.value(key);
            if (!thumb || !passesFilter(key))
                continue;
            const QString searched = each->header->name() + QLatin1Char(' ') + thumb->name() + QLatin1Char(' ')
                                     + thumb->description();
            const bool found = std::any_of(terms.cbegin(), terms.cend(),
                                           [&](const QString& term) { return matchesAtWordStart(searched, term); });
            if (!found)
                filteredOut_.insert(key);
        }
    }
    relayout();
    // Every category with a match opens, so the matches are in view; in
    // solo mode only the first, unless one is open already.
    const bool solo = soloModeAction_ && soloModeAction_->isChecked();
    QList<CategoryObject*> visible;
    for (Category* each : categories_)
        if (each->header->isVisible())
            visible << each->header;
    if (solo) {
        const bool anyOpen = std::any_of(visible.cbegin(), visible.cend(),
                                         [](CategoryObject* header) { return header->isExpanded(); });
        if (!anyOpen && !visible.isEmpty())
            visible.first()->ensureExpanded();
    } else {
        for (CategoryObject* header : qAsConst(visible))
            header->ensureExpanded();
    }
    relayout();
}

// ---------------------------------------------------------------- preset actions

SettingsManager* SettingsScene::library() const
{
    return library_;
}

void SettingsScene::toggleFavorite(const QString& key)
{
    if (library_ && settings_.contains(key))
        library_->toggleFavorite(key);
}

void SettingsScene::requestDeleteSetting(const QString& key)
{
    // The tile that asked may be in its own event handler: it goes later.
    // The library's scan is not waited for here: the window never waits on
    // files; a preset the scan has not reached is simply not deleted yet.
    QPointer<SettingsManager> library = library_;
    QTimer::singleShot(0, this, [this, library, key] {
        if (!library)
            return;
        if (key == selectedSettingId_)
            library->deleteSelectedSetting();
        else
            library->deleteSetting(key, false);
    });
}

// ---------------------------------------------------------------- filter modes

bool SettingsScene::isShownByFilter(const QString& key) const
{
    return !filteredOut_.contains(key) && passesFilter(key);
}

bool SettingsScene::passesFilter(const QString& key) const
{
    const SettingThumbnail* thumb = settings_.value(key, nullptr);
    if (!thumb)
        return false;
    const bool recent = thumb->data(fourCharCode("recs")).toBool();
    if (standalone_ && recent)
        return false;
    switch (filterMode_) {
    case ByLook:
        return thumb->data(fourCharCode("FiMO")).toInt() == filterValue_;
    case Favourites:
        return thumb->data(fourCharCode("favs")).toBool();
    case UserPresets:
        // The user's own presets, not their recently used copies.
        return thumb->data(fourCharCode("SEus")).toBool() && !recent;
    case RecentlyUsed:
        return recent;
    default:
        return true;
    }
}

void SettingsScene::setFilterMode(int mode, int value)
{
    if (mode < AllPresets || mode > RecentlyUsed)
        mode = AllPresets;
    filterMode_ = mode;
    if (mode == ByLook)
        filterValue_ = value;
    applyFilter();
    emit filterModeChanged(filterMode_, filterValue_);
}

void SettingsScene::showAll()
{
    setFilterMode(AllPresets, filterValue_);
}

void SettingsScene::showColor()
{
    setFilterMode(ByLook, fourCharCode("e4cf"));
}

void SettingsScene::showBlackAndWhite()
{
    setFilterMode(ByLook, fourCharCode("e4bw"));
}

void SettingsScene::categoryHelperUpdated(const QVariant& helperValue)
{
    setFilterMode(ByLook, helperValue.toInt());
}

void SettingsScene::showFavorite()
{
    setFilterMode(Favourites, filterValue_);
}

void SettingsScene::showUser()
{
    setFilterMode(UserPresets, filterValue_);
}

void SettingsScene::showRecent()
{
    setFilterMode(RecentlyUsed, filterValue_);
}

void SettingsScene::setFileImport(std::function<bool(const QMimeData*)> accepts,
                                  std::function<bool(const QList<QUrl>&)> import)
{
    acceptsFiles_ = std::move(accepts);
    importFiles_ = std::move(import);
}

void SettingsScene::takeFileDrag(QGraphicsSceneDragDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    if (!standalone_ || !importFiles_ || !data || !data->hasUrls() || (acceptsFiles_ && !acceptsFiles_(data))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void SettingsScene::dropFiles(QGraphicsSceneDragDropEvent* event)
{
    takeFileDrag(event);
    if (!event->isAccepted())
        return;
    if (!importFiles_(event->mimeData()->urls()))
        LogToConsole(QStringLiteral("SettingsScene: the files dropped on the preset browser were not imported"));
}

void SettingsScene::setStandalone(bool standalone)
{
    standalone_ = standalone;
    if (standalone_ && filterMode_ == RecentlyUsed)
        filterMode_ = AllPresets;
    relayout();
}

void SettingsScene::applyFilter()
{
    // Categories opened for the recently used tab are not the user's choice.
    const bool wasApplying = applyingFilter_;
    applyingFilter_ = true;
    if (!filterText_.isEmpty())
        setFilterText(filterText_);
    relayout();
    if (filterMode_ == RecentlyUsed) {
        // The few recent presets are shown open; closed again on leaving.
        for (Category* each : categories_) {
            if (each->header->isVisible() && !each->header->isExpanded()) {
                autoExpanded_ << each->header;
                each->header->ensureExpanded();
            }
        }
    } else {
        for (CategoryObject* header : qAsConst(autoExpanded_))
            header->ensureCollapsed();
        autoExpanded_.clear();
    }
    relayout();
    applyingFilter_ = wasApplying;
    setFocusItem(nullptr, Qt::OtherFocusReason);
    // The selected preset, when the tab shows it, is opened and scrolled to.
    revealSelected();
}

// ---------------------------------------------------------------- scrolling

void SettingsScene::scrollToItem(const QGraphicsItem* item, int margin)
{
    if (item)
        emit requestScrollIntoView(item->mapToScene(item->boundingRect()).boundingRect(), margin);
}

void SettingsScene::scrollSelectedIntoView()
{
    if (SettingThumbnail* thumb = settings_.value(selectedSettingId_))
        scrollToItem(thumb, 50);
}

void SettingsScene::scrollSelectedIntoViewWhenHidden()
{
    SettingThumbnail* thumb = settings_.value(selectedSettingId_);
    if (!thumb)
        return;
    const QRectF rect = thumb->mapToScene(thumb->boundingRect()).boundingRect();
    const QList<QGraphicsView*> shown = views();
    const bool inSight = !shown.isEmpty() && shown.first()->isVisible() && shownSceneArea().contains(rect);
    if (!inSight)
        scrollToItem(thumb, 50);
}

void SettingsScene::scrollItemIntoView(const QGraphicsItem* item)
{
    if (!item)
        return;
    // With room above for the title.
    const QRectF rect = item->mapToScene(item->boundingRect()).boundingRect();
    emit requestScrollIntoView(rect.adjusted(0, -30, 0, 0), 0);
}

// ---------------------------------------------------------------- solo mode

void SettingsScene::setSoloModeAction(QAction* action)
{
    if (soloModeAction_)
        soloModeAction_->disconnect(this);
    soloModeAction_ = action;
    if (!action)
        return;
    soloModeChanged(action->isChecked());
    connect(action, &QAction::triggered, this, &SettingsScene::soloModeChanged);
}

void SettingsScene::soloModeChanged(bool solo)
{
    if (!solo)
        return;
    bool kept = false;
    for (Category* each : categories_) {
        if (!each->header->isExpanded())
            continue;
        if (kept)
            each->header->ensureCollapsed();
        kept = true;
    }
    relayout();
    saveExpandedCategories();
}

void SettingsScene::categoryToggled(CategoryObject* header, bool expanded)
{
    if (expanded && soloModeAction_ && soloModeAction_->isChecked()) {
        for (Category* each : categories_)
            if (each->header != header && each->header->isExpanded())
                each->header->ensureCollapsed();
    }
    relayout();
    saveExpandedCategories();
    emit categoryExpandedCollapsed(expanded);
}

bool SettingsScene::isAnyCategoryAnimating() const
{
    return std::any_of(categories_.cbegin(), categories_.cend(), [](const Category* each) {
        return each->header->isVisible() && each->header->direction() != 0;
    });
}

void SettingsScene::expandCollapseAll(int state)
{
    if (state == 1) {
        for (Category* each : categories_)
            each->header->ensureCollapsed();
    } else if (state == 0) {
        // Opening everything leaves solo mode.
        if (soloModeAction_ && soloModeAction_->isChecked())
            soloModeAction_->activate(QAction::Trigger);
        for (Category* each : categories_)
            each->header->ensureExpanded();
    } else {
        return;
    }
    relayout();
    saveExpandedCategories();
}

// ---------------------------------------------------------------- layout

QSize SettingsScene::computeThumbnailSize(int viewWidth, int columns, const QSize& image)
{
    const int cols = std::max(1, columns);
    // The columns share the room left by the margin and the gaps, rounded.
    const int width = std::max(1, int(std::floor(double(viewWidth - kLeftMargin - kGap * cols) / cols + 0.5)));
    if (image.width() <= 0 || image.height() <= 0)
        return QSize(width, width);
    const double aspect = double(image.width()) / image.height();
    // A strip of an image would make a tile many screens tall, or a line:
    // very tall ones get ten times their width, very wide ones at most
    // their own height.
    if (aspect <= 0.1) {
        const int side = std::min(width, image.width());
        return QSize(side, 10 * side);
    }
    int height = qRound(double(width) * image.height() / image.width());
    if (aspect > 10)
        height = std::min(int(qint64(width) * image.height() / image.width()), image.height());
    return QSize(width, std::max(1, height));
}

QSize SettingsScene::thumbnailSize() const
{
    return computeThumbnailSize(viewWidth_, presetStyle_, imageSize_);
}

void SettingsScene::setPresetStyle(int style)
{
    // A style out of range is ignored.
    if (style < NamesOnly || style > ThreeColumns || style == presetStyle_)
        return;
    presetStyle_ = style;
    relayout();
    // The selected preset moved with the new layout: it is brought back
    // into sight.
    revealSelected();
}

void SettingsScene::revealSelected()
{
    SettingThumbnail* thumb = settings_.value(selectedSettingId_);
    Category* category = categoryOf(selectedSettingId_);
    if (!thumb || !category || !isShownByFilter(selectedSettingId_))
        return;
    category->header->ensureExpanded();
    // An opening category scrolls once it is open, at its final size.
    if (isAnyCategoryAnimating())
        pendingRevealSelected_ = true;
    else
        QTimer::singleShot(0, this, &SettingsScene::scrollSelectedIntoView);
}

void SettingsScene::categoryAnimationFinished(CategoryObject* header)
{
    // In solo mode the category just opened shows its title at the top.
    const bool revealHeader = header->isExpanded() && soloModeAction_ && soloModeAction_->isChecked();
    if (pendingRevealSelected_) {
        pendingRevealSelected_ = false;
        if (!selectedSettingId_.isEmpty() && !isAnyCategoryAnimating())
            QTimer::singleShot(0, this, &SettingsScene::scrollSelectedIntoView);
    } else if (revealHeader) {
        QPointer<CategoryObject> shown = header;
        QTimer::singleShot(0, this, [this, shown] { scrollItemIntoView(shown); });
    }
    scheduleVisibleUpdate();
}

void SettingsScene::setViewWidth(int width)
{
    if (width <= 0)
        return;
    const bool first = !widthKnown_;
    widthKnown_ = true;
    if (width == viewWidth_ && !first)
        return;
    viewWidth_ = width;
    // The tiles in view render once the resizing has rested.
    resizeClock_.restart();
    if (!iconSizeTimer_->isActive())
        iconSizeTimer_->start();
    relayout();
    if (first && currentItem_) {
        // The image came before the width: it is taken up now.
        const MediaItemPtr kept = currentItem_;
        currentItem_.reset();
        setCurrentItem(kept);
    }
}

void SettingsScene::triggerNewIconSize()
{
    if (resizeClock_.isValid() && resizeClock_.elapsed() < kSettleMs)
        return;
    iconSizeTimer_->stop();
    scheduleVisibleUpdate();
}

void SettingsScene::viewScrolled()
{
    scrollClock_.restart();
    if (!rectChangeTimer_->isActive())
        rectChangeTimer_->start();
}

void SettingsScene::triggerRectChangeAction()
{
    if (scrollClock_.isValid() && scrollClock_.elapsed() < kSettleMs)
        return;
    rectChangeTimer_->stop();
    scheduleVisibleUpdate();
}

void SettingsScene::setImageSize(const QSize& size)
{
    if (size.isEmpty() || size == imageSize_)
        return;
    imageSize_ = size;
    relayout();
}

void SettingsScene::relayout()
{
    const bool namesOnly = presetStyle_ == NamesOnly;
    const int columns = namesOnly ? 1 : presetStyle_;
    // Name rows span the category's grid, which starts a unit left of the
    // header; their star and name are inset within the row.
    const QSize tile = namesOnly ? QSize(viewWidth_ - 1, kNameRow) : thumbnailSize();
    // Columns: a 20-unit left margin, gaps of 10 and a 20-unit caption under
    // each picture; name rows overlap their neighbours by one unit.
    const int rowStep = namesOnly ? kNameRow : tile.height() + kGap + kCaptionHeight;
    // The first header keeps a 3-unit gap from the top edge.
    qreal y = 3;
    bool placed = false;
    for (Category* each : categories_) {
        each->gridRect = QRectF();
        QStringList shown;
        for (const QString& key : each->keys) {
            if (isShownByFilter(key))
                shown << key;
            else if (SettingThumbnail* thumb = settings_.value(key))
                thumb->setVisible(false);
        }
        // A search or a tab that leaves a category empty hides it too.
        each->header->setVisible(!shown.isEmpty());
        if (!each->header->isVisible())
            continue;
        placed = true;
        each->header->setWidth(viewWidth_);
        each->header->setPos(0, y);
        // While the header animates, the grid grows from or shrinks into its
        // origin under the header; collapsed its tiles are hidden.
        const qreal scale = each->header->tileScale();
        const bool open = scale > CategoryObject::kCollapsedScale;
        const QPointF origin = QPointF(0, y) + CategoryObject::kGridOrigin;
        for (int i = 0; i < shown.size(); ++i) {
            SettingThumbnail* thumb = settings_.value(shown.at(i));
            if (!thumb)
                continue;
            thumb->setVisible(open);
            thumb->setTileSize(tile, namesOnly);
            thumb->setScale(open ? scale : 1);
            const int column = i % columns;
            const int row = i / columns;
            thumb->setData(fourCharCode("kccl"), open ? column : -1);
            const QPointF inGrid = namesOnly ? QPointF(0, row * rowStep)
                                             : QPointF(column * tile.width() + (column + 1) * kGap + kGap,
                                                       row * rowStep + kGap);
            thumb->setPos(origin + scale * inGrid);
        }
        const int rows = (int(shown.size()) + columns - 1) / columns;
        const int gridHeight = namesOnly ? rows * rowStep + 1 : rows * rowStep + kGap;
        if (open)
            each->gridRect = QRectF(origin, QSizeF(viewWidth_, gridHeight) * scale);
        // The header, then the grid at its scale, and 5 more below an open one.
        y += each->header->headerHeight() + scale * gridHeight;
        if (open)
            y += 5;
    }
    setSceneRect(0, 0, placed ? viewWidth_ : 1, y);
    // While the width is still changing the renders wait for it to rest.
    const bool resizing = iconSizeTimer_->isActive();
    // The first view's bar: its range the height beyond the view, a page
    // at least the view's height.
    if (!views().isEmpty()) {
        QGraphicsView* view = views().first();
        const int height = view->height();
        const int maximum = int(y - height);
        view->verticalScrollBar()->setRange(0, maximum);
        if (height > 0)
            view->verticalScrollBar()->setPageStep(std::max(height, int(maximum * 20.0 / height)));
    }
    if (!resizing)
        scheduleVisibleUpdate();
    updateSelectionBorder();
    updateAuditionMarkers();
}
