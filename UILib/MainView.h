#pragma once

#include "ColorManager.h"
#include "ThumbnailModel.h"

#include <QPointer>
#include <QWidget>

class ClickableWidget;
class MainGraphicsView;
class MainScene;
class MainWidget;
class QAbstractItemModel;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RequestServer;


// One view of the preview area: a bar of per-view controls over the image,
// shown through its own MainGraphicsView and MainScene. The MainWidget tells
// it which thumbnail to show; the view follows that item's model changes.
class MainView : public QWidget
{
    Q_OBJECT

public:
    // server: where the scene's renders come from (null: the media cache).
    MainView(int index, MainWidget* parent, RequestServer* server = nullptr);

    int index() const { return m_index; }
    MainWidget* mainWidget() const { return m_mainWidget; }
    MainGraphicsView* graphicsView() const { return m_graphicsView; }
    MainScene* scene() const { return m_scene; }
    ThumbnailModel* thumbnailModel() const { return m_thumbnail; }
    QLabel* filenameLabel() const { return m_filenameLabel; }
    // "Preview could not be rendered" while the shown renders are older than the edit.
    QLabel* renderFailedNotice() const { return m_failedNotice; }
    bool hostsToolItems() const { return m_hostsToolItems; }

    void setModel(QAbstractItemModel* model);
    void setWindowColorProfile(ColorManager::ColorProfilePtr profile);
    ColorManager::ColorProfilePtr windowColorProfile() const;
    void load(ThumbnailModel* thumbnail, const QPixmap& placeholder);
    void unload(bool keep);
    void takeToolItems();
    void releaseToolItems();
    void updateFilenameLabel();
    void showContextMenu(const QPoint& globalPos);

public slots:
    void onCurrentChanged(bool current);
    void onSelectedChanged(bool selected);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());

signals:
    void controlsClicked();
    void controlsToggleClicked();
    void controlsExtendClicked();
    void controlsDragStarted(Qt::KeyboardModifiers modifiers);
    void auditioningSettingIdChanged(QString auditioningSettingId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void disconnectThumbnail();
    void placeFailedNotice();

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
    QLabel* m_failedNotice = nullptr;
    QAbstractItemModel* m_model = nullptr;
    QPointer<ThumbnailModel> m_thumbnail;
    QString m_auditioningSettingId;
    bool m_hostsToolItems = false;
};
