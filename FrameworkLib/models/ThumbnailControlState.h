#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

class QAction;

// Which overlay controls the thumbnails of one browser surface show: one
// checkable action per control ("Metadata", "Rotate/Flip", "Flag", "Rating",
// "Color", "Modified Indicator", "Scrollbar"), each holding its index as
// data. A control shows when its action is enabled and checked: enabling is
// the program's permission, checking the user's choice. Changes go through
// triggering an action, which toggles it and reports the change. The
// choices, the size of the controls and the keyboard wraparound are kept in
// the shared settings under the object name, written as they change.
class ThumbnailControlState : public QObject
{
    Q_OBJECT

public:
    static constexpr int ControlCount = 7;
    enum ControlSizeMode { Auto = 0, Mini = 1, Regular = 2 };
    Q_ENUM(ControlSizeMode)

    ThumbnailControlState(const QString &name, bool defaultVisible, QObject *parent = nullptr);
    // Each control with a default of its own (ControlCount of them).
    ThumbnailControlState(const QString &name, const QVector<bool> &defaultVisible, QObject *parent = nullptr);
    ~ThumbnailControlState() override;

    QString name() const { return m_name; }
    bool defaultVisible(int index = 0) const { return m_defaultVisible.value(index); }
    const QList<QAction *> &actions() const { return m_actions; }
    // The index must be 0 to 6.
    bool isControlVisible(int index) const;
    // Control 0.
    void setMetadataEnabled(bool enabled);
    // Controls 1 to 4.
    void setTaggingControlsEnabled(bool enabled);
    // Triggers every enabled control whose choice differs from the default.
    void restoreDefaultVisibility();
    // Whether the top bar (controls 0, 1) and the bottom bar (2 to 4) have
    // something to show, as of the last trigger.
    bool isTopBarVisible() const { return m_topBarVisible; }
    bool isBottomBarVisible() const { return m_bottomBarVisible; }

    ControlSizeMode controlSizeMode() const { return m_sizeMode; }
    void setControlSizeMode(ControlSizeMode mode);
    bool wraparound() const { return m_wraparound; }
    // Auto mode draws mini controls on cells up to 180 high.
    bool isMini(int cellHeight) const;
    bool hasRoomForControls(int cellHeight) const;
    static int barHeight(bool mini) { return mini ? 12 : 20; }
    // The part of a cell left for the image once the control bars are off.
    QRectF imageArea(const QRectF &cell) const;

    void loadSettings();
    void saveSettings() const;

signals:
    void controlSizeModeChanged(ThumbnailControlState::ControlSizeMode controlSizeMode);
    void controlVisibilityChanged();
    void controlBarVisibilityChanged();
    void wraparoundChanged(bool wraparound);

public slots:
    void setWraparound(bool wraparound);

private slots:
    void onTriggered();

private:
    void updateBarVisibility();

    ControlSizeMode m_sizeMode = Mini;
    bool m_wraparound = true;

    QString m_name;
    QVector<bool> m_defaultVisible;
    QList<QAction *> m_actions;
    bool m_topBarVisible = false;
    bool m_bottomBarVisible = false;
};
