#pragma once

#include <QMainWindow>

class DockMaster;

// The window of the secondary display, with docks of its own.
class SecondaryWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit SecondaryWindow(QWidget* parent = nullptr);
    ~SecondaryWindow() override;

    DockMaster* dockMaster = nullptr;
};
