#include "SystemAlert.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>

#include <memory>
#include <thread>

namespace {

// Static initialisation runs on the main thread, before main.
const std::thread::id kMainThread = std::this_thread::get_id();

bool isInvisiblePlatform(const QString& name)
{
    return name.startsWith(QLatin1String("offscreen")) || name.startsWith(QLatin1String("minimal"));
}

// Whether an application made now would reach a screen. Qt ends the process
// when its platform cannot connect, so a platform without its server counts
// as none.
bool displayReachable()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty())
        return x11 || wayland;
    if (isInvisiblePlatform(platform))
        return false;
    if (platform.startsWith(QLatin1String("xcb")))
        return x11;
    if (platform.startsWith(QLatin1String("wayland")))
        return wayland;
    return true;
}

} // namespace

bool SystemAlert::show(const std::string& header, const std::string& message)
{
    // Widgets live on one thread; a worker's alert goes to the log.
    if (std::this_thread::get_id() != kMainThread)
        return false;
    QCoreApplication* const existing = QCoreApplication::instance();
    if (existing && !qobject_cast<QApplication*>(existing))
        return false;
    std::unique_ptr<QApplication> own;
    if (!existing) {
        if (!displayReachable())
            return false;
        static int argc = 1;
        static char name[] = "alert";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    }
    if (isInvisiblePlatform(QGuiApplication::platformName()))
        return false;

    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(header.c_str()), QString::fromUtf8(message.c_str()),
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return true;
}
