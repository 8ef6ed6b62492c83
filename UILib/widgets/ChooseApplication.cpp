/*
 * Asks for an application's path through an installed function, or through a file dialog when none
 * is set.
 */
#include "ChooseApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

std::function<QString()>& chooser()
{
    static std::function<QString()> installed;
    return installed;
}

} // namespace

// Passing an empty function brings the file dialog back.
void setApplicationChooser(std::function<QString()> installed)
{
    chooser() = std::move(installed);
}

QString chooseApplication()
{
    QString path;
    if (chooser()) {
        path = chooser()();
    } else {
        // The user's own folder is listed first, so last() starts in a system-wide one.
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        // Desktop entries name the installed applications; any executable
        // file will do as well.
        path = QFileDialog::getOpenFileName(
            nullptr, QCoreApplication::translate("QObject", "Choose an Application"),
            folders.isEmpty() ? QDir::rootPath() : folders.last(),
            QCoreApplication::translate("QObject", "Applications (*.desktop);;Executable files (*)"));
    }
    // A cancelled dialog gives an empty path, returned before cleaning.
    if (path.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}
