#pragma once

#include <QObject>
#include <QUrl>

// The desktop's handler of the program's web, mail and file addresses: every
// QDesktopServices::openUrl (link labels included) reaches
// openUrlInDesktop, so the opened application gets the children's
// environment, not this process's. A failure is logged: QDesktopServices
// cannot hand it back; callers that report it call openUrlInDesktop.
class DesktopUrlOpener : public QObject
{
    Q_OBJECT

public:
    // Once, on the main thread, after the application object exists.
    static void install();

public slots:
    void open(const QUrl& url);

private:
    using QObject::QObject;
};
