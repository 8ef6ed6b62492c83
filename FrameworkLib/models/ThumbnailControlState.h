#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;

// Which overlay controls the thumbnails of one browser surface show: one
// checkable action per control ("Metadata", "Rotate/Flip", "Flag", "Rating",
// "Color", "Modified Indicator", "Scrollbar"), each holding its index as
// data. A control shows when its action is enabled and checked: enabling is
// the program's permission, checking the user's choice. Changes go through
// triggering an action, which toggles it and reports the change.
class ThumbnailControlState : public QObject
{
    Q_OBJECT

public:
    static constexpr int ControlCount = 7;

    ThumbnailControlState(const QString &name, bool defaultVisible, QObject *parent = nullptr);
    ~ThumbnailControlState() override;

    QString name() const { return m_name; }
    bool defaultVisible() const { return m_defaultVisible; }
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

signals:
    void controlVisibilityChanged();
    void controlBarVisibilityChanged();

private slots:
    void onTriggered();

private:
    void updateBarVisibility();

    QString m_name;
    bool m_defaultVisible;
    QList<QAction *> m_actions;
    bool m_topBarVisible = false;
    bool m_bottomBarVisible = false;
};
