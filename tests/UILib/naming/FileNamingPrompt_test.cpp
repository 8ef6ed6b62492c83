/*
 * Runs FileNamingPrompt::prompt without a user by replacing the folder chooser, the message box
 * and the dialog's run with callbacks. The fixture installs them before each test and removes them
 * afterwards, and they record the captions, warnings and dialog runs. A test fills the naming and
 * destination templates, sets folderAnswer or answer to play the user, and calls prompt. It then
 * checks the return value, the records and what was written into the templates.
 */
#include "FileNamingPrompt.h"

#include "DestinationSettings.h"
#include "FileNamingSettings.h"
#include "ImageMediaItem.h"
#include "LvMessageBox.h"
#include "StyleManager.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class FileNamingPromptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prompted folder is kept in QSettings, which outlasts a test, so a path left by an
        // earlier run is removed first.
        QSettings().remove("FileNamingPrompt");
        // Returns folderAnswer, which starts out empty. An empty path stands for a chooser that
        // was cancelled.
        FileNamingPrompt::setFolderChooser([this](QWidget*, const QString& caption, const QString&) {
            asked << caption;
            return folderAnswer;
        });
        // Stores title and text as one string and closes the box at once, so accept() returns to
        // the test instead of waiting for a click.
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            warnings << box.windowTitle() + ": " + box.text();
            box.done(QMessageBox::Ok);
        });
        // Stands in for running the dialog: answer fills the fields and returns the result code.
        // Without an answer the dialog counts as cancelled.
        FileNamingPrompt::setDialogRunner([this](FileNamingPrompt& dialog) {
            ++dialogs;
            return answer ? answer(dialog) : int(QDialog::Rejected);
        });
        item->setFileName("IMG_7.CR2");
    }

    void TearDown() override
    {
        // The callbacks are set through static functions and capture this fixture, so they must be
        // gone before it is destroyed.
        FileNamingPrompt::setFolderChooser(nullptr);
        LvMessageBox::setAnswerer({});
        FileNamingPrompt::setDialogRunner(nullptr);
    }

    // A custom text whose content is to be prompted for; the second argument true makes the
    // difference.
    static QJsonObject asked_(const QString& text) { return FileNamingSettings::customTextComponent(text, true); }

    // The texts of a row's labels and fields ("[]" for a field), in order.
    static QStringList rowParts(QWidget* row)
    {
        QStringList parts;
        QLayout* layout = row->layout();
        for (int i = 0; i < layout->count(); ++i) {
            // Null for a spacer or a nested layout. Both casts then give null as well, so such
            // items add nothing to the list.
            QWidget* widget = layout->itemAt(i)->widget();
            if (auto* label = qobject_cast<QLabel*>(widget))
                parts << label->text();
            else if (qobject_cast<QLineEdit*>(widget))
                parts << "[]";
        }
        return parts;
    }

    std::shared_ptr<ImageMediaItem> item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4, 3));
    FileNamingSettings naming;
    DestinationSettings destination;
    QStringList asked;
    QStringList warnings;
    QString folderAnswer;
    // Counts how often a dialog was run, which lets a test prove that none was needed.
    int dialogs = 0;
    std::function<int(FileNamingPrompt&)> answer;
};

} // namespace

TEST_F(FileNamingPromptTest, AFolderToAskForIsAskedWithoutTheDialogWhenNoTextIsPrompted)
{
    destination.setBaseLocation(DestinationSettings::DestinationPromptedLocation);
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    // folderAnswer is still empty, so the chooser is asked once and prompt reports a cancel.
    EXPECT_FALSE(FileNamingPrompt::prompt(*item, true, &naming, &destination, 3, nullptr));
    EXPECT_EQ(asked, QStringList{"Browse For Folder"});
    folderAnswer = "/media/shots";
    EXPECT_TRUE(FileNamingPrompt::prompt(*item, true, &naming, &destination, 3, nullptr));
    // The destination's path ends in a slash, while the stored setting keeps the folder exactly as
    // it was chosen.
    EXPECT_EQ(destination.promptedDestinationPath(), "/media/shots/");
    EXPECT_EQ(QSettings().value("FileNamingPrompt/PromptedDestinationPath").toString(), "/media/shots");
    EXPECT_EQ(dialogs, 0);
    // Without naming settings prompt returns false, even though the chooser would still give a
    // folder.
    EXPECT_FALSE(FileNamingPrompt::prompt(*item, true, nullptr, &destination, 3, nullptr));

    // Prompts of the naming that the caller does not ask for need no dialog.
    naming.appendComponent(asked_("x"));
    destination.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    // The second argument is false, so the prompted "x" in the naming is passed over, and the
    // original location needs no folder either.
    EXPECT_TRUE(FileNamingPrompt::prompt(*item, false, &naming, &destination, 3, nullptr));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(FileNamingPromptTest, TheNamingRowShowsTheFieldsBetweenTheTextsAndTheAnswersGoIntoTheTemplate)
{
    naming.appendComponent(FileNamingSettings::customTextComponent("Trip-"));
    naming.appendComponent(asked_(""));
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    naming.appendComponent(asked_(""));
    naming.appendComponent(FileNamingSettings::customTextComponent("-end"));
    answer = [this](FileNamingPrompt& dialog) {
        auto* row = dialog.findChild<QWidget*>("fileNamingPrompts")->layout()->itemAt(0)->widget();
        // Neighbouring fixed parts share one label: the last text "-end" and the extension come
        // out as "-end.jpg". The five components therefore make five parts, with no sixth for the
        // extension.
        EXPECT_EQ(rowParts(row), (QStringList{"Trip-", "[]", "IMG_7", "[]", "-end.jpg"}));
        // The destination has no subfolders that prompt, so its part of the dialog is hidden.
        EXPECT_TRUE(dialog.findChild<QWidget*>("destinationHolder")->isHidden());
        const QList<QLineEdit*> fields = dialog.fields();
        EXPECT_EQ(fields.size(), 2);
        UiGrab::of(dialog, QStringLiteral("file-naming-prompt"));
        // A blank field and one with a slash are refused; the dialog stays.
        fields[0]->setText("Rome");
        dialog.accept();
        fields[1]->setText("a/b");
        dialog.accept();
        // A dialog's result is Accepted only once accept() has gone through, so this shows that
        // both attempts were refused.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        fields[1]->setText("day2");
        dialog.accept();
        return dialog.result();
    };
    ASSERT_TRUE(FileNamingPrompt::prompt(*item, true, &naming, &destination, 3, nullptr));
    EXPECT_EQ(warnings, (QStringList{
                            "Blank Custom Text Component: A Custom Text component is blank. It must contain at "
                            "least one character.",
                            "Invalid Characters: Names cannot contain any of the following characters: \\ / : * ? \" "
                            "< > |"}));
    EXPECT_FALSE(naming.needsPrompting());
    // The name is Trip- + Rome + IMG_7 + day2 + -end. The extension comes from the file name
    // passed in and is written in lower case.
    EXPECT_EQ(naming.createName("IMG_7.CR2", *item, true).toStdString(), "Trip-RomeIMG_7day2-end.cr2");

    // A cancelled dialog leaves every answer cleared.
    answer = nullptr;
    // The template still holds Rome and day2 from the accepted run, yet the dialog is run again.
    // needsPrompting() turning true afterwards shows that the cancel removed them.
    EXPECT_FALSE(FileNamingPrompt::prompt(*item, true, &naming, &destination, 3, nullptr));
    EXPECT_TRUE(naming.needsPrompting());
}

TEST_F(FileNamingPromptTest, SubfolderRowsAreIndentedByTheirDepth)
{
    // Three nested levels, each with a single prompted text, give one row per level.
    for (int i = 0; i < 3; ++i) {
        destination.appendSubdirectory();
        destination.subdirectories().at(i)->appendComponent(asked_(""));
    }
    answer = [](FileNamingPrompt& dialog) {
        QLayout* rows = dialog.findChild<QWidget*>("destinationPrompts")->layout();
        EXPECT_EQ(rows->count(), 3);
        for (int i = 0; i < rows->count(); ++i) {
            QWidget* row = rows->itemAt(i)->widget();
            // The margin grows by 20 for each level, starting at 20: the rows are at 20, 40 and
            // 60.
            EXPECT_EQ(row->layout()->contentsMargins().left(), 20 * (i + 1));
            EXPECT_EQ(rowParts(row), (QStringList{"/", "[]"}));
        }
        // The naming has no components here, so there is nothing to prompt for in its part.
        EXPECT_TRUE(dialog.findChild<QWidget*>("fileNamingHolder")->isHidden());
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(FileNamingPrompt::prompt(*item, true, &naming, &destination, 0, nullptr));
    EXPECT_EQ(dialogs, 1);
}

TEST_F(FileNamingPromptTest, AnswersThatWouldLeaveTheDestinationAreRefused)
{
    destination.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    destination.appendSubdirectory();
    destination.subdirectories().first()->appendComponent(asked_(""));
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    // The two relative folder names, a dot padded with blanks, and a name with a control character
    // inside.
    const QStringList refused{"..", ".", " . ", QString("a") + QChar(0x07) + "b"};
    answer = [&](FileNamingPrompt& dialog) {
        const QList<QLineEdit*> fields = dialog.fields();
        EXPECT_EQ(fields.size(), 1);
        // EXPECT_EQ does not stop the function, and ASSERT_EQ cannot be used in a lambda that
        // returns a value. This guard keeps fields[0] in range.
        if (fields.isEmpty())
            return int(QDialog::Rejected);
        for (const QString& text : refused) {
            fields[0]->setText(text);
            dialog.accept();
            EXPECT_NE(dialog.result(), QDialog::Accepted) << text.toStdString();
        }
        // Dots inside a name are allowed; only a name that is nothing but a relative step is
        // refused.
        fields[0]->setText("day..2");
        dialog.accept();
        return dialog.result();
    };
    ASSERT_TRUE(FileNamingPrompt::prompt(*item, true, &naming, &destination, 3, nullptr));
    // One warning for each of the four refused texts and none for the accepted one.
    EXPECT_EQ(warnings.size(), refused.size());
    EXPECT_EQ(destination.subdirectoryPath("IMG_7", *item), "day..2");
}
