// The questions of the watermark images: only a clear Yes deletes, only
// Overwrite replaces, and a renamed image starts from its current name.
#include "WatermarkImageDialogs.h"

#include "LvInputDialog.h"
#include "LvMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>

namespace {

class WatermarkImageDialogsTest : public ::testing::Test
{
protected:
    // Answerers are static and shared by all tests, and some capture local variables by reference.
    // Resetting them here keeps a later box from calling a lambda whose variables are gone.
    void TearDown() override
    {
        LvMessageBox::setAnswerer({});
        LvInputDialog::setAnswerer({});
    }

    QWidget parent;
    WatermarkImageDialogs dialogs{&parent};
};

TEST_F(WatermarkImageDialogsTest, OnlyYesDeletesAndOnlyOverwriteReplaces)
{
    QString asked;
    for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        LvMessageBox::setAnswerer([&](LvMessageBox& box) {
            asked = box.windowTitle() + ": " + box.text();
            // Clicking ends the box, so confirmDeletion() returns without a user. Both answers
            // have to exist as standard buttons, since button() returns null for a missing one.
            box.button(answer)->click();
        });
        EXPECT_EQ(dialogs.confirmDeletion("logo.png"), answer == QMessageBox::Yes);
        EXPECT_EQ(asked, "Confirm Deletion: Delete 'logo.png': are you sure?");
    }
    // A box closed without an answer deletes nothing.
    LvMessageBox::setAnswerer([](LvMessageBox& box) { box.done(QMessageBox::Cancel); });
    // Cancel is neither Yes nor Overwrite, and both questions have to treat every such result as a
    // refusal.
    EXPECT_FALSE(dialogs.confirmDeletion("logo.png"));
    EXPECT_FALSE(dialogs.confirmOverwrite());

    for (const char* pick : {"Overwrite", "Cancel"}) {
        LvMessageBox::setAnswerer([pick](LvMessageBox& box) {
            // Looked up by its text, because the test has no standard button value for
            // "Overwrite".
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QLatin1String(pick))
                    button->click();
        });
        EXPECT_EQ(dialogs.confirmOverwrite(), QLatin1String(pick) == QLatin1String("Overwrite")) << pick;
    }
}

// The current name is already in the field when the dialog opens. Accepting returns the edited
// text, and a cancel returns an empty string, which callers can take as "no rename".
TEST_F(WatermarkImageDialogsTest, ARenameStartsFromTheCurrentNameAndACancelGivesNothing)
{
    QString shown;
    LvInputDialog::setAnswerer([&shown](LvInputDialog& dialog) {
        shown = dialog.labelText() + " " + dialog.textValue();
        dialog.setTextValue("signature.png");
        dialog.accept();
    });
    EXPECT_EQ(dialogs.askNewName("logo.png"), "signature.png");
    EXPECT_EQ(shown, "Filename: logo.png");
    LvInputDialog::setAnswerer([](LvInputDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(dialogs.askNewName("logo.png").isEmpty());
}

} // namespace
