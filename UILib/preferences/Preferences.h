#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>

class PreferencesPane;
class QListWidget;
class QStackedWidget;

// The preferences window: the categories on the left, one page per category
// on the right, each in a scroll area of its own. A page that does not
// validate keeps the window on itself, on a switch and on every close.
class Preferences : public QDialog
{
    Q_OBJECT

public:
    explicit Preferences(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Preferences() override;

    // A null page adds nothing.
    void addPane(const QString& name, const QString& label, PreferencesPane* pane);
    bool hasPane(const QString& name) const { return paneRows_.contains(name); }
    // An unknown name selects the first category.
    void setCurrentPane(const QString& name);
    QString currentPane() const { return currentPaneName_; }
    void enableValidation() { validateOnSwitch_ = true; }

    QListWidget* paneList() const { return paneList_; }
    QStackedWidget* paneStack() const { return paneStack_; }
    // The page of a key name, or null.
    PreferencesPane* pane(const QString& name) const;

public slots:
    void done(int r) override;

private slots:
    void onCurrentRowChanged(int currentRow);

private:
    PreferencesPane* shownPane() const;

    QListWidget* paneList_;
    QStackedWidget* paneStack_;
    QStringList paneNames_;
    QHash<QString, int> paneRows_;
    QString currentPaneName_;
    bool validateOnSwitch_ = false;
};
