// The question a destination asks about a completion application that is
// not on disk, offscreen: Find, Ignore or Cancel.
#include "ChooseApplication.h"
#include "DestinationSettings.h"
#include "LvMessageBox.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DestinationSettingsQuestion, AMissingCompletionApplicationIsFoundIgnoredOrTheRunCancelled)
{
    QTemporaryDir folder;
    // The folder "gone" is never created, so this path cannot exist.
    const QString missing = folder.filePath("gone/viewer");
    // One run: the button to press, the path the chooser returns, and the validity, action and
    // application expected afterwards.
    struct Case
    {
        QString button;
        QString chosen;
        bool valid;
        DestinationSettings::DestinationCompletionAction action;
        QString app;
    };
    // Ignore drops the action but keeps the path. Find stores the chosen path with its ".."
    // resolved; when nothing is chosen it ends like Cancel, with the settings unchanged.
    const Case cases[] = {
        {"Cancel", "", false, DestinationSettings::DestinationOpenWithAction, missing},
        {"Ignore", "", true, DestinationSettings::DestinationNoAction, missing},
        {"Find", "/usr/bin/../bin/true", true, DestinationSettings::DestinationOpenWithAction, "/usr/bin/true"},
        {"Find", "", false, DestinationSettings::DestinationOpenWithAction, missing},
    };
    for (const Case& c : cases) {
        QStringList seen;
        // Answers the box in place of a user, recording its texts before pressing the case's
        // button.
        LvMessageBox::setAnswerer([&](LvMessageBox& box) {
            seen << box.windowTitle() << box.text() << box.informativeText();
            QStringList buttons;
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            // Sorted, because the order of the buttons can differ between platforms.
            buttons.sort();
            seen << buttons.join(',') << box.defaultButton()->text();
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            EXPECT_EQ(box.parentWidget(), nullptr);
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == c.button)
                    button->click();
            }
        });
        setApplicationChooser([&c] { return c.chosen; });
        DestinationSettings d;
        d.setCompletionAction(DestinationSettings::DestinationOpenWithAction);
        d.setCompletionApp(missing);
        EXPECT_EQ(d.validate("Export: ", true, nullptr), c.valid) << c.button.toStdString();
        EXPECT_EQ(d.completionAction(), c.action) << c.button.toStdString();
        EXPECT_EQ(d.completionApp(), c.app) << c.button.toStdString();
        // Comparing the whole list also shows that the question came exactly once, since a second
        // box would add more entries.
        EXPECT_EQ(seen, (QStringList{"Completion Application", "Export: The completion application could not be found!",
                                     "You can Ignore it, or Find the application on disk.", "Cancel,Find,Ignore",
                                     "Cancel"}));
    }
    // Both callbacks refer to locals of the loop, so they must not outlast the test.
    LvMessageBox::setAnswerer({});
    setApplicationChooser({});
}

// Widgets need the GUI application, made before any test runs.
int main(int argc, char** argv)
{
    // Qt picks its platform when the application is constructed, so this has to come first. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
