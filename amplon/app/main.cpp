// amplon3: the enlargement program, standalone on image files or as the
// server of its host plug-in.

#include <QCoreApplication>

#include <malloc.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "AlertHook.h"
#include "AmplonDialog.h"
#include "AmplonPreviewPane.h"
#include "AssertionRouting.h"
#include "BFDisplayAlert.h"
#include "DisplayServer.h"
#include "FileSizeLimit.h"
#include "ProductIdentity.h"
#include "StandaloneHostApplication.h"
#include "SystemAlert.h"

namespace {

int Alert(QString const& text)
{
    DisplayAlert(amplon::ProductIdentity::companyName().toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // A render's strips take working buffers of a few megabytes each on
    // every core. The C library would raise its mapping threshold past them
    // once a larger block is freed, and then keep their pages in the
    // threads' heaps after use, adding them to the peak of the stages after.
    // A fixed threshold maps and unmaps them.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // An output past "ulimit -f" fails as on a full disk and is named.
    FileSizeLimit::failWritesPastIt();
    amplon::AssertionRouting::Install();
    amplon::AmplonPreviewPane::install();
    amplon::AmplonDialog::install();
    // Qt aborts without a display; the paths that need no window run on its
    // offscreen platform instead.
    bool const display = DisplayServer::isAvailable(argc, argv);
    DisplayServer::useOffscreenWhenNone(argc, argv);
    // The window paints with the raster engine and has no OpenGL widget: on
    // X the platform's GL integration would load the GL driver (tens of
    // megabytes, tens of milliseconds before the window shows) for nothing.
    // A choice made in the environment stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // A start that fails has no window left to say so in: a box of its own
    // does, where there is a display to show it on.
    if (display)
    {
        AlertHook::SetHandler(&SystemAlert::show);
        AlertHook::SetQuestionHandler(&SystemAlert::ask);
    }
    try
    {
        amplon::StandaloneHostApplication app(argc, argv, display);
        return app.exec();
    }
    catch (std::runtime_error const& e)
    {
        return Alert(QString::fromLocal8Bit(e.what()) + QStringLiteral("   ") +
                     QCoreApplication::translate("QObject", "A general error occurred at runtime. Please try again."));
    }
    catch (std::bad_alloc const&)
    {
        return Alert(QCoreApplication::translate(
            "QObject", "Application ran out of memory. Please reduce the size of your image or install more memory. "
                       "If you are using a 32-bit OS, upgrade to a 64-bit OS."));
    }
    catch (...)
    {
        return Alert(QCoreApplication::translate("QObject", "A general error occurred while starting the "
                                                            "application.  Reinstalling may fix the problem."));
    }
}
