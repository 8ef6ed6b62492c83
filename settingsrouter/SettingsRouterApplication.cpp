#include "SettingsRouterApplication.h"

#include "SettingsRouter.h"

#include <QFileOpenEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// The deliverable's name, as its menu entry gives it; its boxes carry the
// router's own title.
const char kName[] = "Lumivane Software Vozezeve Dozove";
const char kTitle[] = "Vezevidi Davudure Rivuzi";
const char kUsage[] = "usage: lumivane-settings-router [--quiet [--replace]] FILE.r1o";

bool isSettingsFile(const QString& path)
{
    return path.endsWith(QLatin1String(".r1o"), Qt::CaseInsensitive);
}

} // namespace

SettingsRouterApplication::SettingsRouterApplication(int& argc, char** argv, bool displayAvailable)
    : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Lumivane Software"));
    setApplicationName(QString::fromLatin1(kName));
    for (const QString& argument : arguments().mid(1)) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::printf("%s\n", kUsage);
            QTimer::singleShot(0, this, &QCoreApplication::quit);
            return;
        } else if (argument == QLatin1String("--quiet")) {
            quiet_ = true;
        } else if (argument == QLatin1String("--replace")) {
            replace_ = true;
        } else if (isSettingsFile(argument) && file_.isEmpty()) {
            file_ = argument;
        } else {
            // Only the first settings file is routed; the desktop starts
            // one router for each file the user opens (Exec=... %f).
            std::fprintf(stderr, "lumivane-settings-router: %s: passed over\n", argument.toLocal8Bit().constData());
        }
    }
    if (!quiet_ && !displayAvailable) {
        std::fprintf(stderr, "lumivane-settings-router: no display (DISPLAY and WAYLAND_DISPLAY are unset) for its "
                             "questions and messages; route with --quiet (and --replace) instead\n");
        status_ = 2;
        QTimer::singleShot(0, this, &QCoreApplication::quit);
        return;
    }
    if (!file_.isEmpty()) {
        QTimer::singleShot(0, this, &SettingsRouterApplication::processFirst);
        return;
    }
    // No file on the command line: a file-open event may still come.
    QTimer::singleShot(4000, Qt::CoarseTimer, this, [this] {
        if (!processing_)
            quit();
    });
}

bool SettingsRouterApplication::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        // The desktop hands over what the user opened with it, whatever
        // its name: a file that is no settings file gets the warning.
        if (auto* open = dynamic_cast<QFileOpenEvent*>(e)) {
            process(open->file());
            return true;
        }
    }
    return QApplication::event(e);
}

void SettingsRouterApplication::processFirst()
{
    process(file_);
    quit();
}

bool SettingsRouterApplication::process(const QString& path)
{
    processing_ = true;
    const bool quiet = quiet_;
    const bool replace = replace_;
    SettingsRouter router(
        [quiet, replace](const QString& question) {
            if (quiet)
                return replace;
            return QMessageBox::question(nullptr, QString::fromLatin1(kTitle), question,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
        },
        [quiet](SettingsRouter::Tone tone, const QString& text) {
            if (quiet)
                std::fprintf(stderr, "lumivane-settings-router: %s\n", text.toLocal8Bit().constData());
            else if (tone == SettingsRouter::Tone::Note)
                std::fprintf(stderr, "lumivane-settings-router: %s\n", text.toLocal8Bit().constData());
            else if (tone == SettingsRouter::Tone::Information)
                QMessageBox::information(nullptr, QString::fromLatin1(kTitle), text);
            else
                QMessageBox::warning(nullptr, QString::fromLatin1(kTitle), text);
        });
    const bool ok = router.process(path);
    if (!ok)
        status_ = 1;
    processing_ = false;
    return ok;
}
