// The chain of subfolders of a destination, mirrored from its settings.
#include "DestinationSettings.h"
#include "SubdirectoryWidget.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Collects the left margin of each row's layout from top to bottom, which is how the depth of a
// subfolder is shown.
QList<int> indents(const SubdirectoryWidget& widget)
{
    QList<int> margins;
    for (int i = 0; i < widget.rowsLayout()->count(); ++i)
        margins << widget.rowsLayout()->itemAt(i)->widget()->layout()->contentsMargins().left();
    return margins;
}

// Reads the index that each row's trash button carries. The search covers direct children only, so
// tool buttons nested deeper in a row are not picked up.
QList<int> trashIndexes(const SubdirectoryWidget& widget)
{
    QList<int> indexes;
    for (int i = 0; i < widget.rowsLayout()->count(); ++i)
        indexes << widget.rowsLayout()
                       ->itemAt(i)
                       ->widget()
                       ->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)
                       ->property("index")
                       .toInt();
    return indexes;
}

TEST(SubdirectoryWidget, RowsFollowTheSettingsAndAreIndentedByDepth)
{
    DestinationSettings settings;
    SubdirectoryWidget widget;
    widget.addButton()->click(); // no settings: nothing
    widget.setDestinationSettings(&settings);
    for (int i = 0; i < 3; ++i)
        widget.addButton()->click();
    EXPECT_EQ(settings.subdirectories().size(), 3);
    // Each level is indented by 12 more than the one above it.
    EXPECT_EQ(indents(widget), QList<int>({ 0, 12, 24 }));
    // The first row's trash: the other two move up and in.
    widget.rowsLayout()->itemAt(0)->widget()->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)->click();
    EXPECT_EQ(settings.subdirectories().size(), 2);
    EXPECT_EQ(indents(widget), QList<int>({ 0, 12 }));
    // The remaining buttons must be renumbered from 1, 2 to 0, 1, or the next click would remove
    // the wrong subfolder.
    EXPECT_EQ(trashIndexes(widget), QList<int>({ 0, 1 }));
    // A reset rebuilds; other settings cut the old ones off.
    DestinationSettings other;
    other.appendSubdirectory();
    // Assignment replaces the contents while the widget stays attached to the same object, so its
    // two rows become one.
    settings = other;
    EXPECT_EQ(widget.rowsLayout()->count(), 1);
    DestinationSettings fresh;
    widget.setDestinationSettings(&fresh);
    EXPECT_EQ(widget.rowsLayout()->count(), 0);
    // The widget now follows the fresh settings, so a subfolder added to the earlier ones must not
    // create a row.
    settings.appendSubdirectory();
    EXPECT_EQ(widget.rowsLayout()->count(), 0);
}

} // namespace
