#pragma once

#include <QComboBox>
#include <QPointer>

class EditWindowServices;
#include <QMenu>
class QTimer;

// The combo box of a preset group box's header row. It never shows a list
// of its own: its one item names the group's preset, and opening it pops the
// group's preset menu up below it, bracketed by the window's hover preview.
// Up and Down step to the neighbouring preset without opening the menu.
class PresetComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PresetComboBox(QWidget* parent = nullptr);
    ~PresetComboBox() override;

    // Not owned; the combo box watches the menu and every submenu below it.
    void setMenu(QMenu* menu);
    void detachMenu();
    QMenu* menu() const { return menu_; }

    QAction* currentAction() const { return currentAction_; }
    void setCurrentAction(QAction* action) { currentAction_ = action; }

    void setHoverPreview(bool on) { hoverPreview_ = on; }
    bool hoverPreview() const { return hoverPreview_; }
    // The window whose preview brackets the open menu; the installed one
    // when none was given.
    void setWindow(EditWindowServices* window) { window_ = window; }
    bool isMenuShown() const { return menuShown_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPopup() override;

signals:
    void menuExpanded();
    void menuCollapsed();
    void movetoItem(QAction* action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EditWindowServices* window() const;

    // The group box owns the menu and may delete it first.
    QPointer<QMenu> menu_;
    QAction* currentAction_ = nullptr;
    bool menuShown_ = false;
    QTimer* reopenGuard_;
    bool hoverPreview_ = true;
    EditWindowServices* window_ = nullptr;
};
