#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class Notification;
class NotificationManager;

// The main window's tips: short hints, each under an identifier, shown in a
// notification until the user closes it. "Don't show again" turns a tip off;
// the choices are read from the shared settings once (restoreSettings) and
// written when the manager goes with its window.
class TipManager : public QObject
{
    Q_OBJECT

public:
    explicit TipManager(NotificationManager* notifications);
    ~TipManager() override;

    void registerTip(const QString& identifier, const QString& text);
    void restoreSettings();
    bool shouldShowTip(const QString& identifier) const;
    void showTip(const QString& identifier);
    bool isTipOpen(const QString& identifier) const { return !open_.value(identifier).isNull(); }
    // Lets an open tip fade out.
    void hideTip(const QString& identifier);
    // Only identifiers registered before restoreSettings have a choice.
    void setShowTip(const QString& identifier, bool show);
    void setShowAllTips(bool show);

private slots:
    void onDontShowAgainChanged(bool dontShowAgain);
    void onClosed();

private:
    NotificationManager* notifications_;
    QMap<QString, QString> texts_;
    QMap<QString, bool> show_;
    QHash<QString, QPointer<Notification>> open_;
};
