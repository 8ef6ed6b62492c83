#pragma once

#include <QLabel>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSet>

class QAbstractItemModel;
class QTimer;

// Chosen facts about the shown image as a block of outlined text, with a row
// of rating, colour-label and flag icons, for the top-left corner of a
// preview view. It is never shown itself: the view paints its pixmap, which
// is rendered once per change, and repaints on needsUpdate.
class InfoOverlay : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(DisplayState displayState READ displayState WRITE setDisplayState NOTIFY displayStateChanged)

public:
    enum DisplayState { InfoOverlayShownBriefly = 0, InfoOverlayShown = 1, InfoOverlayHidden = 2 };
    Q_ENUM(DisplayState)
    static constexpr int kRatingRole = 278;
    static constexpr int kColorLabelRole = 279;
    static constexpr int kFlagRole = 280;
    static constexpr int kBriefTime = 3000;

    explicit InfoOverlay(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    void setIndex(const QModelIndex& index);
    void setFields(const QList<int>& fields);
    // The crop-and-rotate tool: each of its steps refreshes the dimensions line.
    void setCropAndRotateControl(QObject* control);
    QList<int> fields() const { return m_fields; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    DisplayState displayState() const { return m_displayState; }
    const QPixmap& renderedPixmap() const { return m_rendered; }
    double devicePixelRatio() const { return m_devicePixelRatio; }
    QTimer* hideTimer() const { return m_hideTimer; }
    // Where the icon row's pixmaps went, in logical pixels (for the view's look).
    const QList<QPoint>& iconPositions() const { return m_iconPositions; }

    static QString displayStateText(int state);
    // The overlay text of an item: the first field large, the others below.
    static QString overlayText(const QModelIndex& index, const QList<int>& fields);

public slots:
    void setDisplayState(InfoOverlay::DisplayState displayState);
    void setDevicePixelRatio(double devicePixelRatio);
    // The shown item was cropped or rotated: the dimensions line follows.
    void onCropAndRotateHappened();

signals:
    void displayStateChanged(InfoOverlay::DisplayState displayState);
    void needsUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void onHideTimeout();

private:
    void updateText();
    void renderPixmap();
    void drawIcons(QPainter& painter);
    bool refreshesFor(const QVector<int>& roles) const;
    bool hasIconField() const;

    DisplayState m_displayState = InfoOverlayShownBriefly;
    QPixmap m_rendered;
    double m_devicePixelRatio = 1.0;
    bool m_active = false;
    QTimer* m_hideTimer = nullptr;
    QAbstractItemModel* m_model = nullptr;
    QPersistentModelIndex m_index;
    QList<int> m_fields;
    QSet<int> m_fieldSet;
    QList<QPoint> m_iconPositions;
};
