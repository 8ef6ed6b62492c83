// The Debug menu's video-decoding diagnosis of one file: the video back-ends
// of the OpenCV build, whether the file opens, its size and frame count, and
// its first frame in a window of its own. The file is read off the GUI
// thread; the environment is never changed while threads run (OpenCV's own
// decision log wants OPENCV_VIDEOIO_DEBUG=1 set before the program starts).
#include "FilterWindow.h"

#include "BackgroundComputation.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "VideoCaptureModule.h"
#include "VideoCaptureModuleLoader.h"
#include "VideoIO2.h"

#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QStandardPaths>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

FilterWindow::VideoDiagnosis FilterWindow::diagnoseVideoFile(const QString& path)
{
    VideoDiagnosis diagnosis;
    QString& text = diagnosis.report;
    text += QStringLiteral("Backends: ") + VideoIO2::backendNames().join(QStringLiteral(", ")) + QLatin1Char('\n');
    const VideoCaptureModule* module = VideoCaptureModuleLoader::module();
    if (!module) {
        text += QStringLiteral("Opened: false\n");
        return diagnosis;
    }
    const QByteArray name = path.toUtf8();
    const VideoFileDiagnosis file = module->diagnose(std::string(name.constData(), size_t(name.size())));
    if (file.openChecked)
        text += QStringLiteral("Opened: ") + (file.opened ? QStringLiteral("true") : QStringLiteral("false"))
            + QLatin1Char('\n');
    diagnosis.opened = file.opened;
    if (file.sizeRead)
        text += QStringLiteral("Size: %1x%2, %3 frames\n").arg(file.width).arg(file.height).arg(qint64(file.frameCount));
    if (file.frameChecked) {
        if (!file.frame.empty()) {
            cv::Mat rgb;
            cv::cvtColor(file.frame, rgb, cv::COLOR_BGR2RGB);
            // A copy: the frame's pixels go with the cv::Mat.
            diagnosis.frame = QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888).copy();
        } else {
            text += QStringLiteral("** Could not read frame **\n");
        }
    }
    text += QString::fromStdString(file.failure);
    if (qEnvironmentVariableIsEmpty("OPENCV_VIDEOIO_DEBUG"))
        LogToConsole(QStringLiteral("FilterWindow: OpenCV's decoding log needs OPENCV_VIDEOIO_DEBUG=1 at start"));
    return diagnosis;
}

void FilterWindow::openCVDebug()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select File"), QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0));
    if (path.isEmpty())
        return;
    QPointer<FilterWindow> window(this);
    auto diagnosis = std::make_shared<VideoDiagnosis>();
    BackgroundComputation::start(
        QStringLiteral("OpenCVDebug"), [path, diagnosis](int) { *diagnosis = diagnoseVideoFile(path); },
        [window, diagnosis](int) {
            if (!window)
                return;
            if (diagnosis->opened) {
                // The picture stays until the user closes it.
                auto* picture = new QLabel;
                picture->setAttribute(Qt::WA_DeleteOnClose);
                picture->setPixmap(diagnosis->frame.isNull() ? QPixmap(QStringLiteral(":/res/unsupported-camera.png"))
                                                             : QPixmap::fromImage(diagnosis->frame));
                picture->show();
            }
            LvMessageBox::information(window, QStringLiteral("OpenCV Debug"), diagnosis->report);
        },
        {});
}
