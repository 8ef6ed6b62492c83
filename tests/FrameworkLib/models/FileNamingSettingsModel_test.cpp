/*
 * Checks the list model that presents the components of a file naming template as rows with a
 * preview text. The model works on a settings object owned by the caller: edits made through the
 * model change that object, and changes made directly to the object come back as model signals.
 * The sequence generator is set on the settings before the components are added, so number
 * previews can show the starting number.
 */
#include "FileNamingSettingsModel.h"

#include "FileNamingSettings.h"
#include "SequenceGenerator.h"
#include "SharedSettings.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>

#include <memory>

TEST(FileNamingSettingsModel, DetachedItRefusesEverything)
{
    FileNamingSettingsModel model;
    QMimeData data;
    // The format is the one drags use, so the refusal comes from having no settings attached.
    data.setData("application/json", "{}");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canDropMimeData(&data, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(model.insertRows(0, 1));
    EXPECT_FALSE(model.removeRows(0, 1));
}

TEST(FileNamingSettingsModel, RowsShowPreviewsAndMoveByDragging)
{
    SharedSettings::updateFilePath();
    SequenceGenerator generator("NamingModelTest");
    // Starting at 9 with four digits gives the preview 0009.
    generator.setStartingNumber("seq", 9);
    FileNamingSettings settings;
    settings.setSequenceGenerator(&generator);
    settings.appendComponent(FileNamingSettings::sequenceComponent(4, "seq"));
    settings.appendComponent(FileNamingSettings::customTextComponent("a/b"));
    settings.appendComponent(FileNamingSettings::metadataComponent(267));
    FileNamingSettingsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QItemSelectionModel selection(&model);
    model.setSelectionModel(&selection);
    model.setFileNamingSettings(&settings);

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0).data().toString(), QString("0009"));
    // Showing a preview must not use up a number.
    EXPECT_EQ(generator.startingNumber("seq"), 9);
    // A slash would split a file name into folders, so it is shown as a dash.
    EXPECT_EQ(model.index(1).data().toString(), QString("a-b"));
    EXPECT_EQ(model.index(2).data().toString(), QString("Dimensions"));

    // Row 0 to the end: the drop appends it, the view removes the source row.
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(0)}));
    // Row -1 with an invalid parent is how Qt reports a drop on the empty area, here taken as the
    // end. Until the source row is removed, the component exists twice and there are four rows.
    ASSERT_TRUE(model.dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(model.rowCount(), 4);
    ASSERT_TRUE(model.removeRows(0, 1));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2).data().toString(), QString("0009"));
    // The dropped copy was selected at row 3 and moves to row 2 when row 0 goes; the selection
    // moves with it.
    EXPECT_TRUE(selection.isSelected(model.index(2)));

    QMimeData junk;
    junk.setData("application/json", "not json");
    // The format is right but the content cannot be parsed, so nothing is inserted.
    EXPECT_FALSE(model.dropMimeData(&junk, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(model.canDropMimeData(dragged.get(), Qt::MoveAction, 0, 1, QModelIndex()));
    EXPECT_EQ(model.rowCount(), 3);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    settings.setComponent(1, FileNamingSettings::customTextComponent("", true));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1).data().toString(), QString("Ask"));
    FileNamingSettings other;
    other.appendComponent(FileNamingSettings::numberSuffixComponent());
    // Assigning to the attached object replaces the whole template at once, so the model resets a
    // single time and goes on showing the same object.
    settings = other;
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.index(0).data().toString(), QString("Number Suffix"));
}
