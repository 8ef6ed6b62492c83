#pragma once

// Helpers of the window tests over folders of real JPEGs: the item a scan
// would make for a JPEG, waiting for a condition, and waiting until no
// thumbnail of the grid still renders (a window closed with renders in
// flight is not safe yet).
#include "EditParameterTable.h"
#include "FilterWindow.h"
#include "StrokeList.h"
#include "XMPLibInitContainer.h"
#include "ImageMediaItem.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MainScene.h"
#include "PreviewItem.h"
#include "MediaFile.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <memory>

inline bool waitForCondition(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The id is the catalog's; a test that starts a second process on the same
// files gives both the same ids.
inline std::shared_ptr<ImageMediaItem> scannedJpegItem(const QString& folder, const QString& name, QSize size,
                                                       const QUuid& id = QUuid::createUuid())
{
    auto item = std::make_shared<ImageMediaItem>(id, 3, 1, size);
    item->setMasterId(item->id());
    MediaFile file(FilePathString(folder + QLatin1Char('/'), name));
    file.setFileType(3);
    item->setMediaFile(file);
    item->setFolder(folder + QLatin1Char('/'));
    item->setFileName(name);
    item->setFilled(true);
    return item;
}

inline bool waitForThumbnailRenders(ThumbnailGroupView* grid, int count)
{
    return waitForCondition([&] {
        for (int position = 0; grid && position < count; ++position)
            if (ThumbnailGraphicsWidget* cell = grid->cellAt(position))
                if (cell->model() && cell->model()->isRenderPending())
                    return false;
        return true;
    });
}

// The window shown, its first grid cell clicked and the preview shown on it
// as it was left, fitted (Return would open it at 1:1): false unless the
// preview then shows the picture.
inline bool openFirstCellInPreview(FilterWindow& window)
{
    window.resize(1400, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    ThumbnailGroupView* grid = window.gridView();
    if (!grid || !waitForCondition([&] { return grid->cellAt(0) != nullptr; }))
        return false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    window.ensurePreview();
    return waitForCondition([&] {
        MainWidget* area = window.previewArea();
        PreviewItem* image = area && area->mainView() ? area->mainView()->scene()->previewItem() : nullptr;
        return image && !image->backgroundFittedPixmap().isNull();
    });
}

// What the program sets up before its first window: the edit parameters,
// the masks' edit services and the metadata library. Once a test suite.
inline void prepareForWindows()
{
    registerEditParameters();
    StrokeList::installEditServices();
    static XMPLibInitContainer xmp;
}

// A left-button drag on a widget in steps, as real mouse events.
inline void dragOn(QWidget* widget, const QPoint& from, const QPoint& to, int steps = 8)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

// The grey in the middle of the window's fitted preview once its render
// comes within 12 of the expected one; the last grey seen (-1 when no
// picture shows) after 10 s.
inline int settledPreviewGrey(FilterWindow& window, int expected)
{
    int grey = -1;
    waitForCondition(
        [&] {
            MainWidget* area = window.previewArea();
            PreviewItem* shown = area && area->mainView() ? area->mainView()->scene()->previewItem() : nullptr;
            if (!shown || shown->backgroundFittedPixmap().isNull())
                return false;
            const QImage picture = shown->backgroundFittedPixmap().toImage();
            grey = qGray(picture.pixel(picture.width() / 2, picture.height() / 2));
            return std::abs(grey - expected) <= 12;
        },
        10000);
    return grey;
}

// A value typed into a field and committed with Return, as a user edits it.
inline void typeIntoField(QLineEdit* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}
