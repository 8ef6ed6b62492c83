#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

// The bar of main buttons at the foot of the window: a standalone launch
// lays out Previous, Reset and the workspace button; the other launches
// Reset, Cancel, OK and the workspace button. All four push buttons exist
// in every launch; those not laid out have no parent and are never shown.
class MainButtonBar : public QWidget
{
    Q_OBJECT

public:
    MainButtonBar(bool standalone, bool okIsDefault);
    ~MainButtonBar() override;

    QPushButton* previousButton() const { return m_previous; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* workspaceButton() const { return m_workspace; }
    QMenu* workspaceMenu() const { return m_workspaceMenu; }
    // The texts of the push buttons laid out, left to right.
    QStringList laidOutTexts() const;

    // Previous's tool tip follows the action's shortcut, Reset's the reset
    // action's, from now on.
    void followPreviousAction(QAction* paste);
    void followResetAction(QAction* reset);

    // The texts of the launch mode (1 standalone, 2 external editor, 3
    // plug-in server); the export shortcut is the text of the export
    // action's key.
    static QString okText(int launchMode);
    static QString okToolTip(int launchMode, bool hasSelection, const QString& exportShortcut);
    static QString cancelToolTip(int launchMode);
    // Applies them and sizes the bar: the widest push button plus 4, once for
    // every push button laid out, plus 58.
    void applyLaunchTexts(int launchMode, bool hasSelection, const QString& exportShortcut);

signals:
    void previousClicked();
    void resetClicked();
    void okClicked();
    void cancelClicked();
    // The workspace menu is about to show, emptied: fill it.
    void workspaceMenuAboutToShow(QMenu* menu);

private:
    QPushButton* makeButton(const QString& text, const char* name);
    static void followShortcut(QPushButton* button, QAction* action, const char* format);

    QPushButton* m_previous;
    QPushButton* m_reset;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QToolButton* m_workspace;
    QMenu* m_workspaceMenu;
};
