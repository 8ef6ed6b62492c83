// The "Video" page over a real player: the mode reaches the player when it
// is picked, the editor when the page hides; choosing and removing an
// editor, and a name made from the path.
#include "ChooseApplication.h"
#include "CustomLineEdit.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "VideoPlayer.h"
#include "VideoPreferences.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class VideoPreferencesTest : public ::testing::Test
{
protected:
    // The stored player settings go before a test makes its VideoPlayer, so the expected "Per
    // Image" and "Inline" don't depend on an earlier test.
    VideoPreferencesTest() { QSettings().remove("VideoPlayer"); }
    // The chooser and the answerer are set through static calls and outlast the test that set
    // them. Both are cleared here so that no later test gets this one's answers.
    ~VideoPreferencesTest() override
    {
        setApplicationChooser(nullptr);
        LvMessageBox::setAnswerer({});
    }
    // A new QSettings sees at once what another one in the same process has written, so no sync is
    // needed before reading.
    static QVariant stored(const char* key) { return QSettings().value(QStringLiteral("VideoPlayer/") + key); }
    static void answer(QMessageBox::StandardButton button)
    {
        // The button is captured by value because the function is called after answer() has
        // returned. A later call to answer() puts a new reply in place of the old one.
        LvMessageBox::setAnswerer([button](LvMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Remove Item?"));
            box.button(button)->click();
        });
    }
};

TEST_F(VideoPreferencesTest, TheModeGoesAtOnceAndTheEditorOnHide)
{
    VideoPlayer player(nullptr, nullptr);
    player.setEditorName("Kdenlive");
    player.setEditorPath("/usr/bin/kdenlive");
    VideoPreferences page(&player);
    page.show();
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("Kdenlive"));
    EXPECT_EQ(page.editorPathField()->text(), QStringLiteral("/usr/bin/kdenlive"));
    EXPECT_EQ(page.openPicklist()->currentText(), QStringLiteral("Per Image"));
    EXPECT_EQ(page.modePicklist()->currentText(), QStringLiteral("Inline"));
    UiGrab::of(page, "shown");

    page.modePicklist()->editCurrentIndex(1);
    // Checked while the page is still open: unlike the editor fields, the mode doesn't wait for
    // the hide.
    EXPECT_EQ(player.videoMode(), 1);
    EXPECT_EQ(stored("videoMode").toInt(), 1);

    // The name is the file name up to its first dot, not its last: "My.Player.app" gives "My", not
    // "My.Player".
    setApplicationChooser([] { return QStringLiteral("/opt/My.Player.app"); });
    QTest::mouseClick(page.browseFilesButton(), Qt::LeftButton);
    // A typed name gives way to the application's.
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("My"));
    page.openPicklist()->editCurrentIndex(1);
    // The field already holds the new application, while the player keeps the old path until the
    // page hides.
    EXPECT_EQ(player.editorPath(), QStringLiteral("/usr/bin/kdenlive"));
    page.hide();
    EXPECT_EQ(player.editorName(), QStringLiteral("My"));
    EXPECT_EQ(player.editorPath(), QStringLiteral("/opt/My.Player.app"));
    EXPECT_TRUE(player.editorBatchOpen());
    EXPECT_TRUE(stored("editorBatchOpen").toBool());

    // A cancelled choice changes nothing.
    page.show();
    // An empty path is how the chooser reports that the user cancelled.
    setApplicationChooser([] { return QString(); });
    QTest::mouseClick(page.addEditorButton(), Qt::LeftButton);
    EXPECT_EQ(page.editorPathField()->text(), QStringLiteral("/opt/My.Player.app"));
}

TEST_F(VideoPreferencesTest, RemovingAsksAndAnEmptyNameComesFromThePath)
{
    VideoPlayer player(nullptr, nullptr);
    player.setEditorName("Shotcut");
    player.setEditorPath("/usr/bin/shotcut");
    player.setEditorBatchOpen(true);
    VideoPreferences page(&player);
    page.show();
    // "No" comes first, while there is still an editor to keep; the same button then gets "Yes"
    // and empties the fields.
    answer(QMessageBox::No);
    QTest::mouseClick(page.removeEditorButton(), Qt::LeftButton);
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("Shotcut"));
    answer(QMessageBox::Yes);
    QTest::mouseClick(page.removeEditorButton(), Qt::LeftButton);
    EXPECT_TRUE(page.editorNameField()->text().isEmpty());
    EXPECT_TRUE(page.editorPathField()->text().isEmpty());
    EXPECT_EQ(page.openPicklist()->currentText(), QStringLiteral("Per Image"));
    // Nothing reaches the player before the hide.
    EXPECT_EQ(player.editorName(), QStringLiteral("Shotcut"));
    // Empty fields are written back like any others. With the path empty too, there is nothing to
    // make a name from, so the name stays empty.
    page.hide();
    EXPECT_TRUE(player.editorName().isEmpty());
    EXPECT_TRUE(player.editorPath().isEmpty());
    EXPECT_FALSE(player.editorBatchOpen());

    page.show();
    // Only the path is set; the name is still empty from the removal. The hide therefore makes it
    // from the path, "cut.tool.bin" giving "cut", and the next show reads it back from the player.
    page.editorPathField()->setText("/opt/cut.tool.bin");
    page.hide();
    EXPECT_EQ(player.editorName(), QStringLiteral("cut"));
    page.show();
    EXPECT_EQ(page.editorNameField()->text(), QStringLiteral("cut"));
}

} // namespace

namespace {

// The title row's buttons and the folder button are pictures, one for each
// state: as drawn, hovered and, for the row's buttons, disabled.
TEST_F(VideoPreferencesTest, TheEditorButtonsShowTheirPictures)
{
    VideoPlayer player(nullptr, nullptr);
    VideoPreferences page(&player);
    page.show();
    // Each row names a button, the icon mode to ask for and the picture expected. QIcon::Active is
    // the mode used for a hovered button.
    const struct
    {
        QToolButton* button;
        QIcon::Mode mode;
        const char* file;
    } cases[] = {
        {page.removeEditorButton(), QIcon::Normal, ":/res/minus_normal.png"},
        {page.removeEditorButton(), QIcon::Disabled, ":/res/minus_disabled.png"},
        {page.removeEditorButton(), QIcon::Active, ":/res/minus_active.png"},
        {page.addEditorButton(), QIcon::Normal, ":/res/plus_normal.png"},
        {page.addEditorButton(), QIcon::Disabled, ":/res/plus_disabled.png"},
        {page.addEditorButton(), QIcon::Active, ":/res/plus_active.png"},
        {page.browseFilesButton(), QIcon::Normal, ":/res/folder.png"},
        {page.browseFilesButton(), QIcon::Active, ":/res/folder_active.png"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.button->text().isEmpty()) << c.file;
        // The picture alone, as the icon engine draws it on this screen.
        const QSize size(18, 18);
        // The expected picture goes through a QIcon as well, so both sides get the same scaling
        // and the same device pixel ratio.
        const QImage expected = QIcon(QString::fromLatin1(c.file)).pixmap(size).toImage();
        // A missing resource would give a null image, and two null images compare equal, so the
        // check below could pass with no picture at all.
        ASSERT_FALSE(expected.isNull()) << c.file;
        const QImage drawn = c.button->icon().pixmap(size, c.mode).toImage();
        // Comparing QImages takes the pixel format into account, so both are brought to one format
        // first.
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32))
            << c.file;
    }
    UiGrab::of(page, "buttons");
}

} // namespace
