#pragma once

#include "InfoOverlay.h"
#include "Picklist.h"

#include <QPointer>

class MainWidget;
class QActionGroup;
class QMenu;

// The drop-down that chooses how the preview's information overlay behaves
// (shown briefly, shown, hidden) and follows changes made elsewhere.
class DisplayStatePicklist : public Picklist
{
    Q_OBJECT

public:
    explicit DisplayStatePicklist(QWidget* parent = nullptr);

    void setMainWidget(MainWidget* widget);
    QActionGroup* actionGroup() const { return m_group; }

public slots:
    void onDisplayStateChanged(InfoOverlay::DisplayState displayState);

private:
    QActionGroup* m_group = nullptr;
    QMenu* m_menu = nullptr;
    QPointer<MainWidget> m_widget;
};
