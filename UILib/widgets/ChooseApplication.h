#pragma once

#include <QString>

#include <functional>

// Lets the user pick an application in a file dialog "Choose an
// Application" (no parent), opened in the last applications folder of the
// system; the path is returned cleaned and with native separators, or ""
// when the dialog was cancelled. Main thread.
QString chooseApplication();

// Who answers in place of the file dialog (tests); empty restores it.
void setApplicationChooser(std::function<QString()> chooser);
