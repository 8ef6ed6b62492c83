// What a user feels of printing: the preview of 24 images on a 4 x 6 grid
// refreshed after a layout change, every stage rendered (goal below 1 s
// after the layout timer), beside a reference that paints the same 24
// pictures into one page-sized image; and the peak memory of printing one
// letter page at 1200 dpi to a PDF (goal below 1 GB), reported as peak_MB.
// Renders come from a media cache that answers at once with flat pictures.
#include "AdjustablePrintPreviewWidget.h"
#include "GuiBenchMain.h"
#include "ImageMediaItem.h"
#include "PeakMemory.h"
#include "PrintDialog.h"
#include "RenderManager.h"
#include "RequestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Answers every request on the next turn of the event loop with a flat
// picture of the asked size.
class FlatPictureServer : public RequestServer
{
public:
    bool submitRequest(const std::shared_ptr<ImageMediaItem>&, const DisplayParams&, MediaCacheRequest& request,
                       RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate>) override
    {
        const QSize size = request.targetSize.isEmpty() ? QSize(64, 64) : request.targetSize;
        QTimer::singleShot(0, this, [this, client, identifier, size] {
            if (!hasClient(client))
                return;
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(QColor(40, 120, 200));
            client->requestFinished(QVariant::fromValue(picture), identifier, QVariant());
        });
        return true;
    }
    void clientDestroyed(RequestClient*) override {}
    void cancelRequests(RequestClient*) override {}
    void removeQueuedRequests(RequestClient*) override {}
    void cancelRequest(RequestClient*, const QVariant&) override {}
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}
};

QList<ImageMediaItemPtr> images(int count)
{
    QList<ImageMediaItemPtr> out;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
        item->setLoaded(true);
        out << item;
    }
    return out;
}

// Each run starts from the default layout, not the last run's.
void forgetLastLayout()
{
    QSettings().remove(QStringLiteral("PrintDialog"));
}

void waitForAllStages(PrintDialog& dialog)
{
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    while (bar->value() < bar->maximum())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void choose(QComboBox* box, int value)
{
    box->setCurrentIndex(box->findData(value));
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, box->currentIndex()));
}

void BM_PaintTwentyFourPicturesIntoAPage_Reference(benchmark::State& state)
{
    QImage page(1275, 1650, QImage::Format_RGB32);
    QImage picture(300, 260, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    for (auto _ : state) {
        QPainter painter(&page);
        for (int i = 0; i < 24; ++i)
            painter.drawImage(QRect((i % 4) * 318, (i / 4) * 275, 300, 260), picture);
    }
}
BENCHMARK(BM_PaintTwentyFourPicturesIntoAPage_Reference)->Unit(benchmark::kMillisecond);

void BM_PreviewOfTwentyFourImagesOnAFourBySixGrid(benchmark::State& state)
{
    FlatPictureServer server;
    RenderManager manager(nullptr, &server);
    manager.setEnabled(true);
    forgetLastLayout();
    PrintDialog dialog(images(24), &manager, false);
    choose(dialog.findChild<QComboBox*>(QStringLiteral("dpiPicklist")), 300);
    dialog.findChild<QSpinBox*>(QStringLiteral("columnSlider"))->setValue(4);
    dialog.findChild<QSpinBox*>(QStringLiteral("rowSlider"))->setValue(6);
    dialog.resize(900, 700);
    dialog.show();
    // Past the layout timer of the grid change above.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < PrintDialog::LayoutDelayMs + 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto* match = dialog.findChild<QCheckBox*>(QStringLiteral("matchOrientationCheckBox"));
    for (auto _ : state) {
        // A change that lays out and renders at once; then every stage of
        // all 24 images, and the preview painted with them.
        match->toggle();
        waitForAllStages(dialog);
        dialog.previewWidget()->updatePreview();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PreviewOfTwentyFourImagesOnAFourBySixGrid)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OnePageAt1200DpiToPdf(benchmark::State& state)
{
    FlatPictureServer server;
    RenderManager manager(nullptr, &server);
    manager.setEnabled(true);
    QTemporaryDir folder;
    double peak = 0;
    for (auto _ : state) {
        forgetLastLayout();
        resetPeakMemory();
        PrintDialog dialog(images(1), &manager, false);
        dialog.setRevealer([](const QString&) {});
        choose(dialog.findChild<QComboBox*>(QStringLiteral("dpiPicklist")), 1200);
        waitForAllStages(dialog);
        dialog.printToPdf(folder.filePath(QStringLiteral("page.pdf")));
        peak = std::max(peak, peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_OnePageAt1200DpiToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
