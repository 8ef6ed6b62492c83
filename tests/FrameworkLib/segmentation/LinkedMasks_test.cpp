// A layer linked to the mask of a layer below renders with that mask,
// inverted when asked; links that name no layer below leave the layer's own.
#include "LinkedMasks.h"

#include "EditParameterKeys.h"
#include "FillMaskSolid.h"
#include "MediaParams.h"
#include "StrokeList.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A mask told apart by its fill's density.
StrokeList maskWithDensity(int density)
{
    StrokeList list(false);
    FillMaskSolid fill;
    fill.setDensity(density);
    list.addStroke(fill);
    return list;
}

int densityOf(const MediaParams& edit, int layer)
{
    const StrokeList list = StrokeList::fromVariant(edit.value(EditKey::BrushStrokes, layer));
    return list.count() == 1 ? static_cast<const FillMaskSolid*>(list.strokes().first())->density() : -1;
}

bool invertedAt(const MediaParams& edit, int layer)
{
    return StrokeList::fromVariant(edit.value(EditKey::BrushStrokes, layer)).isInverted();
}

// Four layers: 0 the base, 1..3 adjustments, each with its own mask and
// identifier.
MediaParams fourLayers(QList<QUuid>& ids)
{
    MediaParams edit;
    for (int i = 1; i < 4; ++i)
        edit.appendLayer();
    ids.clear();
    for (int i = 0; i < 4; ++i) {
        ids << QUuid::createUuid();
        edit.setValue(i, EditKey::LayerUuid, ids.last().toString());
        edit.setValue(i, EditKey::BrushStrokes, QVariant::fromValue(maskWithDensity(10 * (i + 1))));
    }
    return edit;
}

TEST(LinkedMasks, ALinkedLayerTakesTheMaskBelowAndKeepsItsOwnWhereTheLinkLeadsNowhere)
{
    struct Case
    {
        const char* name;
        int layer;
        // Index of the layer linked to; -1 a layer that is not there, -2 none.
        int to;
        bool inverted;
        int expectedDensity;
        bool expectedInverted;
        int resolved;
    };
    const Case cases[] = {
        { "linked to the base", 2, 0, false, 10, false, 1 },
        { "linked to the layer just below, inverted", 3, 2, true, 30, true, 1 },
        { "linked to a layer above: not followed", 1, 3, false, 20, false, 0 },
        { "linked to itself: not followed", 2, 2, false, 30, false, 0 },
        { "linked to a layer that is gone", 2, -1, false, 30, false, 0 },
        { "not linked, inverted flag alone", 2, -2, true, 30, false, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QList<QUuid> ids;
        MediaParams edit = fourLayers(ids);
        const QString link = test.to >= 0 ? ids.at(test.to).toString()
            : test.to == -1                ? QUuid::createUuid().toString()
                                           : QString();
        edit.setValue(test.layer, EditKey::LinkedMask, link);
        edit.setValue(test.layer, EditKey::LinkedMaskInverted, test.inverted);
        const MediaParams before = edit;
        EXPECT_EQ(LinkedMasks::resolve(edit), test.resolved);
        EXPECT_EQ(densityOf(edit, test.layer), test.expectedDensity);
        EXPECT_EQ(invertedAt(edit, test.layer), test.expectedInverted);
        // The link itself stays in the edit, and no other layer changes.
        EXPECT_EQ(edit.value(EditKey::LinkedMask, test.layer).toString(), link);
        for (int i = 0; i < 4; ++i) {
            if (i != test.layer) {
                EXPECT_EQ(densityOf(edit, i), densityOf(before, i)) << "layer " << i;
            }
        }
    }
}

TEST(LinkedMasks, ALinkToALinkedLayerFollowsItsLink)
{
    QList<QUuid> ids;
    MediaParams edit = fourLayers(ids);
    edit.setValue(2, EditKey::LinkedMask, ids.at(1).toString());
    edit.setValue(2, EditKey::LinkedMaskInverted, true);
    edit.setValue(3, EditKey::LinkedMask, ids.at(2).toString());
    EXPECT_EQ(LinkedMasks::resolve(edit), 2);
    EXPECT_EQ(densityOf(edit, 3), 20);
    EXPECT_TRUE(invertedAt(edit, 3));
    EXPECT_EQ(LinkedMasks::linkedLayer(edit, 3), 2);
    EXPECT_EQ(LinkedMasks::linkedLayer(edit, 0), -1);
}

} // namespace
