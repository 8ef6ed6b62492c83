// The destination editor: the choices it writes into its settings, the
// card-copy layout and the checks before a card copy.
#include "DestinationSettings.h"
#include "DestinationWidget.h"
#include "LvMessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture owns both the settings and the widget that edits them, so a test can change either
// side and read the result on the other. Message boxes are answered by code: asked collects their
// texts in order, and answer picks Yes or No.
class DestinationWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The answerer captures this and stands in for a person. Without it a box raised by
        // validate would wait for a click.
        previous = LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            asked << box.windowTitle() + ": " + box.text();
            QAbstractButton* yes = box.button(QMessageBox::Yes);
            // A box with a Yes button gets Yes or No according to answer; a box without one gets
            // Ok. The button found is used unchecked, so a box raised here needs one of these
            // sets.
            box.button(yes && answer ? QMessageBox::Yes : yes ? QMessageBox::No : QMessageBox::Ok)->click();
        });
        settings.setBaseLocation(DestinationSettings::DestinationStandardLocation);
        widget.setDestinationSettings(&settings);
    }
    void TearDown() override
    {
        // The widget lets go of the settings first, then the earlier answerer comes back, because
        // the lambda points into a fixture that ends with the test.
        widget.setDestinationSettings(nullptr);
        LvMessageBox::setAnswerer(previous);
    }
    template <typename T>
    T* child(const char* name) const
    {
        // Both type and object name must match. Otherwise findChild gives null, which the callers
        // here dereference.
        return widget.findChild<T*>(name);
    }

    DestinationSettings settings;
    DestinationWidget widget;
    QStringList asked;
    bool answer = false;
    LvMessageBox::Answerer previous;
};

TEST_F(DestinationWidgetTest, TheChoicesWriteTheBaseLocation)
{
    EXPECT_TRUE(child<QRadioButton>("standardLocationRadioButton")->isChecked());
    // The other folder starts as the standard location's folder, as listed.
    child<QRadioButton>("newFolderRadioButton")->click();
    EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationOtherLocation);
    EXPECT_EQ(settings.destinationPath(), QStandardPaths::standardLocations(settings.standardLocation()).value(0));
    child<QRadioButton>("sameFolderRadioButton")->click();
    EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationOriginalLocation);
    EXPECT_TRUE(settings.destinationPath().isEmpty());

    // The settings drive the buttons back.
    settings.setBaseLocation(DestinationSettings::DestinationPromptedLocation);
    EXPECT_TRUE(child<QRadioButton>("askLaterRadioButton")->isChecked());
}

TEST_F(DestinationWidgetTest, TheCardCopyLayoutChecksBackupsAndTheConverter)
{
    // The fixture starts at the standard location, so without this step the check after
    // setCopyMode would pass even if copy mode changed nothing.
    settings.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    widget.setCopyMode(true);
    // A card's own folder is no destination for its copies.
    EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationStandardLocation);
    EXPECT_TRUE(child<QWidget>("sameFolderWidget")->isHidden());
    EXPECT_FALSE(child<QWidget>("backupWidget")->isHidden());

    QTemporaryDir dir;
    // Two levels are missing, so creating this folder means creating its parent too.
    const QString backup = dir.path() + "/backups/cards";
    settings.setBackupCopies(true);
    settings.setBackupDirectory(backup);
    // answer is still false, so the question gets No: validation fails and not even the parent
    // folder appears.
    EXPECT_FALSE(widget.validate(QString(), nullptr));
    EXPECT_EQ(asked, QStringList{"Create Directory: The backup directory does not exist. Would you like to create it?"});
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/backups"));

    asked.clear();
    // With Yes the folder is made and validation goes on to the converter, where it fails. The new
    // folder stays although the call returns false.
    answer = true;
    settings.setConvertToDng(true);
    widget.setDNGConverterFound(false);
    EXPECT_FALSE(child<QWidget>("dngConverterWarningWidget")->isHidden());
    EXPECT_FALSE(widget.validate(QString(), nullptr));
    EXPECT_TRUE(QFileInfo(backup).isDir());
    EXPECT_EQ(asked.last(), "Convert to DNG: DNG Converter not found. Configure it or turn off conversion.");

    // The converter is still marked as not found. Turning conversion off is enough to hide the
    // warning and let validation pass, as the backup folder now exists.
    settings.setConvertToDng(false);
    EXPECT_TRUE(child<QWidget>("dngConverterWarningWidget")->isHidden());
    EXPECT_TRUE(widget.validate(QString(), nullptr));
}

TEST_F(DestinationWidgetTest, ARelativeBackupFolderIsNotCreated)
{
    // A relative path resolves against the current folder, so an empty one is made current and
    // anything created by mistake would show up in it.
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    widget.setCopyMode(true);
    settings.setBackupCopies(true);
    settings.setBackupDirectory("cards/backup");
    // Yes is the answer, so the failure cannot come from a refused question.
    answer = true;
    EXPECT_FALSE(widget.validate(QString(), nullptr));
    // The old folder is restored before work is destroyed, as the process should not stand in a
    // folder being removed.
    QDir::setCurrent(before);
    EXPECT_EQ(asked.last(), "Backup Directory: The backup directory could not be created.");
    EXPECT_TRUE(QDir(work.path()).isEmpty());
}

} // namespace

#include "WhenModal.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

TEST_F(DestinationWidgetTest, ACancelledBrowseLeavesTheDestinationAsItWas)
{
    // The second path ends in a slash to show that a cancelled browse does not even tidy the
    // stored text.
    for (const QString& path : {QString(), QStringLiteral("/photos/out/")}) {
        settings.setBaseLocation(DestinationSettings::DestinationStandardLocation);
        settings.setDestinationPath(path);
        // The handler is set before the click, since it has to be waiting when the file dialog
        // opens.
        whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        child<QPushButton>("browseButton")->click();
        EXPECT_EQ(settings.baseLocation(), DestinationSettings::DestinationStandardLocation) << path.toStdString();
        EXPECT_EQ(settings.destinationPath(), path);
    }
}

TEST_F(DestinationWidgetTest, OnlyTheLeadingHomeFolderIsShortened)
{
    const QString home = QDir::homePath();
    struct Case {
        QString path;
        QString shown;
    };
    // With a home of /home/u, the second case turns /home/u/backup/home/u/x/ into
    // ~/backup/home/u/x. The third does not start with the home folder and loses just its final
    // slash, and the home folder by itself is written out, not as a lone tilde.
    const Case cases[] = {
        {home + "/Exports/", "~/Exports"},
        // A later part that spells the home folder again stays as it is.
        {home + "/backup" + home + "/x/", "~/backup" + home + "/x"},
        {"/elsewhere" + home + "/Exports/", "/elsewhere" + home + "/Exports"},
        {home + "/", home},
    };
    settings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    for (const Case& c : cases) {
        settings.setDestinationPath(c.path);
        EXPECT_EQ(child<QLineEdit>("folderLineEdit")->text(), QDir::toNativeSeparators(c.shown)) << c.path.toStdString();
    }
}

} // namespace
