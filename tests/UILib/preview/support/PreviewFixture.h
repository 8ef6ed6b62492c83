#pragma once

#include "ImageMediaItem.h"
#include "MainScene.h"
#include "PreviewItem.h"
#include "RecordingRequestServer.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A scene shown in a 1000 x 800 graphics view, its renders going to a
// recording server. The ratio of the screen is whatever the run gives
// (1, or 2 under QT_SCALE_FACTOR=2); expectations use d().
class PreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().clear();
        makeScene(QStringLiteral("test"));
    }

    void makeScene(const QString& name)
    {
        view.reset();
        scene.reset();
        scene = std::make_unique<MainScene>(name, nullptr, &server);
        view = std::make_unique<QGraphicsView>();
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setScene(scene.get());
        view->resize(1000, 800);
        view->show();
        scene->setViewRect(QRect(0, 0, 1000, 800));
    }

    static std::shared_ptr<ImageMediaItem> image(int w, int h)
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(w, h));
        item->setFileName(QStringLiteral("test.jpg"));
        return item;
    }

    void show(int w, int h)
    {
        scene->setMediaItem(image(w, h), QPixmap());
        QCoreApplication::processEvents();
    }

    PreviewItem* item() const { return scene->previewItem(); }
    double d() const { return scene->devicePixelRatio(); }

    // Paints the view once, as the first paint does.
    void paintOnce()
    {
        QImage target(1000, 800, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        QPainter painter(&target);
        scene->render(&painter, QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 800));
    }

    RecordingRequestServer server;
    std::unique_ptr<MainScene> scene;
    std::unique_ptr<QGraphicsView> view;
};
