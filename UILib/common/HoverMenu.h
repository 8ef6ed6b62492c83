#pragma once

#include "SubMenuHost.h"

#include <QMenu>

class QEvent;

// A menu that tells whether the pointer is over it or one of its entries,
// also across its hover sub-menus: panels preview a choice while the user
// moves over the menu and drop the preview once it closes.
class HoverMenu : public QMenu, public SubMenuHost
{
    Q_OBJECT

public:
    explicit HoverMenu(QWidget* parent = nullptr);
    ~HoverMenu() override;

    bool isHovering() const { return m_hovering; }

    using QMenu::addMenu;
    // Adds the sub-menu; this menu repeats every hovering change of it.
    void addMenu(HoverMenu* subMenu);
    // A new HoverMenu child with the title, added through addMenu.
    QMenu* addSubMenu(const QString& title) override;

signals:
    void hoveringChanged(bool hovering);

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void enterEvent(QEnterEvent* event) override;
#else
    void enterEvent(QEvent* event) override;
#endif
    void leaveEvent(QEvent* event) override;

private slots:
    void onHovered();
    void onAboutToHide();

private:
    void setHovering(bool hovering);

    bool m_hovering = false;
};
