#pragma once

#include "FilterWindow.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class BFRollUpMonitor;

// The editing window of the full edit. This is its construction: the
// window's own members start empty and its filter mode is the registered
// default of "FiMO"; the panels come with the editing window's subsystem.
class LumivaneWindow : public FilterWindow
{
    Q_OBJECT

public:
    LumivaneWindow(QWidget* parent, std::shared_ptr<QObject> shared);
    ~LumivaneWindow() override;

    // The four-character code of the current filter mode.
    int currentFilterMode() const { return m_filterMode; }
    BFRollUpMonitor* rollUpMonitor() const { return m_rollUpMonitor; }

private:
    int m_filterMode = 0;
    QWidget* m_currentPanel = nullptr;
    QObject* m_controller = nullptr;
    std::vector<QWidget*> m_panels;
    QMap<QString, QWidget*> m_panelsByName;
    BFRollUpMonitor* m_rollUpMonitor = nullptr;
};
