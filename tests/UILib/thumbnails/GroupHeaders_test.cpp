// The group headers: their value texts per grouping field, the presentation
// kept or replaced, the count label, which clicks they report, and the
// selections the header manager makes of them.
#include "GroupHeaderManager.h"
#include "GroupedItems.h"
#include "GroupTracker.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailGridGroupHeader.h"
#include "ThumbnailHeaderColorPresentation.h"
#include "ThumbnailHeaderFlagPresentation.h"
#include "ThumbnailHeaderPathPresentation.h"
#include "ThumbnailHeaderRatingPresentation.h"
#include "StarRatingGraphicsWidget.h"
#include "VirtualPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Checks group headers from the text of a single value up to the selection a click produces.
// formatValue is run over a table; single headers then get content through setContent and
// updateValue and are asked which presentation they hold. The release helper sends mouse events
// into a scene while signal spies record what a header reports. HeaderSelection joins model,
// tracker, grid, header manager and selection model, so its clicks travel the whole path from
// mouse event to selected rows.
struct Formatting
{
    int role;
    int groupBy;
    QVariant value;
    QString text;
};

TEST(ThumbnailHeaderPresentation, FormatsValuesByTypeAndField)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate march(2024, 3, 15);
    // Role 257 appears with sizes, dates and strings, so there the type of the value picks the
    // format. For dates groupBy decides: 1 gives month and year, 2 the year, 0 the long date and 3
    // nothing. Zero numbers, a size with a zero side, an invalid date and a string where a number
    // is needed all give an empty text.
    const std::vector<Formatting> cases{
        {272, 0, 50.0, QStringLiteral("50 mm")},
        {271, 0, 24.5, QStringLiteral("24.5 mm")},
        {272, 0, 0.0, QString()},
        {272, 0, QStringLiteral("long"), QString()},
        {284, 0, 400, QStringLiteral("ISO 400")},
        {284, 0, 0, QString()},
        {285, 0, 2.8f, QStringLiteral("\u0192 / 2.8")},
        {285, 0, 0.0f, QString()},
        {257, 0, QSize(6000, 4000), QStringLiteral("6000 x 4000")},
        {257, 0, QSize(0, 4000), QString()},
        {257, 1, march, QStringLiteral("March 2024")},
        {257, 2, march, QStringLiteral("2024")},
        {257, 0, march, english.toString(march, QLocale::LongFormat)},
        {257, 3, march, QString()},
        {257, 0, QDateTime(), QString()},
        {257, 0, QStringLiteral("Canon"), QStringLiteral("Canon")},
    };
    // The locale is handed in, so the expected texts do not depend on the settings of the machine.
    for (const Formatting& each : cases)
        EXPECT_EQ(ThumbnailHeaderPresentation::formatValue(each.role, each.groupBy, each.value, english), each.text)
            << each.role << " " << each.value.toString().toStdString();
}

TEST(ThumbnailGridGroupHeader, CountsImagesAndReplacesThePresentationOnlyForANewField)
{
    ThumbnailGridGroupHeader header;
    header.setContent(257, 0, QStringLiteral("Canon"), 1);
    EXPECT_EQ(header.countText(), QStringLiteral("1 Image"));
    // Kept to compare addresses later: the same pointer means the presentation was reused and not
    // rebuilt.
    ThumbnailHeaderPresentation* text = header.presentation();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Canon"));
    // Same role and grouping, so only the value and the count change. Zero takes the plural, as
    // only a count of 1 reads "Image".
    header.setContent(257, 0, QStringLiteral("Nikon"), 0);
    EXPECT_EQ(header.countText(), QStringLiteral("0 Images"));
    EXPECT_EQ(header.presentation(), text);
    EXPECT_EQ(text->text(), QStringLiteral("Nikon"));
    // updateValue carries no count, so the 0 set above has to survive it.
    header.updateValue(QStringLiteral("Sony"));
    EXPECT_EQ(header.count(), 0);
    EXPECT_EQ(header.presentation(), text);
    header.setContent(257, 0, QStringLiteral("Sony"), 12);
    EXPECT_EQ(header.countText(), QStringLiteral("12 Images"));

    // The new role brings another presentation, so the text pointer is out of date from here on
    // and is not used again.
    header.setContent(279, 0, QStringLiteral("Green"), 12);
    auto* colour = qobject_cast<ThumbnailHeaderColorPresentation*>(header.presentation());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->iconName(), QStringLiteral("res:color-square-g-20x20.png"));
    // A colour name without an icon of its own falls back to the unset square, and the
    // presentation stays the same object.
    header.updateValue(QStringLiteral("Mauve"));
    EXPECT_EQ(colour->iconName(), QStringLiteral("res:color-square-unset-20x20.png"));

    header.setContent(280, 0, 2, 12);
    auto* flag = qobject_cast<ThumbnailHeaderFlagPresentation*>(header.presentation());
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->iconName(), QStringLiteral("res:flag-off-20x20.png"));
    // The same fallback for flags: 2 has an icon, 7 has none and shows the unset one.
    header.updateValue(7);
    EXPECT_EQ(flag->iconName(), QStringLiteral("res:flag-unset-20x20.png"));
}

TEST(ThumbnailGridGroupHeader, AColourGroupShowsASquareOfItsColour)
{
    ThumbnailGridGroupHeader header;
    const struct {
        const char* value;
        QColor colour;  // invalid: the unset outline, clear inside
    } cases[] = {{"Red", QColor(240, 48, 48)},     {"Yellow", QColor(240, 240, 48)}, {"Green", QColor(48, 240, 48)},
                 {"Blue", QColor(152, 220, 251)},  {"Purple", QColor(144, 48, 240)}, {"", QColor()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        header.setContent(279, 0, QLatin1String(c.value), 1);
        auto* colour = qobject_cast<ThumbnailHeaderColorPresentation*>(header.presentation());
        ASSERT_NE(colour, nullptr);
        // The icon name is turned into a Qt resource path, so that QImage can load the very
        // picture the header names.
        const QString file = colour->iconName().replace(QStringLiteral("res:"), QStringLiteral(":/res/"));
        const QImage square(file);
        ASSERT_FALSE(square.isNull()) << file.toStdString();
        // The middle pixel tells a filled square from an outline: the outline is transparent
        // there, whatever its border looks like.
        const QColor middle = square.pixelColor(square.width() / 2, square.height() / 2);
        // rgb() leaves the alpha out of the comparison, while the unset square is judged by its
        // alpha alone.
        if (c.colour.isValid())
            EXPECT_EQ(middle.rgb(), c.colour.rgb());
        else
            EXPECT_EQ(middle.alpha(), 0);
    }
}

TEST(ThumbnailGridGroupHeader, APathGroupShowsFoldersAndCollections)
{
    ThumbnailGridGroupHeader header;
    // A plain path string is taken as a folder and shown unchanged.
    header.setContent(260, 0, QStringLiteral("/home/me/Pictures"), 3);
    auto* path = qobject_cast<ThumbnailHeaderPathPresentation*>(header.presentation());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->path(), QStringLiteral("/home/me/Pictures"));
    EXPECT_EQ(path->icon(), ThumbnailHeaderPathPresentation::Icon::Folder);
    // The collection reaches the header as a string too, so its kind must be read from the text.
    // The levels A and B are shown as "A/B" without the scheme.
    const VirtualPath collection(VirtualPath::CollectionScheme, QStringList{QStringLiteral("A"), QStringLiteral("B")});
    header.updateValue(collection.toString());
    EXPECT_EQ(path->path(), QStringLiteral("A/B"));
    EXPECT_EQ(path->icon(), ThumbnailHeaderPathPresentation::Icon::Collection);
}

// Sends a press and a release straight to the scene, with no view needed. The press has to come
// first, because the scene hands the release to the item that accepted the press. Without
// releaseAt, the button goes up where it went down; a negative x stands for that default, so no
// release can be placed left of the scene's origin.
void release(QGraphicsScene& scene, const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
             const QPointF& releaseAt = QPointF(-1, -1))
{
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(button);
    press.setButtons(button);
    press.setScenePos(at);
    press.setModifiers(modifiers);
    QApplication::sendEvent(&scene, &press);
    QGraphicsSceneMouseEvent up(QEvent::GraphicsSceneMouseRelease);
    up.setButton(button);
    up.setScenePos(releaseAt.x() < 0 ? at : releaseAt);
    up.setModifiers(modifiers);
    QApplication::sendEvent(&scene, &up);
}

// A group by rating shows its stars, which a click cannot change; a plain
// click on them selects nothing, a Shift click still extends.
TEST(ThumbnailGridGroupHeader, ARatingGroupShowsItsStarsReadOnly)
{
    QGraphicsScene scene;
    auto* header = new ThumbnailGridGroupHeader;
    // The scene takes ownership of the header, which is why the raw pointer is not deleted in the
    // test.
    scene.addItem(header);
    // No layout sizes the header here, so it needs a fixed size for the clicks to land on it.
    header->setFixedSize(QSizeF(400, 40));
    header->setContent(278, 0, 3, 4);
    auto* rating = qobject_cast<ThumbnailHeaderRatingPresentation*>(header->presentation());
    ASSERT_NE(rating, nullptr);
    ASSERT_NE(rating->stars(), nullptr);
    EXPECT_EQ(rating->stars()->starRating(), 3);
    header->updateValue(5);
    EXPECT_EQ(header->presentation(), rating);
    EXPECT_EQ(rating->stars()->starRating(), 5);

    QSignalSpy current(header, &ThumbnailGridGroupHeader::clickCurrent);
    QSignalSpy extend(header, &ThumbnailGridGroupHeader::extendSelection);
    StarRatingGraphicsWidget* stars = rating->stars();
    // Takes the first star to be as wide as the widget is high, so half the height is its middle
    // in both directions.
    const QPointF firstStar = stars->mapToScene(QPointF(stars->size().height() / 2, stars->size().height() / 2));
    // On the first star, so a rating that could be edited would no longer read 5 afterwards.
    release(scene, firstStar, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(stars->starRating(), 5) << "read-only";
    release(scene, firstStar, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(extend.count(), 1);

    // The value is 5 again, but under another role; the role and not the number brings the stars.
    header->setContent(257, 0, 5, 4);
    EXPECT_EQ(qobject_cast<ThumbnailHeaderRatingPresentation*>(header->presentation()), nullptr);
}

TEST(ThumbnailGridGroupHeader, ReportsLeftClicksByTheirModifiers)
{
    QGraphicsScene scene;
    auto* header = new ThumbnailGridGroupHeader;
    scene.addItem(header);
    header->setFixedSize(QSizeF(400, 40));
    header->setContent(257, 0, QStringLiteral("x"), 1);
    QSignalSpy current(header, &ThumbnailGridGroupHeader::clickCurrent);
    QSignalSpy toggle(header, &ThumbnailGridGroupHeader::toggleSelection);
    QSignalSpy extend(header, &ThumbnailGridGroupHeader::extendSelection);
    const QPointF free(200, 20);
    release(scene, free, Qt::RightButton, Qt::NoModifier);
    // Pressed inside but released at x 500, beyond the header's width of 400, so it is no click.
    release(scene, free, Qt::LeftButton, Qt::NoModifier, QPointF(500, 20));
    EXPECT_EQ(current.count() + toggle.count() + extend.count(), 0);
    release(scene, free, Qt::LeftButton, Qt::NoModifier);
    release(scene, free, Qt::LeftButton, Qt::ShiftModifier);
    release(scene, free, Qt::LeftButton, Qt::ControlModifier);
    // With both keys held Ctrl wins: this click is the second toggle below, and extend stays at 1.
    release(scene, free, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(extend.count(), 1);
    EXPECT_EQ(toggle.count(), 2);
}

// Five groups of 2, 5, 3, 1 and 4 items, all headers in view.
struct HeaderSelection
{
    // The model is filled before the tracker gets it, and onModelReset is called by hand to make
    // the tracker count the groups. The visible rectangle comes last, when the tracker, the grid
    // and the selection model are in place. Its height of 2000 leaves room for the headers of all
    // five groups.
    HeaderSelection()
    {
        fillGroups(model, {2, 5, 3, 1, 4});
        scene.addItem(grid);
        grid->setNumColumns(2);
        auto* tracker = new GroupTracker;
        tracker->setModel(&model);
        tracker->onModelReset();
        grid->setGroupTracker(tracker);
        grid->setViewportSize(QSize(201, 2000));
        grid->headerManager()->setSelectionModel(&selection);
        grid->setVisibleRect(QRectF(0, 0, 201, 2000));
    }

    void clickHeader(int g, Qt::KeyboardModifiers modifiers)
    {
        // value() gives null for a group without a visible header. The assertion then leaves only
        // this helper, so the calling test carries on with its next line.
        ThumbnailGridGroupHeader* header = grid->headerManager()->visibleHeaders().value(g);
        ASSERT_NE(header, nullptr);
        release(scene, header->pos() + QPointF(100, 20), Qt::LeftButton, modifiers);
    }

    // The selected items as (group, row) pairs, group by group.
    QList<QPair<int, int>> selected() const
    {
        // Filled in the same order as wholeGroups, so the two lists can be compared directly.
        QList<QPair<int, int>> result;
        for (int g = 0; g < model.rowCount(); ++g)
            for (int row = 0; row < model.rowCount(model.index(g, 0)); ++row)
                if (selection.isSelected(model.index(row, 0, model.index(g, 0))))
                    result.append({g, row});
        return result;
    }

    // Both ends are included: wholeGroups(1, 1) gives the five pairs (1, 0) to (1, 4), and
    // wholeGroups(0, 1) gives 2 + 5 = 7 pairs.
    QList<QPair<int, int>> wholeGroups(int from, int to) const
    {
        QList<QPair<int, int>> result;
        for (int g = from; g <= to; ++g)
            for (int row = 0; row < model.rowCount(model.index(g, 0)); ++row)
                result.append({g, row});
        return result;
    }

    // Members are destroyed from the bottom up: the scene goes first and takes the grid with it,
    // while the selection and the model the grid works on still exist. The selection also needs
    // the model declared above it.
    QStandardItemModel model;
    QItemSelectionModel selection{&model};
    QGraphicsScene scene;
    ThumbnailGridGroup* grid = new ThumbnailGridGroup;
};

TEST(GroupHeaderManager, ClickingAHeaderSelectsTogglesOrExtendsItsGroups)
{
    HeaderSelection fixture;
    // Starts with an item of group 3 selected and current, so that the plain click has something
    // to clear and the current index a place to move from.
    fixture.selection.setCurrentIndex(fixture.model.index(0, 0, fixture.model.index(3, 0)),
                                      QItemSelectionModel::Select);
    fixture.clickHeader(1, Qt::NoModifier);
    EXPECT_EQ(fixture.selected(), fixture.wholeGroups(1, 1));
    EXPECT_EQ(fixture.selection.currentIndex(), fixture.model.index(0, 0, fixture.model.index(1, 0)));

    // The group is selected as a whole, so the first Ctrl click clears it and the second selects
    // it again.
    fixture.clickHeader(1, Qt::ControlModifier);
    EXPECT_TRUE(fixture.selected().isEmpty());
    fixture.clickHeader(1, Qt::ControlModifier);
    EXPECT_EQ(fixture.selected(), fixture.wholeGroups(1, 1));

    // From the current item's group 1 to group 4, then back to group 0.
    fixture.clickHeader(4, Qt::ShiftModifier);
    EXPECT_EQ(fixture.selected(), fixture.wholeGroups(1, 4));
    // The range starts at group 1 again and drops groups 2 to 4, so the Shift click before it did
    // not move the current item.
    fixture.clickHeader(0, Qt::ShiftModifier);
    EXPECT_EQ(fixture.selected(), fixture.wholeGroups(0, 1));
}

TEST(GroupHeaderManager, ExtendingWithoutACurrentItemDoesNothing)
{
    // A new selection model has no current index, so there is no group for the range to start
    // from.
    HeaderSelection fixture;
    fixture.clickHeader(2, Qt::ShiftModifier);
    EXPECT_TRUE(fixture.selected().isEmpty());
}

TEST(GroupHeaderManager, AGroupsNewValueReachesItsHeader)
{
    HeaderSelection fixture;
    // Goes through the model only; the header has to pick up the text by itself and keep its count
    // of 3.
    fixture.model.item(2)->setText(QStringLiteral("renamed"));
    EXPECT_EQ(fixture.grid->headerManager()->visibleHeaders().value(2)->value().toString(), QStringLiteral("renamed"));
    EXPECT_EQ(fixture.grid->headerManager()->visibleHeaders().value(2)->countText(), QStringLiteral("3 Images"));
}

}  // namespace
