#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Preferences;
class PreferencesPane;
class PreferencesPaneFactory;
class QWidget;

// The registry of the preference pages of one main window. Every opening
// builds a fresh dialog with fresh pages and destroys them when it closes.
class PreferencesManager : public QObject
{
    Q_OBJECT

public:
    explicit PreferencesManager(QObject* parent = nullptr);
    ~PreferencesManager() override;

    void setParentWidget(QWidget* widget) { parentWidget_ = widget; }
    void setWindowFlags(Qt::WindowFlags flags) { windowFlags_ = flags; }
    // Whether the application has been asked to restart (the application
    // object knows; this layer does not).
    void setRestartQuery(std::function<bool()> query) { restartQuery_ = std::move(query); }

    // A second registration under a key name replaces the first.
    void registerPane(const QString& name, const QString& label, int order,
                      std::function<PreferencesPane*()> creator);
    bool hasPane(const QString& name) const { return factories_.contains(name); }
    QString previousPane() const { return previousPane_; }

    // Runs the dialog at the page of that key name (the last page shown for
    // an empty name) and returns when it has closed.
    void showPreferences(const QString& name = QString());
    // The dialog while it is open, else null.
    Preferences* dialog() const;

signals:
    void restartRequested();
    // The dialog is built and its first page chosen; it is about to run.
    void aboutToShow(Preferences* dialog);

private:
    QHash<QString, PreferencesPaneFactory*> factories_;
    QPointer<QWidget> parentWidget_;
    Qt::WindowFlags windowFlags_ = Qt::Dialog;
    QString previousPane_;
    std::function<bool()> restartQuery_;
    QPointer<Preferences> dialog_;
};
