// Pictures of the card review grid, for a person
// to look at: written to $CARD_COPY_SHOTS (default: the temporary folder).
#include "CardFolders.h"
#include "CardRenderServer.h"
#include "FileGraphicsView.h"
#include "FileGraphicsWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTest>

namespace {

QString shotPath(const char* name)
{
    // An unset variable and an empty one both read as empty, and both lead to the temporary
    // folder.
    QString folder = qEnvironmentVariable("CARD_COPY_SHOTS");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + QString::fromLatin1(name);
}

TEST(CardCopyScreenshots, ReviewGrid)
{
    CardFolders card({9, 7, 14});
    // The model has no parent, so it is owned here; declared before the view, it outlives it.
    std::unique_ptr<QStandardItemModel> model(card.makeModel());
    CardRenderServer server;
    FileGraphicsView view(nullptr, &server);
    view.resize(642, 560);
    view.setColumns(4);
    view.setModel(model.get());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Some files unmarked (veiled), one current, two more selected.
    for (int row : {1, 2, 6})
        model->setData(model->index(row, 0, model->index(0, 0)), false, 261);
    // Rows 4 and 5 are added to the selection and row 3 becomes current and selected, all in the
    // first folder.
    auto* selection = view.gridWidget()->selectionModel();
    selection->select(model->index(4, 0, model->index(0, 0)), QItemSelectionModel::Select);
    selection->select(model->index(5, 0, model->index(0, 0)), QItemSelectionModel::Select);
    selection->setCurrentIndex(model->index(3, 0, model->index(0, 0)), QItemSelectionModel::Select);
    // Pictures are requested as the grid needs them, so this waits up to ten seconds for nine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.pendingCount() >= 9; }, 10000));
    int shade = 0;
    for (int i = 0; i < server.submitted.size(); ++i)
        if (server.submitted[i].pending) {
            const MediaCacheRequest& request = server.submitted[i].request;
            // Two thirds of the box height, as for a landscape photo: 160 x 160 gives 160 x 106.
            QImage image(request.targetSize.width(), request.targetSize.height() * 2 / 3, QImage::Format_RGB32);
            // Steps of 41 degrees keep neighbours apart; the tenth picture wraps round, 369 to 9.
            image.fill(QColor::fromHsv((shade++ * 41) % 360, 140, 210));
            server.answer(server.submitted[i].identifier, image);
        }
    QTest::qWait(100);
    EXPECT_TRUE(view.grab().save(shotPath("card-review-grid.png")));
    view.setColumns(7);
    // Time for the new layout to settle before the grab.
    QTest::qWait(100);
    EXPECT_TRUE(view.grab().save(shotPath("card-review-grid-7-columns.png")));
}

} // namespace
