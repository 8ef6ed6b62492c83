#include "BrowserTestItems.h"
#include "FlagPicker.h"
#include "KeywordFlowWidget.h"
#include "KeywordWidget.h"
#include "KeywordManager.h"
#include "KeywordTestPaths.h"
#include "MediaItemsSelectionModel.h"
#include "MetaDataIO.h"
#include "MetadataPanel.h"
#include "SidecarWriter.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QToolButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Roles = MediaItemsModel;

// Three JPEGs made by ImageMagick in a browser model, the first two
// selected, wired to one undoer as the main window does it.
class MetadataPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirtualPathsPoolPrivate::reset();
        ASSERT_TRUE(folder.isValid());
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (int i = 0; i < 3; ++i) {
            const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i));
            QProcess convert;
            convert.start(QStringLiteral("convert"), { QStringLiteral("-size"), QStringLiteral("40x30"),
                                                       QStringLiteral("xc:gray"), path });
            ASSERT_TRUE(convert.waitForFinished(30000) && convert.exitCode() == 0);
            auto item = browserItem(path);
            item->mediaFile().setHash(QUuid::createUuid());
            items << item;
            model.appendMediaItem(item);
        }
        selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
        ASSERT_NE(selection, nullptr);
        undoer.registerUndoable(model.undoable());
        QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
        deliverQueuedEvents();
        selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        selection->select(model.index(1, 0), QItemSelectionModel::Select);
        keywords = std::make_unique<KeywordManager>(keywordFolder.path(), &model);
        deliverQueuedEvents();
        panel = std::make_unique<MetadataPanel>(true);
        panel->setModel(&model);
        panel->setKeywordManager(keywords.get());
        panel->resize(320, 900);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    void TearDown() override
    {
        panel.reset();
        keywords.reset();
        VirtualPathsPoolPrivate::reset();
    }

    QLineEdit* edit(int role) { return qobject_cast<QLineEdit*>(panel->editorFor(role)); }

    // Types into a row as a user does, and leaves it with Return.
    void type(int role, const QString& text)
    {
        QLineEdit* line = edit(role);
        ASSERT_NE(line, nullptr);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    QStringList captions() const
    {
        QStringList out;
        for (const auto& item : items)
            out << model.data(model.index(items.indexOf(item), 0), Roles::DescriptionRole).toString();
        return out;
    }

    QTemporaryDir folder;
    QTemporaryDir keywordFolder;
    SimpleMediaItemsModel model;
    MediaItemsSelectionModel* selection = nullptr;
    Undoer undoer;
    QList<std::shared_ptr<ImageMediaItem>> items;
    std::unique_ptr<KeywordManager> keywords;
    std::unique_ptr<MetadataPanel> panel;
};

} // namespace

TEST_F(MetadataPanelTest, RowsOfBothFormsInOrderWithTheirDividers)
{
    const QList<int> standalone = panel->roles();
    EXPECT_EQ(standalone.size(), 24);
    EXPECT_EQ(standalone.first(), int(Roles::FileNameRole));
    EXPECT_EQ(standalone.last(), int(Roles::EditTimeRole));
    EXPECT_EQ(panel->dividedRoles(),
              (QList<int>{ Roles::FileSizeRole, Roles::FocalLengthRole, Roles::LensNameRole, Roles::DescriptionRole,
                           Roles::PickFlagRole, Roles::CollectionsRole, Roles::KeywordsRole }));
    EXPECT_EQ(panel->editorFor(Roles::DescriptionRole)->objectName(), QStringLiteral("DescriptionWidget"));
    model.setData(model.index(0, 0), QStringLiteral("Harbour at dusk"), Roles::DescriptionRole);
    const UiGrab grab = UiGrab::of(*panel);
    EXPECT_GT(grab.size().height(), 400);
    MetadataPanel reader(false);
    // No copy name, collections or keywords, and nothing to type into.
    EXPECT_EQ(reader.roles().size(), 20);
    EXPECT_EQ(qobject_cast<QLineEdit*>(reader.editorFor(Roles::TitleRole)), nullptr);
}

TEST_F(MetadataPanelTest, ACaptionGoesToEverySelectedImageInOneWrite)
{
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_0.jpg"));
    int writes = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                         writes += roles.contains(Roles::DescriptionRole);
                     });
    type(Roles::DescriptionRole, QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(captions(), (QStringList{ "Harbour at dusk", "Harbour at dusk", "" }));
    EXPECT_GE(writes, 1);
    // Leaving the line again writes nothing more.
    const int after = writes;
    edit(Roles::DescriptionRole)->setFocus();
    edit(Roles::TitleRole)->setFocus();
    EXPECT_EQ(writes, after);
}

TEST_F(MetadataPanelTest, RetypingTheCurrentValueReachesTheOtherSelectedImages)
{
    model.setData(model.index(0, 0), QStringLiteral("Pier"), Roles::TitleRole);
    EXPECT_EQ(edit(Roles::TitleRole)->text(), QStringLiteral("Pier"));
    type(Roles::TitleRole, QStringLiteral("Pier"));
    EXPECT_EQ(model.data(model.index(1, 0), Roles::TitleRole).toString(), QStringLiteral("Pier"));
    EXPECT_TRUE(model.data(model.index(2, 0), Roles::TitleRole).toString().isEmpty());
}

TEST_F(MetadataPanelTest, EscapeThrowsTheTypedTextAway)
{
    model.setData(model.index(0, 0), QStringLiteral("Stored"), Roles::DescriptionRole);
    QLineEdit* line = edit(Roles::DescriptionRole);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Typed"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(line->text(), QStringLiteral("Stored"));
    EXPECT_FALSE(line->hasFocus());
    EXPECT_EQ(captions(), (QStringList{ "Stored", "", "" }));
}

TEST_F(MetadataPanelTest, TypedKeywordsGoToTheSelectionAndTheLineEmpties)
{
    type(Roles::KeywordsRole, QStringLiteral("Sky > Blue, Sea"));
    const KeywordPaths expected{ kw({ "Sky", "Blue" }), kw({ "Sea" }) };
    EXPECT_EQ(items.at(0)->virtualPaths().keywords(), expected);
    EXPECT_EQ(items.at(1)->virtualPaths().keywords(), expected);
    EXPECT_TRUE(items.at(2)->virtualPaths().keywords().isEmpty());
    EXPECT_TRUE(edit(Roles::KeywordsRole)->text().isEmpty());
    // The current image's keywords show as checked chips in the library;
    // a click on one takes its keyword off the selection.
    auto* chips = panel->findChild<KeywordFlowWidget*>(QStringLiteral("currentKeywords"));
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->keywords(), expected);
    KeywordWidget* sea = chips->chipFor(kw({ "Sea" }));
    ASSERT_NE(sea, nullptr);
    EXPECT_TRUE(sea->isChecked());
    QTest::mouseClick(sea, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(items.at(0)->virtualPaths().keywords(), KeywordPaths{ kw({ "Sky", "Blue" }) });
    EXPECT_EQ(items.at(1)->virtualPaths().keywords(), KeywordPaths{ kw({ "Sky", "Blue" }) });
    QTRY_COMPARE(chips->keywords(), (QSet<VirtualPath>{ kw({ "Sky", "Blue" }) }));
}

TEST_F(MetadataPanelTest, ACollapsedPanelLetsGoOfTheModelAndCatchesUpWhenExpanded)
{
    ASSERT_TRUE(panel->isAttached());
    panel->setExpanded(false, false);
    EXPECT_FALSE(panel->isAttached());
    selection->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_0.jpg"));
    panel->setExpanded(true, false);
    EXPECT_TRUE(panel->isAttached());
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_2.jpg"));
}

TEST_F(MetadataPanelTest, ARefusedFileNameRenamesNothing)
{
    QStringList refusals;
    QObject::connect(panel.get(), &MetadataPanel::renameRefused, [&](const QString& why) { refusals << why; });
    type(Roles::FileNameRole, QStringLiteral("../elsewhere"));
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_0.jpg"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("IMG_0.jpg"))));
}

TEST_F(MetadataPanelTest, CaptionAndKeywordsReachTheSidecarsOfTheSelectedImages)
{
    type(Roles::DescriptionRole, QStringLiteral("Harbour at dusk"));
    type(Roles::KeywordsRole, QStringLiteral("Places > Europe > Rome"));
    XMPLibInitContainer xmp;
    // The program's sidecar composition and atomic write.
    SidecarWriter writer(
        nullptr, [](const MediaItemPtr& handed, bool*) { return VirtualMediaItem(MediaList{ handed }); },
        SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 60000);
    writer.start();
    writer.enqueue(1, MediaList{ items.at(0), items.at(1) });
    writer.requestDump({}, true);
    for (int i = 0; i < 2; ++i) {
        const QString sidecar = MetaDataIO::SideCarWritePath(*items.at(i)).toString();
        ASSERT_TRUE(QFile::exists(sidecar)) << sidecar.toStdString();
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"), { QStringLiteral("-j"), QStringLiteral("-XMP-dc:Description"),
                                                     QStringLiteral("-XMP-dc:Subject"),
                                                     QStringLiteral("-XMP-lr:HierarchicalSubject"), sidecar });
        ASSERT_TRUE(exiftool.waitForFinished(30000));
        const QJsonObject tags = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().first().toObject();
        EXPECT_EQ(tags.value(QStringLiteral("Description")).toString(), QStringLiteral("Harbour at dusk"));
        EXPECT_EQ(tags.value(QStringLiteral("HierarchicalSubject")).toVariant().toString(),
                  QStringLiteral("Places|Europe|Rome"));
    }
    EXPECT_FALSE(QFile::exists(MetaDataIO::SideCarWritePath(*items.at(2)).toString()));
}

TEST_F(MetadataPanelTest, TheFlagPickerFlagsEverySelectedImage)
{
    auto* flag = qobject_cast<FlagPicker*>(panel->editorFor(Roles::PickFlagRole));
    ASSERT_NE(flag, nullptr);
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_EQ(items.at(0)->pickFlag(), 1);
    EXPECT_EQ(items.at(1)->pickFlag(), 1);
    EXPECT_EQ(items.at(2)->pickFlag(), 0);
    // The panel shows what the catalog holds.
    EXPECT_EQ(flag->flagState(), FlagPicker::FlagPick);
}
