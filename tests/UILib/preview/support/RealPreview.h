#pragma once

#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "PreviewItem.h"
#include "RawTestFiles.h"
#include "ThumbnailModel.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

// A 24-megapixel JPEG (ImageMagick) and DNG (written as the raw tests write
// one) in a temporary folder, a media cache of its own, and a main widget
// showing one of them through a one-row model. A QSlider writes Exposure
// into the shown item's edit and reports the change as the main window
// does (a data change of the row).
class RealPreview
{
public:
    static constexpr int kWidth = 6000;
    static constexpr int kHeight = 4000;
    static constexpr int kExposure = fourCharCode("CFex");

    enum Kind { Jpeg, Dng };

    // Empty when the files could not be made (why in error).
    bool makeFiles()
    {
        if (!folder.isValid())
            return fail(QStringLiteral("no temporary folder"));
        const int made = QProcess::execute(QStringLiteral("convert"),
                                           {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                                            QStringLiteral("gradient:#303030-#707070"), QStringLiteral("-quality"),
                                            QStringLiteral("92"), path(QStringLiteral("photo.jpg"))});
        if (made != 0)
            return fail(QStringLiteral("ImageMagick's convert could not write the JPEG"));
        RawTestFiles::RawFileSpec raw;
        raw.width = kWidth;
        raw.height = kHeight;
        raw.sample = [](int x, int y, int) { return uint16_t(150 + (x * 7 + y * 3) % 500); };
        if (!RawTestFiles::writeRawFile(path(QStringLiteral("sensor.dng")), raw))
            return fail(QStringLiteral("the DNG could not be written"));
        return true;
    }

    void start(Kind kind, int width = 1000, int height = 800)
    {
        registerEditParameters();
        MediaCache::Options options;
        options.workerCount = 2;
        options.ramCacheBytes = 2048LL * 1048576;
        cache = std::make_unique<MediaCache>(options);
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), kind == Jpeg ? 3 : 7, 1, QSize(kWidth, kHeight));
        item->setFolder(folder.path());
        item->setFileName(kind == Jpeg ? QStringLiteral("photo.jpg") : QStringLiteral("sensor.dng"));
        model = std::make_unique<QStandardItemModel>(1, 1);
        model->setData(model->index(0, 0), QVariant::fromValue(MediaItemPtr(item)), MediaItemsModel::MediaItemRole);
        widget = std::make_unique<MainWidget>(nullptr, cache.get());
        widget->resize(width, height);
        widget->show();
        QCoreApplication::processEvents();
        view()->setModel(model.get());
        thumbnail = std::make_unique<ThumbnailModel>(QPersistentModelIndex(model->index(0, 0)));
        thumbnail->setCurrent(true);
        slider = std::make_unique<QSlider>(Qt::Horizontal);
        slider->setRange(-400, 400);
        QObject::connect(slider.get(), &QSlider::valueChanged, [this](int value) { writeExposure(value / 100.0); });
        view()->load(thumbnail.get(), QPixmap());
    }

    void stop()
    {
        slider.reset();
        widget.reset();
        thumbnail.reset();
        model.reset();
        if (cache)
            cache->shutdown();
        cache.reset();
    }

    // What the main window does for a slider step: the edit changes, the
    // model reports the row.
    void writeExposure(double stops)
    {
        MediaParams edit = item->params();
        edit.setValue(kExposure, stops);
        item->setParams(edit);
        emit model->dataChanged(model->index(0, 0), model->index(0, 0));
    }

    MainView* view() const { return widget->mainView(); }
    MainScene* scene() const { return view()->scene(); }
    PreviewItem* preview() const { return scene()->previewItem(); }

    // Mean of the green channel over the middle fifth of the image as the
    // fitted pixmap shows it.
    double probe() const
    {
        const QImage image = preview()->backgroundFittedPixmap().toImage();
        if (image.isNull())
            return -1;
        const QRect middle(image.width() * 2 / 5, image.height() * 2 / 5, image.width() / 5, image.height() / 5);
        double sum = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                sum += qGreen(image.pixel(x, y));
        return sum / (double(middle.width()) * middle.height());
    }

    static bool waitFor(const std::function<bool()>& condition, int limitMs = 60000)
    {
        return ::waitFor(condition, limitMs);
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
    QString error;
    std::unique_ptr<MediaCache> cache;
    std::shared_ptr<ImageMediaItem> item;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<MainWidget> widget;
    std::unique_ptr<ThumbnailModel> thumbnail;
    std::unique_ptr<QSlider> slider;

private:
    bool fail(const QString& why)
    {
        error = why;
        return false;
    }
};
