/*
 * Shows one image at a time, with a bar of controls above a graphics view and its scene. load ties
 * the view to a thumbnail, whose signals and index then drive it until unload cuts the tie. While
 * no thumbnail is set, data changes, label updates and context menu requests are ignored.
 * MainWidget lends the tool items: the view takes them when its thumbnail becomes current and
 * gives them back when it stops being so.
 */
#include "MainView.h"

#include "ClickableWidget.h"
#include "ThumbnailModel.h"
#include "ImageMediaItem.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "ThumbnailModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kWholeItemRole = 320;

}  // namespace

MainView::MainView(int index, MainWidget* parent, RequestServer* server)
    : QWidget(parent), m_index(index), m_indexText(QString::number(index)), m_mainWidget(parent)
{
    // Index 2 gives the object name "MainView-2".
    setObjectName(QStringLiteral("%1-%2").arg(QStringLiteral("MainView"), m_indexText));
    setAcceptDrops(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_controls = new ClickableWidget(this);
    m_controls->setObjectName(QStringLiteral("controls"));
    m_controls->setProperty("MainViewControls", true);
    m_controls->setProperty("HighlightState", 0);
    m_layout->addWidget(m_controls);
    auto* bar = new QHBoxLayout(m_controls);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    connect(m_controls, &ClickableWidget::clicked, this, &MainView::controlsClicked);
    connect(m_controls, &ClickableWidget::toggleClicked, this, &MainView::controlsToggleClicked);
    connect(m_controls, &ClickableWidget::extendClicked, this, &MainView::controlsExtendClicked);
    connect(m_controls, &ClickableWidget::dragStarted, this, &MainView::controlsDragStarted);
    m_filenameLabel = new QLabel(m_controls);
    m_filenameLabel->setObjectName(QStringLiteral("filenameLabel"));
    m_filenameLabel->setFixedHeight(24);
    m_presetLabel = new QLabel(m_controls);
    m_presetLabel->setObjectName(QStringLiteral("presetLabel"));
    m_presetLabel->setFixedHeight(24);
    bar->addWidget(m_filenameLabel);
    bar->addWidget(m_presetLabel);
    bar->addStretch();
    m_beforeAfterButton = new QToolButton(m_controls);
    m_beforeAfterButton->setObjectName(QStringLiteral("beforeAfterButton"));
    m_beforeAfterButton->setCheckable(true);
    m_beforeAfterButton->setToolTip(tr("Show Original"));
    m_beforeAfterButton->hide();
    bar->addWidget(m_beforeAfterButton);
    m_controls->hide();

    m_graphicsView = new MainGraphicsView(m_mainWidget && m_mainWidget->hasInfoOverlay(), this);
    m_graphicsView->setObjectName(QStringLiteral("graphicsView"));
    m_layout->addWidget(m_graphicsView);

    m_scene = new MainScene(m_indexText, this, server);
    m_scene->setMainView(this);
    m_graphicsView->setScene(m_scene);

    connect(m_scene, &MainScene::showOriginalChanged, m_beforeAfterButton, &QToolButton::setChecked);
    // This pair cannot loop: setChecked does not emit clicked, so a change that starts in the
    // scene ends at the button.
    connect(m_beforeAfterButton, &QToolButton::clicked, m_scene, &MainScene::setShowOriginal);

    // A failed render leaves an older image on screen: say so over it.
    m_failedNotice = new QLabel(tr("Preview could not be rendered"), m_graphicsView);
    m_failedNotice->setObjectName(QStringLiteral("renderFailedNotice"));
    m_failedNotice->setAlignment(Qt::AlignCenter);
    m_failedNotice->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 160); color: #d8d8d8; padding: 4px;"));
    m_failedNotice->hide();
    // The notice is a child of the graphics view but in no layout, so it has to be placed by hand,
    // here and after each resize.
    connect(m_scene, &MainScene::renderFailedChanged, this, [this](bool failed) {
        m_failedNotice->setVisible(failed);
        placeFailedNotice();
    });
}

void MainView::placeFailedNotice()
{
    m_failedNotice->adjustSize();
    // Centred near the top: a 200 pixel notice in an 800 pixel view starts at x = 300.
    m_failedNotice->move((m_graphicsView->width() - m_failedNotice->width()) / 2, 8);
    m_failedNotice->raise();
}

void MainView::setModel(QAbstractItemModel* model)
{
    // The first model stays for good. Later calls return here, so dataChanged is connected once.
    if (m_model || !model)
        return;
    m_model = model;
    connect(model, &QAbstractItemModel::dataChanged, this, &MainView::onDataChanged);
    m_graphicsView->setModel(model);
}

void MainView::setWindowColorProfile(ColorManager::ColorProfilePtr profile)
{
    m_scene->setWindowColorProfile(std::move(profile));
}

ColorManager::ColorProfilePtr MainView::windowColorProfile() const
{
    return m_scene->windowColorProfile();
}

void MainView::disconnectThumbnail()
{
    // Cuts just the connections from the thumbnail to this view; its other receivers keep theirs.
    if (m_thumbnail)
        disconnect(m_thumbnail, nullptr, this, nullptr);
}

// Every check comes before the first change of state, so a rejected thumbnail leaves the image
// shown so far, and its connections, untouched. A loaded view can be loaded again without an
// unload.
void MainView::load(ThumbnailModel* thumbnail, const QPixmap& placeholder)
{
    if (!thumbnail || !thumbnail->persistentIndex().isValid())
        return;
    const QModelIndex index = thumbnail->persistentIndex();
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    if (!item || item->id().isNull() || item->itemType() != MediaItem::ImageItem)
        return;
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image)
        return;
    // Without this, loading the same thumbnail twice would connect its signals twice, and the old
    // thumbnail could still drive the view.
    disconnectThumbnail();
    m_thumbnail = thumbnail;
    connect(thumbnail, &ThumbnailModel::currentChanged, this, &MainView::onCurrentChanged);
    connect(thumbnail, &ThumbnailModel::selectedChanged, this, &MainView::onSelectedChanged);
    // Acts only on a difference: a view that goes from one current thumbnail to another keeps its
    // tool items.
    if (m_hostsToolItems != thumbnail->isCurrent()) {
        if (m_hostsToolItems)
            releaseToolItems();
        else
            takeToolItems();
    }
    m_graphicsView->setIndex(index);
    m_scene->setMediaItem(image, placeholder);
    updateFilenameLabel();
    // The audition setting is handed over after the media item it applies to. Only a view that
    // auditions nothing offers the before/after button.
    if (!m_auditioningSettingId.isEmpty())
        m_scene->setAuditionSettingId(m_auditioningSettingId);
    else
        m_beforeAfterButton->show();
}

// With keep set, the tool items stay here and m_hostsToolItems stays true. The next load then
// keeps them for a current thumbnail or releases them for another.
void MainView::unload(bool keep)
{
    if (!m_thumbnail)
        return;
    disconnectThumbnail();
    if (!keep && m_hostsToolItems)
        releaseToolItems();
    m_filenameLabel->clear();
    m_presetLabel->clear();
    m_beforeAfterButton->hide();
    if (!m_auditioningSettingId.isEmpty()) {
        // Cleared before the signal, so a slot that looks at the view already finds it without an
        // audition setting.
        m_auditioningSettingId.clear();
        emit auditioningSettingIdChanged(QString());
    }
    m_graphicsView->setIndex(QModelIndex());
    m_scene->clearMediaItem(keep);
    m_thumbnail = nullptr;
}

void MainView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    if (!m_thumbnail)
        return;
    const QPersistentModelIndex& index = m_thumbnail->persistentIndex();
    // Row numbers compare only under the same parent. For an image in row 5, a change of rows 3 to
    // 7 passes and one of rows 6 to 7 does not.
    if (topLeft.parent() != index.parent() || index.row() < topLeft.row() || index.row() > bottomRight.row())
        return;
    // By Qt's convention an empty role list means that anything may have changed, so it redraws
    // and also refreshes the label.
    if (roles.isEmpty() || MediaItemsModel::rolesAffectImage(roles) || roles.contains(MediaItemsModel::FileNameRole))
        m_scene->triggerRedraw();
    if (roles.isEmpty() || roles.contains(MediaItemsModel::FileNameRole) || roles.contains(MediaItemsModel::CopyNameRole))
        updateFilenameLabel();
    // This role has to be named; an empty list ends with the two steps above.
    if (roles.contains(kWholeItemRole))
        m_scene->mediaItemChanged(m_scene->mediaItem());
}

void MainView::updateFilenameLabel()
{
    if (!m_thumbnail || !m_mainWidget || !m_mainWidget->hasInfoOverlay())
        return;
    const QModelIndex index = m_thumbnail->persistentIndex();
    QString text = index.data(MediaItemsModel::FileNameRole).toString();
    // The copy name is added to the text in place. If the index belongs to another kind of model,
    // the cast gives null and the plain file name is shown.
    if (auto* items = qobject_cast<const MediaItemsModel*>(index.model()))
        items->appendCopyName(index, text);
    m_filenameLabel->setText(text);
}

void MainView::onCurrentChanged(bool current)
{
    if (current) {
        // Does nothing if load already took the items, but the rectangle and zoom state are still
        // sent for the view that is now current.
        takeToolItems();
        m_scene->sendRectangle();
        m_scene->sendZoomState();
    } else if (m_hostsToolItems) {
        releaseToolItems();
    }
}

void MainView::onSelectedChanged(bool) {}

void MainView::takeToolItems()
{
    if (m_hostsToolItems)
        return;
    const QList<QGraphicsItem*> items = m_mainWidget ? m_mainWidget->takeToolItems(this) : QList<QGraphicsItem*>();
    // With no items to take, the flag stays false, so a later load or change of current tries
    // again.
    if (items.isEmpty())
        return;
    m_scene->setToolItems(items);
    m_hostsToolItems = true;
}

void MainView::releaseToolItems()
{
    if (!m_hostsToolItems)
        return;
    // The scene lets go of the items before MainWidget hears that this view no longer has them.
    m_scene->clearToolItems();
    if (m_mainWidget)
        m_mainWidget->clearToolView(this);
    m_hostsToolItems = false;
}

void MainView::showContextMenu(const QPoint& globalPos)
{
    if (!m_thumbnail || !m_mainWidget)
        return;
    m_mainWidget->showViewContextMenu(globalPos, m_thumbnail->persistentIndex(), m_auditioningSettingId);
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Measured on the graphics view and not on this widget, because the bar takes part of the
    // height when it is visible.
    m_scene->setViewRect(QRect(QPoint(0, 0), m_graphicsView->size()));
    placeFailedNotice();
}
