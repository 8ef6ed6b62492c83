// The settings library's questions answered with the program's dialogs.
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "EditPresetDialog.h"
#include "LvMessageBox.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "PicklistWidget.h"
#include "PresetWidget.h"
#include "SettingsLibraryPrompter.h"
#include "SettingsManager.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Checks how the settings library's questions are answered through the edit dialog and message
// boxes. SetUp saves one preset, "Warm" in "Looks", to a temporary user folder, and each test
// builds a library and a prompter over it. A dialog blocks its caller, so whenModal() has to be
// given the handler before the call that opens the dialog; the handler fills in the fields and
// closes it. Results come back through the arguments of editSettingInfo() or, when the library
// asks, through the files it writes.
class SettingsLibraryPrompterTest : public ::testing::Test
{
protected:
    // As in the program: a text the edit does not hold reads as its default.
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        factory = root.filePath(QStringLiteral("factory"));
        user = root.filePath(QStringLiteral("user"));
        QDir().mkpath(factory);
        QDir().mkpath(user);
        MediaParams look;
        look.setValue(MediaParams::stringToKey(QStringLiteral("Expo")), 0.5);
        look.setSettingInfo(QStringLiteral("Warm"), QStringLiteral("Looks"), QStringLiteral("sunny"));
        // Translations of the name and the description.
        for (int key : {EditKey::SettingMultiName, EditKey::SettingMultiDescription}) {
            // The map is read, extended and stored again so that the entries setSettingInfo() may
            // have put there survive beside the added one.
            QVariantMap texts = look.value(key).toMap();
            texts.insert(QStringLiteral("de"), QStringLiteral("Deutsch"));
            look.setValue(key, texts);
        }
        // The file name is the category and the name joined by two underscores, which is why a
        // rename to "Hot" is expected to produce "Looks__Hot.r1o".
        ASSERT_TRUE(look.saveToFile(user + QStringLiteral("/Looks__Warm.r1o"), "Lumivane"));
    }

    // Message boxes share one answerer, and a test's lambda may refer to its locals, so it must
    // not stay set for the next test.
    void TearDown() override { LvMessageBox::setAnswerer({}); }

    QTemporaryDir root;
    QString factory;
    QString user;
    QWidget window;
};

TEST_F(SettingsLibraryPrompterTest, RenamingALookWritesItsNewFileAndDropsTheTranslationsOfChangedTexts)
{
    SettingsManager library(factory, user);
    // A library without a manifest finds its presets in the folders.
    ASSERT_TRUE(waitFor([&library] { return !library.isVerifying(); }));
    ASSERT_TRUE(library.contains(QStringLiteral("</Looks__Warm.r1o")));
    SettingsLibraryPrompter prompter(&library, &window);
    // editSetting() below reaches the dialog through this prompter.
    library.setPrompter(&prompter);

    QString objectName;
    QString shownName;
    // Starting from -1 makes the later check fail if the handler never ran or the category was
    // missing.
    int looksEntry = -1;
    whenModal<EditPresetDialog>([&](EditPresetDialog* dialog) {
        objectName = dialog->objectName();
        PresetWidget* widget = dialog->presetWidget();
        shownName = widget->nameEdit()->text();
        looksEntry = widget->categoryPicklist()->findText(QStringLiteral("Looks"));
        widget->nameEdit()->setText(QStringLiteral("Hot"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    ASSERT_TRUE(library.editSetting(QStringLiteral("</Looks__Warm.r1o")));
    EXPECT_EQ(objectName, QStringLiteral("EditPresetDialog-SettingsManager"));
    EXPECT_EQ(shownName, QStringLiteral("Warm"));
    EXPECT_GE(looksEntry, 0); // the library's own categories are offered

    EXPECT_FALSE(QFile::exists(user + QStringLiteral("/Looks__Warm.r1o")));
    MediaParams renamed;
    ASSERT_TRUE(MediaParams::loadFromFile(user + QStringLiteral("/Looks__Hot.r1o"), renamed, true));
    EXPECT_EQ(renamed.value(EditKey::SettingName).toString(), QStringLiteral("Hot"));

    // A changed text drops its translations, an unchanged one keeps them.
    MediaParams edit;
    ASSERT_TRUE(MediaParams::loadFromFile(user + QStringLiteral("/Looks__Hot.r1o"), edit, true));
    // Both maps are given a "de" entry anew, so that after the rename one can be seen to lose it
    // and the other to keep it.
    edit.setValue(EditKey::SettingMultiName, QVariantMap{{QStringLiteral("de"), QStringLiteral("Heiss")}});
    edit.setValue(EditKey::SettingMultiDescription, QVariantMap{{QStringLiteral("de"), QStringLiteral("sonnig")}});
    whenModal<EditPresetDialog>([](EditPresetDialog* dialog) {
        dialog->presetWidget()->nameEdit()->setText(QStringLiteral("Hotter"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    QString name = QStringLiteral("Hot");
    QString category = QStringLiteral("Looks");
    QString description = QStringLiteral("sunny");
    // The three texts and the edit are passed in and changed in place when the dialog is accepted.
    // The last argument is false for an existing setting; the test of a new preset passes true.
    ASSERT_TRUE(prompter.editSettingInfo(name, category, description, edit, false));
    EXPECT_EQ(name, QStringLiteral("Hotter"));
    EXPECT_EQ(description, QStringLiteral("sunny"));
    EXPECT_FALSE(edit.value(EditKey::SettingMultiName).toMap().contains(QStringLiteral("de")));
    // A value the edit does not hold reads as its registered default, so the name's translations
    // are back to that default instead of being left as an emptied map.
    EXPECT_EQ(edit.value(EditKey::SettingMultiName),
              ParameterRegistry::instance().defaultValue(EditKey::SettingMultiName));
    EXPECT_TRUE(edit.value(EditKey::SettingMultiDescription).toMap().contains(QStringLiteral("de")));
}

TEST_F(SettingsLibraryPrompterTest, RecentlyUsedIsNoCategoryAndACancelChangesNothing)
{
    SettingsManager library(factory, user);
    SettingsLibraryPrompter prompter(&library, &window);
    QStringList warnings;
    LvMessageBox::setAnswerer([&warnings](LvMessageBox& box) {
        warnings << box.windowTitle();
        box.button(QMessageBox::Ok)->click();
    });
    whenModal<EditPresetDialog>([](EditPresetDialog* dialog) {
        PresetWidget* widget = dialog->presetWidget();
        PicklistWidget* picklist = widget->categoryPicklist();
        picklist->editCurrentIndex(picklist->findText(QStringLiteral("New Category...")));
        // The protected name is refused although it is typed in lower case.
        widget->categoryEdit()->setText(QStringLiteral("recently used"));
        // The warning leaves the dialog open, so reject() has to close it; otherwise the call that
        // opened it would go on waiting.
        dialog->onOk();
        dialog->reject();
    });
    QString name = QStringLiteral("Warm");
    QString category = QStringLiteral("Looks");
    QString description = QStringLiteral("sunny");
    MediaParams edit;
    EXPECT_FALSE(prompter.editSettingInfo(name, category, description, edit, false));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Protected Category")});
    EXPECT_EQ(category, QStringLiteral("Looks"));

    // Questions: only Yes agrees.
    LvMessageBox::setAnswerer([](LvMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(prompter.confirm(QStringLiteral("Delete?")));
    // Closing the box with a result that belongs to no button counts as a refusal.
    LvMessageBox::setAnswerer([](LvMessageBox& box) { box.done(-1); });
    EXPECT_FALSE(prompter.confirm(QStringLiteral("Delete?")));
}

} // namespace

// A new preset's adjustments settle automatic lens corrections for the type
// of the image the window shows, as a selective copy from it does.
TEST_F(SettingsLibraryPrompterTest, ANewPresetSettlesAutomaticLensCorrectionsForTheShownImagesType)
{
    SettingsManager library(factory, user);
    ASSERT_TRUE(waitFor([&library] { return !library.isVerifying(); }));
    SettingsLibraryPrompter prompter(&library, &window);
    const int distortion = fourCharCode("LCep");
    const struct
    {
        int fileType;
        int settled;
    } cases[] = {{1, 1}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileType);
        // The prompter is given a function instead of a number, and the type is copied into it, so
        // it holds no reference to the loop's variable.
        prompter.setImageFileType([type = c.fileType] { return type; });
        MediaParams edit;
        edit.setValue(distortion, 0);
        whenModal<EditPresetDialog>([](EditPresetDialog* dialog) {
            dialog->presetWidget()->nameEdit()->setText(QStringLiteral("Lens"));
            // The category's box is found by its visible label, and it is clicked just when
            // unchecked because a click would otherwise switch it off.
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                if (box->text() == QLatin1String("Lens Correction") && !box->isChecked())
                    box->click();
            dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        QString name, category = QStringLiteral("Mine"), description;
        // The stored 0 is settled in the edit that was passed in: file type 1 gives 1 and file
        // type 3 gives 2.
        ASSERT_TRUE(prompter.editSettingInfo(name, category, description, edit, true));
        EXPECT_EQ(edit.value(distortion).toInt(), c.settled);
    }
}
