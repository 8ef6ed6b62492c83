/*
 * Checks how the style manager loads its palette, style sheet and rich-text styles, first from the
 * built-in files and then with files placed in the "resources" folder of a temporary base. Most
 * tests write their override files first and then construct a StyleManager on that base, because
 * the constructor already loads. The reload tests change the folder under a live object and call
 * reloadStyle, counting styleChanged. The last test works on the process-wide instance instead,
 * which other code in the same program shares, so it puts that instance back.
 */
#include "StyleManager.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A base folder whose "resources" folder overrides built-in style files.
class StyleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // folder that could not be made.
        ASSERT_TRUE(base_.isValid());
        ASSERT_TRUE(QDir(base_.path()).mkpath(QStringLiteral("resources")));
    }

    // Call this before the StyleManager is constructed or reloaded, since files are read at those
    // moments. Truncate replaces an earlier override of the same name, and the file is closed, and
    // so flushed, when the helper returns. The assertion leaves just this helper, not the calling
    // test.
    void writeOverride(const QString& name, const QByteArray& content)
    {
        QFile file(base_.path() + QStringLiteral("/resources/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // GoogleTest builds a new fixture for each test, so overrides never carry over from one test
    // to the next; the folder is removed with the fixture.
    QTemporaryDir base_;
};

TEST_F(StyleManagerTest, BuiltInStyleLoads)
{
    StyleManager style(base_.path());
    EXPECT_EQ(style.color(QStringLiteral("Action")), QColor(QStringLiteral("#98dcfb")));
    EXPECT_EQ(style.color(QStringLiteral("COLOR20")), QColor(QStringLiteral("#f5f5f5")));
    // An unknown name gives an invalid colour, so callers can tell it from a real one such as
    // black.
    EXPECT_FALSE(style.color(QStringLiteral("NoSuchColour")).isValid());
    // The link style carries the value of "Action" from the palette, which shows that colours are
    // filled into the text styles too.
    EXPECT_EQ(style.textStyle(QStringLiteral("link")), QStringLiteral("color: #98dcfb; text-decoration: none;"));
    EXPECT_TRUE(style.textStyle(QStringLiteral("nothing")).isEmpty());
    EXPECT_EQ(style.objectName(), QStringLiteral("StyleManager"));

    const QString sheet = style.styleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    // Every placeholder names a palette colour.
    const QRegularExpressionMatch leftover = QRegularExpression(QStringLiteral("%[A-Za-z0-9]+%")).match(sheet);
    // The pattern needs letters or digits directly between two percent signs, so plain lengths
    // such as "50%; height: 50%" are not taken for placeholders.
    EXPECT_FALSE(leftover.hasMatch()) << leftover.captured().toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("QWidget[VolumeInfoWidget=\"true\"]")));
}

// What no rule of the sheet reaches draws in the style's dark colours: the
// palette the program sets with the sheet is made of them.
TEST_F(StyleManagerTest, ThePaletteIsTheStylesDarkOne)
{
    StyleManager style(base_.path());
    const QPalette palette = style.palette();
    // The groups are checked apart because disabled widgets differ: Text goes from #d8d8d8 to
    // #777777 and Button from #464646 to #313131, while the inactive window keeps the active
    // colour.
    const struct
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        const char* colour;
    } cases[] = {
        {QPalette::Active, QPalette::Window, "#1d1d1d"},
        {QPalette::Active, QPalette::WindowText, "#d8d8d8"},
        {QPalette::Active, QPalette::Base, "#1d1d1d"},
        {QPalette::Active, QPalette::Text, "#d8d8d8"},
        {QPalette::Active, QPalette::Button, "#464646"},
        {QPalette::Active, QPalette::Highlight, "#008ecf"},
        {QPalette::Active, QPalette::ToolTipBase, "#272727"},
        {QPalette::Inactive, QPalette::Window, "#1d1d1d"},
        {QPalette::Disabled, QPalette::Text, "#777777"},
        {QPalette::Disabled, QPalette::Button, "#313131"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        EXPECT_EQ(palette.color(c.group, c.role), QColor(QLatin1String(c.colour)));
    }
}

TEST_F(StyleManagerTest, EveryImageOfTheSheetIsBuiltIn)
{
    StyleManager style(base_.path());
    // Captures the file name between "url(res:" and the closing bracket, so "url(res:tip.png)"
    // yields "tip.png".
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(res:([^)]+)\\)")).globalMatch(style.styleSheet());
    int images = 0;
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // The ":/res/" path names the compiled-in resources directly and bypasses the "res:"
        // search path, so a file in an override folder could not satisfy this check.
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/res/") + name)) << name.toStdString();
        ++images;
    }
    // Without this, a sheet in which the pattern finds nothing would pass the loop unnoticed.
    EXPECT_GT(images, 0);
    // These names are checked whether or not the sheet mentions them.
    for (const char* name : {"folder.png", "collection.png", "volume-normal.png", "volume-active.png",
                             "volume-muted-normal.png", "volume-muted-active.png",
                             // the window frame's latches, resizers and navigation gear
                             "manage_preset.png", "manage_preset_disabled.png", "manage_preset_active.png",
                             "U-Arrow-Side-Passive.png", "U-Arrow-Side-Hover.png", "D-Arrow-Side-Passive.png",
                             "D-Arrow-Side-Hover.png", "L-Arrow-Side-Passive.png", "L-Arrow-Side-Hover.png",
                             "R-Arrow-Side-Passive.png", "R-Arrow-Side-Hover.png", "resizer-horizontal.png",
                             "resizer-vertical.png", "gear_normal.png", "gear_active.png", "tip.png", "warning.png"})
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/res/") + QLatin1String(name))) << name;
}

TEST_F(StyleManagerTest, OverridePaletteReplacesTheBuiltInOne)
{
    // Each line tries one parsing rule: the first "Text" wins over its repeat, a line with two
    // colons is dropped whole, a line without a colon is skipped, and the carriage return before
    // the line feed does not become part of the value.
    writeOverride(QStringLiteral("palette.txt"),
                  "Text:#d8d8d8\n"
                  "Text:#000000\n"
                  "Triple:#d8d8d8:x\n"
                  "no colon here\n"
                  "Action:#123456\r\n");
    StyleManager style(base_.path());
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("res")).value(0), base_.path() + QStringLiteral("/resources"));
    EXPECT_EQ(style.color(QStringLiteral("Text")), QColor(QStringLiteral("#d8d8d8")));
    EXPECT_EQ(style.color(QStringLiteral("Action")), QColor(QStringLiteral("#123456")));
    EXPECT_FALSE(style.color(QStringLiteral("Triple")).isValid());
    // The override stands in for the whole palette file; names it leaves out are not filled in
    // from the built-in one.
    EXPECT_FALSE(style.color(QStringLiteral("MainWindow")).isValid());
    // The text styles are not overridden here, so the built-in link style picks up the overriding
    // "Action".
    EXPECT_EQ(style.textStyle(QStringLiteral("link")), QStringLiteral("color: #123456; text-decoration: none;"));
}

TEST_F(StyleManagerTest, PlaceholdersAreReplacedAndUnknownOnesKept)
{
    // The sheet has a zero byte in its middle, and its text ends there once loaded. The size is
    // passed explicitly, less the final terminator, because a QByteArray made from the bare
    // pointer would stop at the first zero and the tail would never reach the file.
    static const char sheet[] = "QLabel { color: %Text%; background: %Missing%; }\0ignored %Text%";
    writeOverride(QStringLiteral("style.css"), QByteArray(sheet, sizeof(sheet) - 1));
    // A line is split at its first colon, so the value may hold more of them, as "a:b" does. The
    // line without a colon is skipped and the second "link" loses to the first.
    writeOverride(QStringLiteral("rtf_style.txt"), "link:color: %Action%; a:b\nno separator\nlink:second\n");
    StyleManager style(base_.path());
    EXPECT_EQ(style.styleSheet(), QStringLiteral("QLabel { color: #d8d8d8; background: %Missing%; }"));
    EXPECT_EQ(style.textStyle(QStringLiteral("link")), QStringLiteral("color: #98dcfb; a:b"));
}

TEST_F(StyleManagerTest, UnreadableStyleSheetEndsTheLoadSilently)
{
    StyleManager style(base_.path());
    // A folder in place of the file shadows the built-in sheet and cannot be read.
    ASSERT_TRUE(QDir(base_.path()).mkpath(QStringLiteral("resources/style.css")));
    // The spy is attached after construction, so it counts signals of the reload alone.
    QSignalSpy changed(&style, &StyleManager::styleChanged);
    // The reload drops the old sheet, reads the palette and then stops at the sheet. That order
    // explains the checks below: colours are there, while the text styles are empty and no signal
    // is sent.
    style.reloadStyle();
    EXPECT_TRUE(style.styleSheet().isEmpty());
    EXPECT_EQ(style.color(QStringLiteral("Action")), QColor(QStringLiteral("#98dcfb")));
    EXPECT_TRUE(style.textStyle(QStringLiteral("link")).isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(StyleManagerTest, ReloadPicksUpChangedFiles)
{
    StyleManager style(base_.path());
    QSignalSpy changed(&style, &StyleManager::styleChanged);
    writeOverride(QStringLiteral("palette.txt"), "Action:#010203\n");
    writeOverride(QStringLiteral("style.css"), "QLabel { color: %Action%; }");
    style.reloadStyle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(style.color(QStringLiteral("Action")), QColor(QStringLiteral("#010203")));
    EXPECT_EQ(style.styleSheet(), QStringLiteral("QLabel { color: #010203; }"));

    // With the overrides gone, the next reload has to fall back to the built-in files rather than
    // keep the values read before.
    QFile::remove(base_.path() + QStringLiteral("/resources/palette.txt"));
    QFile::remove(base_.path() + QStringLiteral("/resources/style.css"));
    style.reloadStyle();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(style.color(QStringLiteral("Action")), QColor(QStringLiteral("#98dcfb")));
}

TEST_F(StyleManagerTest, ProcessInstanceIsCreatedOnce)
{
    // The test application's own goes for the test and comes back after it.
    const bool hadOne = StyleManager::instance() != nullptr;
    destroyStyleManager();
    ASSERT_EQ(StyleManager::instance(), nullptr);
    initStyleManager(base_.path());
    StyleManager* first = StyleManager::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->resourceDir(), base_.path() + QStringLiteral("/resources"));
    // A second call while an instance exists changes nothing: the pointer stays the same and
    // "/elsewhere" is ignored.
    initStyleManager(QStringLiteral("/elsewhere"));
    EXPECT_EQ(StyleManager::instance(), first);
    destroyStyleManager();
    EXPECT_EQ(StyleManager::instance(), nullptr);
    if (hadOne)
        initStyleManager(UiTestApplication::testHome());
}

} // namespace
