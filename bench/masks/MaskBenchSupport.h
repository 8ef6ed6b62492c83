#pragma once

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

// The q-quantile of timings (q 0.95: the 95th percentile); 0 without any.
inline double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))];
}

// A 24 MP image (6000 x 4000) at fit zoom in a 1200 x 800 view, shown.
inline QGraphicsRectItem* showFittedImage(QGraphicsScene& scene, QGraphicsView& view)
{
    scene.setSceneRect(0, 0, 1200, 800);
    auto* image = new QGraphicsRectItem(0, 0, 6000, 4000);
    image->setBrush(QColor(90, 110, 130));
    image->setPen(Qt::NoPen);
    image->setScale(0.2);
    scene.addItem(image);
    view.setScene(&scene);
    view.setFixedSize(1200, 800);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.show();
    return image;
}

// A benchmark program of the mask tools: offscreen unless told, Qt's
// messages silenced, setup run before the benchmarks.
inline int runMaskBenchmarks(int argc, char** argv, const std::function<void()>& setup)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (setup)
        setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
