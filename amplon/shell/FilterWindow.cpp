/*
 * Ties the window to the filter and its host adapter: their signals reach the window's slots, and
 * closing is announced through mainWindowClosed. onOK and onCancel record the outcome and then
 * close, while closing from the title bar leaves the initial cancelled state in place.
 */
#include "FilterWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ProductIdentity.h"

namespace amplon {

FilterWindow::FilterWindow(QWidget* parent) : QMainWindow(parent, mainWindowFlags())
{
    setObjectName(QStringLiteral("FilterWindow"));
    setWindowTitle(ProductIdentity::productDisplayName());
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        connect(general, &GeneralFilter::newSettingLoaded, this, &FilterWindow::OnNewSettingLoaded);
        if (general->adapter)
        {
            connect(general->adapter, &IHostAdapter::ImagePyramidDone, this, &FilterWindow::ForceReloadOfImages);
            connect(general->adapter, &IHostAdapter::FilesAdded, this, &FilterWindow::filesAdded);
        }
    }
    qApp->installEventFilter(this);
}

Qt::WindowFlags FilterWindow::mainWindowFlags()
{
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
           Qt::WindowCloseButtonHint;
}

void FilterWindow::prepareToShow()
{
    // Waits for the next turn of the event loop; a derived window's override is the one called.
    QTimer::singleShot(0, this, &FilterWindow::updateImagesFromHost);
}

void FilterWindow::onOK()
{
    if (GeneralFilter* general = GeneralFilter::instance())
        if (general->adapter)
            general->adapter->setImageParameters(general->adapter->currentImageID(), general->parameters);
    // Set before close, which runs closeEvent at once, so a directly connected listener to
    // mainWindowClosed already reads the final outcome.
    wasCancelled = false;
    close();
}

void FilterWindow::onCancel()
{
    wasCancelled = true;
    close();
}

void FilterWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit mainWindowClosed();
}

bool FilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The desktop's Quit reaches the application object: it cancels.
    if (watched == qApp && event->type() == QEvent::Close)
    {
        // Queued, so the window closes after this event has been dealt with; returning true keeps
        // the event from the application object.
        QTimer::singleShot(0, this, &FilterWindow::onCancel);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace amplon
