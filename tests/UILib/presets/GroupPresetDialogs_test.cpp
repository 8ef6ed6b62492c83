// A preset group box saving through the program's own edit preset dialog,
// which the preset interface installs for the panels.
#include "EditParameterTable.h"
#include "EditPresetDialog.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "PresetGroupbox.h"
#include "PresetGroupboxDialogs.h"
#include "PresetWidget.h"
#include "SettingsManager.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// A minimal host for the group box: the notifications do nothing, and currentParameters() hands
// out whatever the test put in current.
class Window : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl*, bool) override {}
    void beginParameterPreview() override {}
    void endParameterPreview() override {}
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override { return current; }
    void showUIActionNotification(const QString&, int) override {}
    MediaParams current;
};

TEST(GroupPresetDialogs, AGroupBoxSavesThroughTheEditPresetDialog)
{
    registerEditParameters();
    // The save below depends on the installed dialog, so the test stops here if there is none.
    ASSERT_TRUE(PresetGroupboxDialogs::installed());
    QTemporaryDir root;
    SettingsManager library(root.filePath(QStringLiteral("factory")), root.filePath(QStringLiteral("user")));
    // The global instance points at a local object, so it is reset before the library goes out of
    // scope.
    SettingsManager::setInstance(&library);
    Window window;
    window.current.setValue(fourCharCode("EXva"), 25);
    {
        PresetGroupbox box(fourCharCode("PRvi"), 0, &window, QString(), QString(), QStringLiteral("Vignette"), true,
                           true, false);
        box.addControl(new IntSliderControl(fourCharCode("EXva"), QStringLiteral("Amount"), QString(), -100, 100, -1),
                       true, true);
        // The box scans for presets in the background; the menu is used only once that has
        // finished.
        ASSERT_TRUE(UiTestApplication::waitUntil([&box] { return !box.isScanning(); }));
        QString owner, proposed;
        // The answer is set up before the trigger because a modal dialog blocks the caller until
        // it closes. The proposed name and category are read before the name is replaced.
        UiTestApplication::answerNextModal<EditPresetDialog>([&](EditPresetDialog* dialog) {
            owner = dialog->objectName();
            proposed = dialog->presetName() + QLatin1Char('|') + dialog->presetCategory();
            dialog->presetWidget()->nameEdit()->setText(QStringLiteral("Deep"));
            dialog->onOk();
        });
        box.manageMenu()->actions().at(0)->trigger();
        EXPECT_EQ(owner, QStringLiteral("EditPresetDialog-PresetGroupbox"));
        EXPECT_EQ(proposed, QStringLiteral("New Setting|My Presets"));
        // The path joins the user root, the box title, then category and name with two
        // underscores: "My Presets" and "Deep" give "My Presets__Deep.r1o".
        const QString file = root.filePath(QStringLiteral("user/Vignette/My Presets__Deep.r1o"));
        MediaParams saved;
        ASSERT_TRUE(MediaParams::loadFromFile(file, saved, false));
        // 25 is the amount set on the window, so the preset took its value from
        // currentParameters().
        EXPECT_EQ(saved.value(fourCharCode("EXva")).toInt(), 25);
        EXPECT_EQ(box.currentEntry().toString(), QStringLiteral("User: My Presets__Deep"));
    }
    SettingsManager::setInstance(nullptr);
}

} // namespace
