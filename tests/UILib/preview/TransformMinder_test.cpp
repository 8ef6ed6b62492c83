#include "TransformMinder.h"

#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MainWidget.h"
#include "MediaFile.h"
#include "MediaParams.h"
#include "SimpleMediaItemsModel.h"
#include "TransformParameters.h"
#include "Transformer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const int kTransform = fourCharCode("CrTx");
const int kVisible = fourCharCode("LyVi");

// A preview zoomed in on one image point that records where it is asked to
// centre.
class ZoomedWidget : public MainWidget
{
public:
    bool isCurrentZoomFit() const override { return false; }
    QPointF currentViewCenter() const override { return centre; }
    void recenterView(const QPointF& point) override { centres.append(point); }
    QPointF centre{120, 80};
    QList<QPointF> centres;
};

QString rotated()
{
    TransformParameters transform;
    transform.setRotation(1, 10);
    return transform.toJsonString();
}

// An image of `layers` layers, all visible, with the transform in layer
// transformLayer (none when negative) and the given current layer.
std::shared_ptr<ImageMediaItem> image(const QString& name, int layers, int transformLayer, int currentLayer)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(400, 300));
    item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/minder/"), name)));
    item->setFilled(true);
    MediaParams edit;
    for (int i = 1; i < layers; ++i)
        edit.appendLayer();
    for (int i = 0; i < layers; ++i) {
        MediaParams::Layer record = edit.layer(i);
        record.uuid = QUuid::createUuid().toString();
        edit.setLayer(i, record);
        edit.setValue(i, kVisible, true);
    }
    if (transformLayer >= 0)
        edit.setValue(transformLayer, kTransform, rotated());
    edit.setCurrentLayer(currentLayer);
    item->params() = edit;
    return item;
}

QList<bool> visibility(const ImageMediaItem& item)
{
    QList<bool> out;
    for (int i = 0; i < item.params().layerCount(); ++i)
        out << item.params().value(kVisible, i).toBool();
    return out;
}

void settle(int ms = 20)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct ResettableModel : SimpleMediaItemsModel {
    using SimpleMediaItemsModel::beginResetModel;
    using SimpleMediaItemsModel::endResetModel;
};

struct Browser {
    ResettableModel model;
    ZoomedWidget widget;
    std::unique_ptr<TransformMinder> minder;
    QList<std::shared_ptr<ImageMediaItem>> items;

    explicit Browser(const QList<std::shared_ptr<ImageMediaItem>>& images) : items(images)
    {
        for (const auto& item : items)
            model.appendMediaItem(item);
        minder = std::make_unique<TransformMinder>(&widget, &model);
        settle();
    }
    // The model shows every item of the process's pool, which may still hold
    // an item of an earlier test: each image is found by itself, not by row.
    void show(int row)
    {
        const QModelIndex index = model.indexOfMediaItem(items[row]);
        ASSERT_TRUE(index.isValid());
        model.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        minder->onCurrentLayerChanged(items[row]->params().currentLayerIndex(), -1);
        settle();
    }
    int steps(int row) const { return items[row]->history().stepCount(); }
};

TEST(TransformMinder, OpenToolsHideTheTransformLayersAsOneStepEach)
{
    Browser browser({image("a.jpg", 3, 1, 1), image("plain.jpg", 2, -1, 0)});
    browser.show(0);
    QSignalSpy locked(browser.minder.get(), &TransformMinder::lockedChanged);
    const int before = browser.steps(0);

    // Two tools in a row: one switch-off step.
    browser.minder->toolActiveChanged(QStringLiteral("Brush"), true);
    browser.minder->toolActiveChanged(QStringLiteral("Vignette"), true);
    settle();
    EXPECT_EQ(visibility(*browser.items[0]), QList<bool>({true, false, false}));
    EXPECT_TRUE(browser.minder->isLocked());
    ASSERT_EQ(browser.steps(0), before + 1);
    EXPECT_TRUE(browser.items[0]->history().entries().list.last().description.contains(QStringLiteral("Transform")));
    ASSERT_EQ(locked.count(), 1);
    EXPECT_TRUE(locked.at(0).at(0).toBool());
    // The outline of the held transform, in untransformed image coordinates.
    TransformParameters held;
    held.fromJsonString(rotated());
    EXPECT_EQ(browser.minder->lockedOutline(), Transformer().sourceOutline(held, 1, QSize(400, 300)));
    // Zoomed in: the view moves to where its centre lies without the transform.
    QPointF expected(120, 80);
    Transformer().mapPointBack(held, 1, QSize(400, 300), expected);
    ASSERT_EQ(browser.widget.centres.size(), 1);
    EXPECT_NEAR(browser.widget.centres[0].x(), expected.x(), 1e-9);
    EXPECT_NEAR(browser.widget.centres[0].y(), expected.y(), 1e-9);

    // Closing one keeps it off; closing the last switches it on in one step.
    browser.minder->toolActiveChanged(QStringLiteral("Brush"), false);
    settle();
    EXPECT_TRUE(browser.minder->isLocked());
    browser.minder->toolActiveChanged(QStringLiteral("Vignette"), false);
    settle();
    EXPECT_FALSE(browser.minder->isLocked());
    EXPECT_EQ(visibility(*browser.items[0]), QList<bool>({true, true, true}));
    EXPECT_EQ(browser.steps(0), before + 2);
    EXPECT_TRUE(browser.minder->lockedOutline().isEmpty());
    settle(600);
    EXPECT_EQ(browser.widget.centres.size(), 2);

    // No transform layer: nothing changes and nothing is recorded.
    browser.show(1);
    const int plainSteps = browser.steps(1);
    browser.minder->toolActiveChanged(QStringLiteral("Brush"), true);
    settle();
    EXPECT_FALSE(browser.minder->isLocked());
    EXPECT_EQ(browser.steps(1), plainSteps);
    EXPECT_EQ(visibility(*browser.items[1]), QList<bool>({true, true}));
}

TEST(TransformMinder, LayersAfterTheTransformAndLayersTheUserHid)
{
    // The current layer lies after the transform: a brush works there
    // without it, a spot fix still switches it off.
    Browser after({image("after.jpg", 3, 0, 2)});
    after.show(0);
    after.minder->toolActiveChanged(QStringLiteral("Brush"), true);
    settle();
    EXPECT_FALSE(after.minder->isLocked());
    after.minder->toolActiveChanged(QStringLiteral("SpotFix"), true);
    settle();
    EXPECT_TRUE(after.minder->isLocked());
    EXPECT_EQ(visibility(*after.items[0]), QList<bool>({false, false, false}));

    // A layer the user hid stays hidden when the transform comes back.
    auto item = image("hidden.jpg", 3, 0, 0);
    item->params().setValue(1, kVisible, false);
    Browser hidden({item});
    hidden.show(0);
    hidden.minder->toolActiveChanged(QStringLiteral("Bokeh"), true);
    settle();
    EXPECT_EQ(visibility(*item), QList<bool>({false, false, false}));
    hidden.minder->toolActiveChanged(QStringLiteral("Bokeh"), false);
    settle();
    EXPECT_EQ(visibility(*item), QList<bool>({true, false, true}));

    // Every layer from the transform on already hidden: nothing to do.
    auto dark = image("dark.jpg", 2, 0, 0);
    dark->params().setValue(0, kVisible, false);
    dark->params().setValue(1, kVisible, false);
    Browser none({dark});
    none.show(0);
    const int steps = none.steps(0);
    none.minder->toolActiveChanged(QStringLiteral("Brush"), true);
    settle();
    EXPECT_FALSE(none.minder->isLocked());
    EXPECT_EQ(none.steps(0), steps);

    // Layers without their own uuid all come back.
    auto bare = image("bare.jpg", 3, 0, 0);
    for (int i = 0; i < 3; ++i) {
        MediaParams::Layer record = bare->params().layer(i);
        record.uuid.clear();
        bare->params().setLayer(i, record);
    }
    Browser unnamed({bare});
    unnamed.show(0);
    unnamed.minder->toolActiveChanged(QStringLiteral("Brush"), true);
    settle();
    EXPECT_EQ(visibility(*bare), QList<bool>({false, false, false}));
    unnamed.minder->toolActiveChanged(QStringLiteral("Brush"), false);
    settle();
    EXPECT_EQ(visibility(*bare), QList<bool>({true, true, true}));
}

TEST(TransformMinder, AnotherImageAResetOrTheMindersEndSwitchItBackOn)
{
    Browser browser({image("one.jpg", 2, 0, 0), image("two.jpg", 2, 0, 0)});
    browser.show(0);
    browser.minder->toolActiveChanged(QStringLiteral("Brush"), true);
    settle();
    ASSERT_TRUE(browser.minder->isLocked());
    const int first = browser.steps(0), second = browser.steps(1);

    // The first image comes back on (one step), the second goes off (one).
    browser.show(1);
    EXPECT_EQ(visibility(*browser.items[0]), QList<bool>({true, true}));
    EXPECT_EQ(visibility(*browser.items[1]), QList<bool>({false, false}));
    EXPECT_EQ(browser.steps(0), first + 1);
    EXPECT_EQ(browser.steps(1), second + 1);

    // A model reset while locked.
    browser.model.beginResetModel();
    browser.model.endResetModel();
    EXPECT_FALSE(browser.minder->isLocked());
    EXPECT_EQ(visibility(*browser.items[1]), QList<bool>({true, true}));

    // The layers are part of the stored edit: a minder that goes while a
    // tool is open gives them back.
    Browser closing({image("three.jpg", 2, 0, 0)});
    closing.show(0);
    closing.minder->toolActiveChanged(QStringLiteral("OverlayInPreview"), true);
    settle();
    ASSERT_EQ(visibility(*closing.items[0]), QList<bool>({false, false}));
    closing.minder.reset();
    EXPECT_EQ(visibility(*closing.items[0]), QList<bool>({true, true}));
}

} // namespace
