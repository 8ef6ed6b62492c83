// Small services of the window: its tips, the warnings of an external-editor
// launch about files that cannot go back to the host, dropping what was
// rendered of one item, and the offer to copy from a card just mounted.
#include "FilterWindow.h"

#include "Analytics.h"
#include "BaseGraphicsApplication.h"
#include "FileCopyDialog.h"
#include "FileTypes.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailWidget.h"
#include "TipManager.h"
#include "WindowConfiguration.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

void FilterWindow::registerTips()
{
    if (!m_tips)
        return;
    m_tips->registerTip(QStringLiteral("NeutralBrush"),
                        tr("You are using an empty brush! Select a preset or make adjustments in any editing panel."));
    m_tips->registerTip(QStringLiteral("EmptyMask"),
                        tr("Adjustments will not be visible with an empty mask. Invert the mask or add brush strokes."));
    m_tips->registerTip(QStringLiteral("BlendBaseBlackAndWhite"),
                        tr("When Blend Base is set to Black & White, your adjustments are blended with a Black & White "
                           "rendition of the base image. If this is not what you intend, change Blend Base to Color."));
    m_tips->registerTip(QStringLiteral("VirtualCopiesIgnored"),
                        tr("Virtual copies are ignored when performing file operations."));
    m_tips->registerTip(QStringLiteral("VideoEdit"), tr("Adjustments cannot be applied to videos."));
    // The total reset is held with Alt on this desktop.
    m_tips->registerTip(QStringLiteral("CameraProfileReset"),
                        tr("Camera Preset applied. Hold '%1' while clicking Reset for a total reset.").arg(tr("Alt")));
    m_tips->restoreSettings();
}

void FilterWindow::beginExternalEditorChecks()
{
    if (!m_model)
        return;
    const int rows = m_model->rowCount(QModelIndex());
    if (rows > 0)
        externalEditorCheckRowsInserted(QModelIndex(), 0, rows - 1);
    m_modelConnections << connect(m_model, &QAbstractItemModel::rowsInserted, this,
                                  &FilterWindow::externalEditorCheckRowsInserted);
}

void FilterWindow::externalEditorCheckRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!m_model || last < first)
        return;
    bool raw = false;
    bool psd = false;
    for (int row = first; row <= last; ++row) {
        const int type
            = fileTypeForPath(m_model->data(m_model->index(row, 0, parent), MediaItemsModel::FileNameRole).toString());
        raw = raw || type == 1 || type == 2 || type == 7;
        psd = psd || type == 9;
    }
    if (raw && !m_rawWarningShown) {
        m_rawWarningShown = true;
        QTimer::singleShot(0, this, [this] {
            warn(tr("RAW Files Warning"), tr("RAW files cannot be exported back to the host program"));
        });
    }
    if (psd && !m_psdWarningShown) {
        m_psdWarningShown = true;
        QTimer::singleShot(0, this, [this] {
            warn(tr("PSD Files Warning"), tr("PSD files cannot be exported back to the host program - use TIFF or "
                                             "JPEG instead, or edit in Lumivane as a standalone application"));
        });
    }
}

void FilterWindow::warn(const QString& title, const QString& text)
{
    if (m_warningShower)
        m_warningShower(title, text);
    else
        LvMessageBox::warning(this, title, text);
}

void FilterWindow::invalidateThisItem(QUuid itemID)
{
    const QModelIndex index = m_model ? m_model->indexForUuid(itemID) : QModelIndex();
    const MediaItemPtr item = index.isValid() ? m_model->mediaItem(index) : MediaItemPtr();
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    // The preview forgets what it shows of the item, its size included.
    if (image && !itemID.isNull() && previewArea())
        previewArea()->invalidateItem(image);
    // What shows the current item elsewhere draws it afresh, a video's too.
    if (item && item == currentMediaItem())
        refreshViewsOfCurrentItem();
    // Renders of an item the model no longer holds (or of a video) go too:
    // the cache knows them by uuid alone.
    if (image)
        MediaCache::instance()->invalidate(*image);
    else if (!itemID.isNull())
        MediaCache::instance()->invalidate(ImageMediaItem(itemID, 0, 0, QSize()));
    emit itemInvalidated(itemID);
}

void FilterWindow::OnDiskArrival(QFileInfoList fileInfoList)
{
    // A card that arrives while the window closes, or outside the catalog
    // program, is left alone.
    if (!m_standaloneLaunch)
        return;
    if (SharedSettings().value(QStringLiteral("FilterDialog/DisableIngest"), false).toBool())
        return;
    QStringList folders;
    for (const QFileInfo& volume : qAsConst(fileInfoList))
        folders << FileCopyDialog::findCameraFolders(volume, m_removableTest);
    if (folders.isEmpty())
        return;
    if (m_cardOffer)
        m_cardOffer(folders);
    else
        copyPhotosFromCard(folders);
}

void FilterWindow::copyPhotosFromCard(const QStringList& folders)
{
    // The destination, naming and workspace presets come with the window's
    // assembly; until then the dialog works from its own settings.
    FileCopyDialog::copyFromCard(folders, nullptr, nullptr, nullptr, nullptr, m_diskArrival, nullptr, this);
}

void FilterWindow::showOutOfMemoryMessage()
{
    if (m_outOfMemoryShown)
        return;
    Analytics::track(QStringLiteral("Error"), QStringLiteral("Out of Memory"));
    m_outOfMemoryShown = true;
    const QString title = tr("Out of memory");
    const QString text =
        tr("The program ran out of memory while opening a file. Some images will not be displayed properly.");
    if (m_warningShower)
        m_warningShower(title, text);
    else
        LvMessageBox::critical(this, title, text);
}

int FilterWindow::maxLabelWidth(const QStringList& texts)
{
    // Measured as a slider draws its label: with the style sheet's rules for
    // it and the 6 px it keeps to its right, so the widest is not clipped.
    QLabel label;
    label.setObjectName(QStringLiteral("SliderLabel"));
    label.setContentsMargins(0, 0, 6, 0);
    label.ensurePolished();
    int widest = 0;
    for (const QString& text : texts) {
        label.setText(text);
        widest = std::max(widest, label.sizeHint().width());
    }
    return widest + 3;
}

void FilterWindow::onRestartRequired()
{
    const QString title = tr("Restart Required");
    const QString text = tr("You must restart for this change to take effect");
    if (launchMode() != IHostAdapter::Standalone) {
        if (m_informationShower)
            m_informationShower(title, text);
        else
            LvMessageBox::information(this, title, text);
        return;
    }
    bool accepted = false;
    if (m_restartQuestion) {
        accepted = m_restartQuestion();
    } else {
        LvMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, this);
        QPushButton* now = box.addButton(tr("Restart Now"), QMessageBox::YesRole);
        QPushButton* later = box.addButton(tr("Restart Later"), QMessageBox::NoRole);
        box.setDefaultButton(later);
        box.exec();
        accepted = box.clickedButton() == now;
    }
    if (accepted)
        restartNow();
}

void FilterWindow::restartNow()
{
    if (auto* app = BaseGraphicsApplication::app())
        app->requestRestart();
    close();
}

namespace {

// The focus item of the scene of a focused graphics view.
QGraphicsItem* focusedSceneItem(QWidget* focus)
{
    auto* view = qobject_cast<QGraphicsView*>(focus);
    return view && view->scene() ? view->scene()->focusItem() : nullptr;
}

// Moves the cursor of a text item; false for any other item.
bool moveTextCursor(QGraphicsItem* item, QTextCursor::MoveOperation where)
{
    auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
    if (!text)
        return false;
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(where);
    text->setTextCursor(cursor);
    return true;
}

} // namespace

void FilterWindow::onRotateSelectedLeft()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        field->setCursorPosition(0);
        return;
    }
    QGraphicsItem* item = focusedSceneItem(focus);
    if (auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item)) {
        if (auto* field = qobject_cast<QLineEdit*>(proxy->widget())) {
            field->setCursorPosition(0);
            return;
        }
    }
    if (moveTextCursor(item, QTextCursor::Start))
        return;
    rotateSelected(true);
}

void FilterWindow::onRotateSelectedRight()
{
    // A line edit does not stop a turn to the right: only text items.
    if (moveTextCursor(focusedSceneItem(QApplication::focusWidget()), QTextCursor::End))
        return;
    rotateSelected(false);
}

void FilterWindow::rotateSelected(bool left)
{
    // The grid turns its selection; over the preview the filmstrip does.
    ThumbnailGroupView* view = nullptr;
    if (centralPage() == GridPage)
        view = m_gridView;
    else if (centralPage() == PreviewPage)
        view = filmstripView();
    else
        return;
    if (!view) {
        passOver(left ? QStringLiteral("rotate left") : QStringLiteral("rotate right"),
                 centralPage() == GridPage ? QStringLiteral("the thumbnail grid") : QStringLiteral("the filmstrip"));
        return;
    }
    if (left)
        view->onRotateSelectedLeft();
    else
        view->onRotateSelectedRight();
}

bool FilterWindow::isAuditioningInPreview() const
{
    return m_mainWidget && m_mainWidget->isActive() && m_mainWidget->isAuditioning();
}

bool FilterWindow::confirmEndAuditioning()
{
    if (!isAuditioningInPreview())
        return true;
    if (!m_mainWidget->confirmDiscardAuditions())
        return false;
    m_mainWidget->endAuditioning();
    return true;
}

void FilterWindow::auditionSetting(const QString& settingId)
{
    if (!m_mainWidget) {
        passOver(QStringLiteral("audition setting"), QStringLiteral("the preview area"));
        return;
    }
    if (!m_mainWidget->isActive())
        activatePreview();
    // The view that takes the preset blinks, so the user sees where it went.
    m_mainWidget->auditionSetting(settingId, true);
}

namespace {

bool holdsPoint(const QWidget* widget, const QPoint& global)
{
    return widget && widget->isVisible() && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(global);
}

bool isNoPoint(double value)
{
    return qFuzzyCompare(value, -1.0);
}

} // namespace

QPair<double, double> FilterWindow::imagePointAtGlobalPosition(bool flag, double x, double y)
{
    const QPoint global(qRound(x), qRound(y));
    ThumbnailGroupView* strip = filmstripView();
    // The secondary display shows the preview, and the filmstrip when its
    // bottom dock is on, whatever page the main window shows.
    if (isSecondaryDisplayOn()) {
        const WindowConfiguration* configuration = secondaryDisplayConfiguration();
        if (configuration && configuration->bottomDockAction()->isChecked() && holdsPoint(strip, global))
            return strip->imagePointAt(flag, x, y);
        if (m_mainWidget) {
            const QPointF point = m_mainWidget->normalizedImagePosAt(global);
            if (!isNoPoint(point.x()) || !isNoPoint(point.y()) || !m_gridView)
                return { point.x(), point.y() };
        }
        if (m_gridView)
            return m_gridView->imagePointAt(flag, x, y);
    }
    if (centralPage() == PreviewPage && holdsPoint(strip, global))
        return strip->imagePointAt(flag, x, y);
    if (centralPage() == PreviewPage && m_mainWidget) {
        const QPointF point = m_mainWidget->normalizedImagePosAt(global);
        return { point.x(), point.y() };
    }
    if (centralPage() == GridPage && m_gridView)
        return m_gridView->imagePointAt(flag, x, y);
    if (centralPage() == GridPage || centralPage() == PreviewPage)
        passOver(QStringLiteral("image point"), QStringLiteral("the grid and the preview area"));
    return { -1.0, -1.0 };
}

QPointF FilterWindow::imagePositionAt(const QPoint& global) const
{
    // The pages answer for themselves; const only in name.
    const auto point = const_cast<FilterWindow*>(this)->imagePointAtGlobalPosition(false, global.x(), global.y());
    return QPointF(point.first, point.second);
}

void FilterWindow::startBatchedChange()
{
    if (m_mainWidget)
        m_mainWidget->startBatch();
    else
        passOver(QStringLiteral("start batch"), QStringLiteral("the preview area"));
}

void FilterWindow::runUserSettingsImport()
{
    passOver(QStringLiteral("user settings import"), QStringLiteral("the general preferences"));
    showUIActionNotification(tr("Settings of earlier versions cannot be imported in this version"), 6000);
}

void FilterWindow::refreshViewsOfCurrentItem()
{
    if (ThumbnailWidget* navigator = navigatorThumbnail())
        navigator->refresh();
}
