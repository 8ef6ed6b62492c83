#pragma once

class QWidget;

// The windows notifications float over, as the window configuration knows
// them: the primary window, and the secondary display's window while the
// secondary display is shown.
class NotificationWindows
{
public:
    virtual ~NotificationWindows() = default;

    virtual QWidget* notificationPrimaryWindow() const = 0;
    // Null while there is none.
    virtual QWidget* notificationSecondaryWindow() const = 0;
    virtual bool showsSecondaryDisplay() const = 0;
};
