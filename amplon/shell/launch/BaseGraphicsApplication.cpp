#include "BaseGraphicsApplication.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtGlobal>

#include "CommandLine.h"
#include "FilterWindow.h"

namespace amplon {

BaseGraphicsApplication::BaseGraphicsApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(companyName());
    setOrganizationDomain(companyDomain());
    setApplicationName(applicationIdentifier());
    setApplicationVersion(productVersion());
    QDir::setSearchPaths(QStringLiteral("AppData"), {applicationDataFolder()});
    QDir::setSearchPaths(QStringLiteral("UserData"), {userDataFolder()});

    QFile styles(QStringLiteral("AppData:Styles.txt"));
    if (styles.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        QByteArray const bytes = styles.readAll();
        int const end = bytes.indexOf('\0');
        setStyleSheet(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
    }
    else
    {
        setStyleSheet(QString());
    }

    QString const locale = QLocale().name();
    if (applicationTranslator.load(QStringLiteral("AppData:/") + translationBaseName() + QLatin1Char('_') + locale))
        installTranslator(&applicationTranslator);
    if (qtTranslator.load(QStringLiteral("AppData:/qt_") + locale))
        installTranslator(&qtTranslator);

    // The program's own folder first; Qt's platform and image plug-ins stay
    // where the system keeps them.
    QStringList paths = libraryPaths();
    paths.removeAll(applicationDirPath());
    paths.prepend(applicationDirPath());
    setLibraryPaths(paths);
}

Qt::WindowFlags BaseGraphicsApplication::mainWindowFlags() const
{
    return FilterWindow::mainWindowFlags();
}

std::shared_ptr<FilterWindow> BaseGraphicsApplication::createMainWindow(QWidget* parent, int kind)
{
    if (kind == 0)
    {
        if (enlargementDialogFactory())
            return enlargementDialogFactory()(parent);
        qCritical("Amplon 3: no enlargement dialog is installed; a plain filter window stands in.");
    }
    return std::make_shared<FilterWindow>(parent);
}

BaseGraphicsApplication::DialogFactory& BaseGraphicsApplication::enlargementDialogFactory()
{
    static DialogFactory factory;
    return factory;
}

QStringList BaseGraphicsApplication::supportedExtensions() const
{
    return CommandLine::supportedExtensions();
}

} // namespace amplon
