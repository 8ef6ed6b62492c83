#pragma once

#include <QApplication>
#include <QString>

// The application object of the widget tests: a QApplication created once
// per test process by a global test environment, after HOME has been pointed
// at a temporary folder and QStandardPaths switched to test mode.
class UiTestApplication : public QApplication
{
    Q_OBJECT

public:
    UiTestApplication(int& argc, char** argv);

    // The temporary folder that HOME points at.
    static QString testHome();
};
