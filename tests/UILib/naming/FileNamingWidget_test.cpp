// The naming editor: the example name and the extension choices.
#include "FileNamingSettings.h"
#include "FileNamingWidget.h"
#include "PicklistWidget.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QCheckBox>
#include <QAction>
#include <QJsonObject>
#include <QMenu>
#include <QTest>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(FileNamingWidget, TheExampleFollowsTheTemplateAndItsExtensions)
{
    FileNamingSettings settings;
    settings.appendComponent(FileNamingSettings::originalNameComponent());
    settings.appendComponent(FileNamingSettings::customTextComponent("_trip"));
    FileNamingWidget widget;
    // The child widgets are looked up by object name, so renaming them in the form makes these
    // lookups return null.
    auto* example = widget.findChild<QLabel*>("exampleLabel");
    // Flat picklists, as the other sections show their choices.
    auto* extensions = widget.findChild<PicklistWidget*>("longExtensionsPicklist");
    ASSERT_NE(extensions, nullptr);
    ASSERT_NE(widget.findChild<PicklistWidget*>("conflictOptionsPicklist"), nullptr);
    EXPECT_TRUE(widget.findChild<QToolButton*>("fileNamingPresetButton")->isHidden());
    widget.setFileNamingSettings(&settings);
    // The sample's name Photo_001 takes the place of the original name, followed by _trip and the
    // short, lower case extension.
    EXPECT_EQ(example->text(), "Example: Photo_001_trip.jpg");

    // The user's choice of the long form is stored and named by.
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // The answer is registered before the click that opens the menu. It picks the entry by its
    // text and clicks the middle of it, as a user would.
    UiTestApplication::answerNextPopup<QMenu>([](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral(".jpeg / .tiff"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    QTest::mouseClick(extensions, Qt::LeftButton);
    EXPECT_TRUE(settings.longExtensions());
    EXPECT_EQ(example->text(), "Example: Photo_001_trip.jpeg");
    UiGrab::of(widget, QStringLiteral("file-naming-widget"));
    settings.setUpperCaseExtensions(true);
    // The change is made in the settings, so the box, the picklist texts and the example all have
    // to follow it.
    EXPECT_TRUE(widget.findChild<QCheckBox*>("upperCaseCheckBox")->isChecked());
    EXPECT_EQ(extensions->itemText(0), ".JPG / .TIF");
    // The entries are renamed in place, so the user's choice of the second one must survive the
    // new texts.
    EXPECT_EQ(extensions->currentIndex(), 1);
    EXPECT_EQ(example->text(), "Example: Photo_001_trip.JPEG");
    settings.setUpperCaseExtensions(false);
    EXPECT_EQ(extensions->itemText(1), ".jpeg / .tiff");

    // Detached, it shows the sample's own name and writes nothing.
    widget.setFileNamingSettings(nullptr);
    EXPECT_EQ(example->text(), "Example: Photo_001.jpg");
    // The setting was turned off above. If the widget were still attached, this click would turn
    // it on again.
    widget.findChild<QCheckBox*>("upperCaseCheckBox")->click();
    EXPECT_FALSE(settings.upperCaseExtensions());
}

// A host's add menu appends the default component of the action's type;
// without settings the action is ignored.
TEST(FileNamingWidget, AnAddActionAppendsTheDefaultComponentOfItsType)
{
    FileNamingWidget widget;
    QAction action;
    action.setData(6);
    // Nothing is attached yet, so this passes if the call returns without touching any settings.
    widget.onAddComponentTriggered(&action);

    FileNamingSettings settings;
    settings.appendComponent(FileNamingSettings::originalNameComponent());
    widget.setFileNamingSettings(&settings);
    // The same action is reused with two types, and each pass checks the component that was just
    // added at the end.
    for (int type : {6, 0}) {
        action.setData(type);
        widget.onAddComponentTriggered(&action);
        ASSERT_GE(settings.numComponents(), 1);
        const QJsonObject last = settings.component(settings.numComponents() - 1);
        EXPECT_EQ(last, FileNamingSettings::defaultComponent(type));
        EXPECT_EQ(settings.componentType(last), type);
    }
    // One component from the start plus one for each of the two types. The null action below must
    // leave the count at 3.
    EXPECT_EQ(settings.numComponents(), 3);
    widget.onAddComponentTriggered(nullptr);
    EXPECT_EQ(settings.numComponents(), 3);
}

} // namespace
