#include "SystemAlert.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QPushButton>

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

namespace {

// Runs a box modally where it can be seen: on the main thread, over the
// program's widget application or one of its own made for the box. False
// when nothing could show.
template <typename Box>
bool runVisibly(Box&& runBox)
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
    runBox();
    return true;
}

} // namespace

bool SystemAlert::show(const std::string& header, const std::string& message)
{
    return runVisibly([&] {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(header.c_str()), QString::fromUtf8(message.c_str()),
                        QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    });
}

int SystemAlert::ask(const std::string& text, const std::string& informative, const std::vector<std::string>& buttons)
{
    int chosen = -1;
    const bool shown = runVisibly([&] {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(text.c_str()), QString::fromUtf8(text.c_str()),
                        QMessageBox::NoButton);
        box.setInformativeText(QString::fromUtf8(informative.c_str()));
        std::vector<QAbstractButton*> made;
        for (const std::string& title : buttons)
            made.push_back(box.addButton(QString::fromUtf8(title.c_str()), QMessageBox::ActionRole));
        if (!made.empty())
            box.setDefaultButton(static_cast<QPushButton*>(made.front()));
        box.exec();
        for (size_t i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i])
                chosen = int(i);
    });
    return shown ? chosen : -1;
}
