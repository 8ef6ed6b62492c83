// The generic preset grid over a real preset manager: cell geometry, which
// cells own a frame for a revealed rectangle, the frame pool's reuse, a
// collapsed category, and Delete acting only while the grid's view has the
// focus.
#include "BrowseCategoryControlFrame.h"
#include "BrowseControlFrame.h"
#include "BrowseControlMaster.h"
#include "BrowseGraphicsView.h"
#include "BrowseGraphicsWidget.h"
#include "BrowsePresetsModel.h"
#include "BrushPresetManager.h"
#include "LvMessageBox.h"
#include "Preset.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractButton>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A family's grid as a test sees it: no dialog, files removal recorded.
class RecordingGrid : public BrowseGraphicsWidget
{
public:
    using BrowseGraphicsWidget::BrowseGraphicsWidget;
    QStringList removed;

protected:
    bool editPreset(const Preset*, QString&, QString&, QString&) override { return false; }
    void removePresetFiles(const Preset* preset) override { removed << preset->presetName(); }
};

class BrowseGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user.isValid() && factory.isValid());
        {
            BrushPresetManager shipped;
            shipped.load(false, factory.path(), QString());
            add(shipped, "Shipped", "B");
            ASSERT_TRUE(shipped.save());
        }
        manager.load(false, user.path(), factory.path());
        for (int i = 0; i < 10; ++i)
            add(manager, QStringLiteral("A%1").arg(i).toUtf8().constData(), "A");
        add(manager, "B1", "B");
        add(manager, "B2", "B");
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            asked << box.text();
            box.button(QMessageBox::Yes)->click();
        });
    }
    void TearDown() override { LvMessageBox::setAnswerer({}); }

    static Preset* add(PresetManager& to, const char* name, const char* category)
    {
        Preset* preset = to.createPreset(true);
        preset->setPresetName(QString::fromUtf8(name));
        preset->setPresetCategory(QString::fromUtf8(category));
        to.save();
        return preset;
    }

    static QStringList names(const BrowseGraphicsWidget& grid)
    {
        QStringList shown;
        for (BrowseControlFrame* frame : grid.presetFrames())
            shown << frame->text();
        shown.sort();
        return shown;
    }

    QTemporaryDir user, factory;
    BrushPresetManager manager;
    QStringList asked;
};

TEST_F(BrowseGridTest, OnlyRevealedCellsOwnFramesAndThePoolIsReused)
{
    RecordingGrid grid;
    grid.initialize(&manager);
    grid.setViewportSize(QSize(300, 300));
    // 300 wide in 4 columns: 75 x 75 cells; 7 columns: 42.857 x 43.
    EXPECT_EQ(grid.cellSize(), QSizeF(75, 75));
    // Headers 30 each; A: 3 rows, B (three with the shipped one): 1 row.
    EXPECT_EQ(grid.contentSize(), QSizeF(300, 60 + 3 * 75 + 75));

    const struct
    {
        QRectF rect;
        QStringList presets;
        QStringList headers;
    } steps[] = {
        {{0, 0, 300, 100}, {"A0", "A1", "A2", "A3"}, {"A"}},
        // A's last row, B's header (at 255) and B's row below it (from 285).
        {{0, 200, 300, 100}, {"A8", "A9", "B1", "B2", "Shipped"}, {"B"}},
        {{0, 0, 300, 100}, {"A0", "A1", "A2", "A3"}, {"A"}},
        // Row 1 of A starts at 30 + 75.
        {{0, 105, 300, 1}, {"A4", "A5", "A6", "A7"}, {}},
        {{0, 104, 300, 1}, {"A0", "A1", "A2", "A3"}, {}},
    };
    for (const auto& step : steps) {
        grid.setRevealedRect(step.rect, false);
        EXPECT_EQ(names(grid), step.presets) << step.rect.y();
        QStringList headers = grid.categoryFrames().keys();
        headers.sort();
        EXPECT_EQ(headers, step.headers) << step.rect.y();
    }
    // Five frames at most were ever needed; the rest came from the pool.
    EXPECT_EQ(grid.controlMaster()->createdControlFrames(), 5);
    EXPECT_EQ(grid.controlMaster()->parkedControlFrames(), 1);
    grid.setRevealedRect(QRectF(0, 105, 300, 1), false);
    const BrowseControlFrame* a5 = nullptr;
    for (BrowseControlFrame* frame : grid.presetFrames())
        a5 = frame->text() == QLatin1String("A5") ? frame : a5;
    ASSERT_TRUE(a5);
    EXPECT_EQ(a5->pos(), QPointF(75, 30 + 75));

    grid.setColumns(7);
    EXPECT_NEAR(grid.cellSize().width(), 42.857, 0.001);
    EXPECT_EQ(grid.cellSize().height(), 43);
    grid.setColumns(11);
    EXPECT_EQ(grid.columns(), 7);
}

TEST_F(BrowseGridTest, ACollapsedCategoryTakesOnlyItsHeader)
{
    auto* grid = new RecordingGrid;
    grid->initialize(&manager);
    BrowseGraphicsView view(grid);
    view.resize(320, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const qreal width = view.viewport()->width();
    ASSERT_TRUE(grid->categoryFrames().contains(QStringLiteral("A")));
    BrowseCategoryControlFrame* header = grid->categoryFrames().value(QStringLiteral("A"));
    const qreal before = grid->contentSize().height();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(header->sceneBoundingRect().center()));
    const qreal cell = std::round(width / 4);
    EXPECT_EQ(grid->contentSize().height(), before - 3 * cell);
    ASSERT_TRUE(QTest::qWaitFor([grid] { return !grid->presetFrames().contains(QString()) && grid->presetFrames().size() == 3; }, 5000));
    EXPECT_EQ(view.sceneRect().height(), grid->contentSize().height());
    view.grab().save(QDir::temp().filePath(QStringLiteral("preset-grid.png")));
}

TEST_F(BrowseGridTest, DeleteActsOnlyWhileTheGridsViewHasTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QLineEdit(&window);
    auto* grid = new RecordingGrid;
    grid->initialize(&manager);
    auto* view = new BrowseGraphicsView(grid, &window);
    layout->addWidget(elsewhere);
    layout->addWidget(view);
    window.resize(320, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();

    BrowseControlFrame* a0 = nullptr;
    for (BrowseControlFrame* frame : grid->presetFrames())
        a0 = frame->text() == QLatin1String("A0") ? frame : a0;
    ASSERT_TRUE(a0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(a0->sceneBoundingRect().center()));
    ASSERT_FALSE(grid->currentPresetId().isEmpty());
    const int count = manager.presets().size();

    elsewhere->setFocus();
    QTest::keyClick(elsewhere, Qt::Key_Backspace);
    QTest::keyClick(elsewhere, Qt::Key_Delete);
    EXPECT_EQ(manager.presets().size(), count);
    EXPECT_TRUE(asked.isEmpty());

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{"Delete 'A0': are you sure?"});
    EXPECT_EQ(grid->removed, QStringList{"A0"});
    EXPECT_EQ(manager.presets().size(), count - 1);

    // A shipped preset is hidden without a question.
    grid->setRevealedRect(QRectF(0, 200, 300, 300), false);
    BrowseControlFrame* shipped = nullptr;
    for (BrowseControlFrame* frame : grid->presetFrames())
        shipped = frame->text() == QLatin1String("Shipped") ? frame : shipped;
    ASSERT_TRUE(shipped);
    grid->selectionModel()->setCurrentIndex(shipped->index(), QItemSelectionModel::ClearAndSelect);
    asked.clear();
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(manager.presets().size(), count - 1);
    Preset* hidden = nullptr;
    for (Preset* preset : manager.presets())
        hidden = preset->presetName() == QLatin1String("Shipped") ? preset : hidden;
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(manager.isPresetHidden(hidden));
}

} // namespace
