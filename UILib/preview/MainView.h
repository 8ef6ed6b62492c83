#pragma once

#include "ColorManager.h"
#include "ThumbnailModel.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ClickableWidget;
class InfoOverlay;
class MainGraphicsView;
class MainScene;
class MainWidget;
class QAbstractItemModel;
class QLabel;
class QMimeData;
class QTimer;
class QToolButton;
class QVBoxLayout;
class RequestServer;


// One view of the preview area: a bar of per-view controls over the image,
// shown through its own MainGraphicsView and MainScene. The MainWidget tells
// it which thumbnail to show; the view follows that item's model changes.
// The bar's colour says whether the item is current or selected, and its
// buttons drive the view's part in auditioning presets.
class MainView : public QWidget
{
    Q_OBJECT

public:
    // server: where the scene's renders come from (null: the media cache).
    MainView(int index, MainWidget* parent, RequestServer* server = nullptr);

    int index() const { return m_index; }
    MainWidget* mainWidget() const { return m_mainWidget; }
    MainGraphicsView* graphicsView() const { return m_graphicsView; }
    // The graphics view's information overlay; null without one.
    InfoOverlay* infoOverlay() const;
    // The fitted picture the view shows now; null before the first arrives.
    QPixmap displayedPixmap() const;
    MainScene* scene() const { return m_scene; }
    ThumbnailModel* thumbnailModel() const { return m_thumbnail; }
    QWidget* controls() const;
    QLabel* filenameLabel() const { return m_filenameLabel; }
    QLabel* presetLabel() const { return m_presetLabel; }
    QWidget* dropPanel() const { return m_dropPanel; }
    // "Preview could not be rendered" while the shown renders are older than the edit.
    QLabel* renderFailedNotice() const { return m_failedNotice; }
    bool hostsToolItems() const { return m_hostsToolItems; }

    void setModel(QAbstractItemModel* model);
    void setWindowColorProfile(ColorManager::ColorProfilePtr profile);
    // For the overlay, which follows the tool's crop and rotation steps.
    void setCropAndRotateControl(QObject* control);
    ColorManager::ColorProfilePtr windowColorProfile() const;
    void load(ThumbnailModel* thumbnail, const QPixmap& placeholder = QPixmap());
    void unload(bool keep);
    void takeToolItems();
    void releaseToolItems();
    void updateFilenameLabel();
    void showContextMenu(const QPoint& globalPos);

    bool controlsVisible() const { return m_controlsVisible; }
    void setControlsVisible(bool visible);
    // 0 above the image, anything else below it.
    int controlsPosition() const { return m_controlsPosition; }
    void setControlsPosition(int position);

    bool isPinned() const;
    void setPinned(bool pinned);
    bool isAwaitingPreset() const { return m_awaitingPreset; }
    void setAwaitingPreset(bool awaiting);
    bool isAuditionReference() const { return m_auditionReference; }
    void setAuditionReference(bool reference);
    QString auditioningSettingId() const { return m_auditioningSettingId; }
    void setAuditioningSettingId(const QString& settingId);
    void endAuditioning();
    // Milliseconds on the process-wide audition clock; -1 when not auditioning.
    qint64 auditionStartTime() const { return m_auditionStartTime; }
    bool isInAuditionState() const
    {
        return m_awaitingPreset || m_auditionReference || !m_auditioningSettingId.isEmpty();
    }

    // Thumbnail drags (from this program's own views) and preset drags.
    bool acceptsDrop(const QMimeData* data, const QObject* source) const;
    void handleDrop(const QMimeData* data);
    // True and the id for a preset drag with a setting id.
    static bool droppedPresetId(const QMimeData* data, QString& settingId);
    // The item ids a thumbnail drag carries; empty for anything unreadable.
    static QList<QUuid> droppedItemIds(const QMimeData* data);

    // 0 no thumbnail, 1 shown only, 2 selected, 3 current.
    int highlightState() const;
    void startHighlight();
    void stopHighlight();
    void updateHighlightState();

public slots:
    void onCurrentChanged(bool current);
    void onSelectedChanged(bool selected);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());

signals:
    void auditionClicked();
    void cancelClicked();
    void pinnedChanged(bool pinned);
    void pinnedEdited(bool pinned);
    void applyClicked();
    void discardClicked();
    void controlsClicked();
    void controlsToggleClicked();
    void controlsExtendClicked();
    void controlsDragStarted(Qt::KeyboardModifiers modifiers);
    void thumbnailDropped(ThumbnailModel* thumbnailModel);
    void presetDropped(QString settingId);
    void auditioningSettingIdChanged(QString auditioningSettingId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void highlightTimeout();

private:
    // A drag the view does not take goes to the main window's own handling.
    void passToDropWindow(QDropEvent* event);
    // The shown item's edit now crops it to another size than the picture has.
    bool croppedSizeChanged() const;
    void disconnectThumbnail();
    void placeFailedNotice();
    QToolButton* addBarButton(const QString& name, const QString& text, const QString& toolTip);
    void showNormalButtons(bool shown);
    void repolishBar(bool labelsToo);

    int m_index;
    QString m_indexText;
    QVBoxLayout* m_layout = nullptr;
    MainWidget* m_mainWidget = nullptr;
    MainGraphicsView* m_graphicsView = nullptr;
    MainScene* m_scene = nullptr;
    ClickableWidget* m_controls = nullptr;
    QLabel* m_filenameLabel = nullptr;
    QLabel* m_presetLabel = nullptr;
    QToolButton* m_beforeAfterButton = nullptr;
    QToolButton* m_auditionButton = nullptr;
    QToolButton* m_pinButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
    QToolButton* m_applyButton = nullptr;
    QToolButton* m_discardButton = nullptr;
    QWidget* m_dropPanel = nullptr;
    QLabel* m_failedNotice = nullptr;
    QTimer* m_highlightTimer = nullptr;
    int m_highlightCount = 0;
    QAbstractItemModel* m_model = nullptr;
    QPointer<ThumbnailModel> m_thumbnail;
    QString m_auditioningSettingId;
    qint64 m_auditionStartTime = -1;
    bool m_controlsVisible = false;
    int m_controlsPosition = 0;
    bool m_awaitingPreset = false;
    bool m_auditionReference = false;
    bool m_hostsToolItems = false;
};
