// The camera presets page over a real camera preset manager: rule editors
// per rule while shown, removal only after a yes, the duplicate warning,
// new rules from the current image, and validation in the editor's order.
#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "CameraPresetWidget.h"
#include "CameraPresetsPreferences.h"
#include "LensProfileManager.h"
#include "LvMessageBox.h"
#include "Preferences.h"
#include "SharedSettings.h"

#include "DCPPreset.h"
#include "DCPPresetManager.h"
#include "LensPresetManager.h"
#include "LUTPresetManager.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include <QMenu>
#include "UiGrab.h"
#include "EditParameterTable.h"
#include "MediaParams.h"
#include "SettingsManager.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Closes the next popup to open (a menu runs its own loop) and keeps
// which one it was.
class PopupWatch
{
public:
    // Polling starts on construction, so a watch has to exist before the action that opens the
    // popup. A menu's own loop still delivers timer ticks, which lets the watch close a menu that
    // is blocking the test's code.
    PopupWatch()
    {
        poll_.setInterval(10);
        // The connection belongs to the timer, a member, so it ends with the watch and the
        // captured this is never used after it is gone.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                // The pointer is kept before the close so that a test can compare it with the menu
                // it expects. Stopping the timer first limits the watch to one popup: a second one
                // is neither recorded nor closed.
                opened = popup;
                poll_.stop();
                popup->close();
            }
        });
        poll_.start();
    }
    QWidget* opened = nullptr;

private:
    QTimer poll_;
};

// Opens a chooser's menu by a click, as a user does, and reads its entries
// (separators left out); a `pick` among them is clicked, else Escape
// closes the menu.
QStringList chooserEntries(QWidget* chooser, const QString& pick = QString())
{
    // The click at the end is expected to return only when the menu has closed, so the entries are
    // complete by then. The reading therefore happens in the timer, which must run before the
    // click. The lambda may capture locals by reference because the timer is destroyed with them.
    QStringList entries;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A tick that comes before the menu is up does nothing, and the next one looks again 10 ms
        // later.
        if (!menu)
            return;
        poll.stop();
        QAction* chosen = nullptr;
        // The whole list is read before anything is clicked, since a click closes the menu. If two
        // entries had the picked text, the last one would be clicked.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) {
                // These are raw action texts, so an ampersand in a name shows up doubled, as in
                // "Warm && Soft".
                entries << action->text();
                chosen = action->text() == pick ? action : chosen;
            }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start();
    QTest::mouseClick(chooser, Qt::LeftButton);
    return entries;
}

// The manager is a member, so it outlives the pages and editors that the tests create on their
// stack and that point into it. Message boxes never wait for a person: the installed answerer logs
// each one and answers it.
class CameraPresetsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared settings outlast a single test, so they are emptied both here and in
        // TearDown. Otherwise a value such as the disabled lens files written by one test would
        // reach the next.
        SharedSettings().clear();
        manager.load(false, QString(), QString());
        // The answer is read when a box appears, not when this is installed, so a test can change
        // it halfway. Each box is logged as "title: text", the form the expectations on asked
        // compare with.
        LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            asked << box.windowTitle() + QStringLiteral(": ") + box.text();
            // A box without the wanted button, such as a warning that has only OK while the answer
            // is still No, is ended with the answer as its result code. It closes either way, so
            // no test hangs on it.
            if (QAbstractButton* button = box.button(QMessageBox::StandardButton(answer)))
                button->click();
            else
                box.done(answer);
        });
    }
    void TearDown() override
    {
        // The answerer captures this, so it has to go before the fixture does.
        LvMessageBox::setAnswerer({});
        SharedSettings().clear();
    }

    // The cast relies on this manager making camera presets. The rule stays in the manager's list
    // and the tests do not delete the pointer themselves.
    CameraPreset* rule(const QString& name)
    {
        auto* preset = static_cast<CameraPreset*>(manager.createPreset(true));
        preset->setPresetName(name);
        return preset;
    }

    // Objects given to deleteLater die only when their delete event is delivered. This delivers
    // those events now, so that checks made after a removal or a hide do not still meet old
    // editors.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CameraPresetManager manager;
    QStringList asked;
    // No is the default on purpose: a removal that did ask would be refused and logged, and both
    // would fail the first test.
    int answer = QMessageBox::No;
};

TEST_F(CameraPresetsPageTest, RemovingARuleTakesItAtOnceAndTheDuplicateWarningFollows)
{
    // Two rules share the name and the match type, and the third differs. The warning must name
    // "Canon" once and leave "Nikon" out.
    rule("Canon");
    rule("Canon");
    rule("Nikon");
    CameraPresetsPreferences page(&manager, nullptr, nullptr);
    page.show();
    ASSERT_EQ(page.ruleWidgets().size(), 3);
    EXPECT_TRUE(page.conflictLabel()->isVisible());
    EXPECT_EQ(page.conflictLabel()->text(),
              QStringLiteral("Some Camera Presets are duplicates (only one will be applied):\nCanon"));
    // The warning sign stands beside it.
    // The page's own, not a rule form's label of the same name.
    QLabel* sign = nullptr;
    // The search goes through all levels and so also finds labels inside the rule forms. A label
    // is skipped when its parent or grandparent is a rule form. The first parent cannot be null,
    // because every label found lies below the page, and the cast accepts a null grandparent.
    for (QLabel* each : page.findChildren<QLabel*>(QStringLiteral("label_3")))
        if (!qobject_cast<CameraPresetWidget*>(each->parentWidget()->parentWidget())
            && !qobject_cast<CameraPresetWidget*>(each->parentWidget()))
            sign = each;
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->isVisible());
    // This comes before the comparison because two null images are equal: with the resource
    // missing on both sides, the next check would pass without a picture.
    ASSERT_FALSE(sign->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(sign->pixmap(Qt::ReturnByValue).toImage(), QPixmap(QStringLiteral(":/res/warning.png")).toImage());
    EXPECT_LT(sign->geometry().right(), page.conflictLabel()->geometry().left());
    page.resize(640, 480);
    // The resize changes the layout only once its events are handled, so they run before the
    // picture is taken.
    QCoreApplication::processEvents();
    page.grab().save(UiGrab::keptPath(QStringLiteral("camera-presets-duplicates")));

    // This is the button of the first "Canon". After the click the second "Canon" moves up to
    // index 0, no pair is left, and the warning has to hide.
    QToolButton* remove = page.ruleWidgets().at(0)->findChild<QToolButton*>(QStringLiteral("removeButton"));
    // No question: the rule goes with the click.
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(manager.presets().size(), 2);
    ASSERT_EQ(page.ruleWidgets().size(), 2);
    EXPECT_EQ(page.ruleWidgets().at(0)->preset()->presetName(), QStringLiteral("Canon"));
    EXPECT_FALSE(page.conflictLabel()->isVisible());

    // Hidden, the page holds no editors; a rule removed meanwhile is no trouble.
    page.hide();
    settle();
    EXPECT_TRUE(page.ruleWidgets().isEmpty());
    // The rule is deleted while no editor points at it. Showing the page again builds editors from
    // what the manager holds then: 2 rules less 1 gives 1 editor.
    manager.deletePreset(manager.presets().at(0));
    page.show();
    EXPECT_EQ(page.ruleWidgets().size(), 1);
}

TEST_F(CameraPresetsPageTest, ANewRuleTakesTheImagesCameraAndAnIncompleteOneIsReported)
{
    CameraPresetsPreferences page(&manager, nullptr, nullptr);
    // The image is set before the button is clicked, because the new rule takes its name from the
    // image known at that moment.
    page.setCurrentImageInfo(QStringLiteral("Canon EOS R5"), QStringLiteral("0042"), QStringLiteral("RF 50mm"));
    page.show();
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("addCameraPresetButton")), Qt::LeftButton);
    ASSERT_EQ(page.ruleWidgets().size(), 1);
    CameraPreset* added = page.ruleWidgets().at(0)->preset();
    EXPECT_EQ(added->presetName(), QStringLiteral("Canon EOS R5"));
    EXPECT_TRUE(page.validate());
    // Switching the match type puts the image's serial or model in, over a
    // typed name, and hands the name field the focus.
    CameraPresetWidget* first = page.ruleWidgets().at(0);
    auto* matchType = first->findChild<PicklistWidget*>(QStringLiteral("matchTypePicklist"));
    auto* firstName = first->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
    // The order matters. The new rule starts by matching the model, so going to the serial first
    // and then back makes both steps real changes: the name goes to "0042" and then to "Canon EOS
    // R5".
    const struct
    {
        const char* pick;
        int type;
        const char* name;
    } switches[] = {{"Camera Serial", CameraPreset::CameraSerial, "0042"},
                    {"Camera Model", CameraPreset::CameraModel, "Canon EOS R5"}};
    QCoreApplication::processEvents();
    for (const auto& step : switches) {
        SCOPED_TRACE(step.name);
        firstName->setFocus();
        // The typed text makes the name differ from the image's values, so the checks below show
        // that the switch replaced it and did not merely leave it alone.
        QTest::keyClicks(firstName, QStringLiteral(" typed"));
        chooserEntries(matchType, QLatin1String(step.pick));
        EXPECT_EQ(added->matchType(), step.type);
        EXPECT_EQ(added->presetName(), QLatin1String(step.name));
        EXPECT_EQ(firstName->text(), QLatin1String(step.name));
        // The form's own focusWidget is asked, not the application's. It names the child last
        // given the focus, even when the window is not the active one.
        EXPECT_EQ(first->focusWidget(), firstName);
    }
    // The image's lens waits in its field: "matches" offers it, and leaving
    // the field takes it into the rule.
    auto* lensPicklist = first->findChild<PicklistWidget*>(QStringLiteral("lensPicklist"));
    auto* lens = first->findChild<QLineEdit*>(QStringLiteral("lensLineEdit"));
    EXPECT_EQ(chooserEntries(lensPicklist, QStringLiteral("matches")), (QStringList{"any", "matches"}));
    EXPECT_TRUE(lens->isVisible());
    EXPECT_EQ(lens->text(), QStringLiteral("RF 50mm"));
    EXPECT_EQ(first->focusWidget(), lens);
    // Picking "matches" fills only the field. The rule's lens stays empty until Return ends the
    // editing, so the two states are checked on either side of that key.
    EXPECT_TRUE(added->lens().isEmpty());
    QTest::keyClick(lens, Qt::Key_Return);
    EXPECT_EQ(added->lens(), QStringLiteral("RF 50mm"));

    // Without a current image the new rule has no name yet.
    page.setCurrentImageInfo(QString(), QString(), QString());
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("addCameraPresetButton")), Qt::LeftButton);
    ASSERT_EQ(page.ruleWidgets().size(), 2);
    CameraPresetWidget* second = page.ruleWidgets().at(1);
    // The rule is taken as it stands: an empty model name is in every name.
    EXPECT_EQ(manager.findMatchingPreset(QStringLiteral("Nikon Z6"), QStringLiteral("1"), QString(), 100),
              second->preset());
    asked.clear();
    // The warning is a notice to be confirmed, so the answer becomes OK from here on.
    answer = QMessageBox::Ok;
    EXPECT_FALSE(page.validate());
    EXPECT_EQ(asked, QStringList{"Empty Camera Model: Camera Model cannot be empty"});

    // Typed name, then an ISO range whose end is not above its start.
    auto* name = second->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Nikon"));
    auto* iso = second->findChild<PicklistWidget*>(QStringLiteral("isoPicklist"));
    EXPECT_EQ(chooserEntries(iso, QStringLiteral("in the range")),
              (QStringList{"any", "equal to", "at least", "at most", "in the range"}));
    // A failed switch stops the test here, because the two ISO fields filled next belong to the
    // range comparison.
    ASSERT_EQ(second->preset()->isoComparison(), int(CameraPreset::IsoInRange));
    // Both ends become 100, and Return commits each field to the rule. The end has to be strictly
    // above the start, so 100 to 100 is reported.
    for (const auto& field : {std::make_pair("isoLineEdit", "100"), std::make_pair("toIsoLineEdit", "100")}) {
        auto* edit = second->findChild<QLineEdit*>(QLatin1String(field.first));
        edit->setFocus();
        QTest::keyClicks(edit, QLatin1String(field.second));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    asked.clear();
    EXPECT_FALSE(page.validate());
    EXPECT_EQ(asked, QStringList{"ISO Range: To ISO must be more than from ISO"});
    // Validation reports the range but does not take the rule out of matching. With both ends at
    // 100 the range holds one value: ISO 100 finds the rule and ISO 200 finds none.
    EXPECT_EQ(manager.findMatchingPreset(QStringLiteral("Nikon Z6"), QStringLiteral("1"), QString(), 100),
              second->preset());
    EXPECT_EQ(manager.findMatchingPreset(QStringLiteral("Nikon Z6"), QStringLiteral("1"), QString(), 200), nullptr);
    auto* to = second->findChild<QLineEdit*>(QStringLiteral("toIsoLineEdit"));
    to->setFocus();
    // The digit goes behind the text already there, so "100" becomes "1001". The range is then 100
    // to 1001, which validates and still contains ISO 100.
    QTest::keyClicks(to, QStringLiteral("1"));
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_EQ(second->preset()->toIso(), 1001);
    EXPECT_TRUE(page.validate());
    EXPECT_EQ(manager.findMatchingPreset(QStringLiteral("Nikon Z6"), QStringLiteral("1"), QString(), 100),
              second->preset());
    QCoreApplication::processEvents();
    page.resize(560, page.sizeHint().height());
    page.grab().save(QDir::temp().filePath(QStringLiteral("camera-presets-page.png")));
}

TEST_F(CameraPresetsPageTest, APartialPresetIsChosenFromItsMenuAndAModelRuleListsOnlyItsCamerasProfiles)
{
    DCPPresetManager profiles;
    profiles.load(false, QString(), QString());
    const struct
    {
        const char* name;
        const char* camera;
    } made[] = {{"R5 Faithful", "Canon EOS R5"}, {"Z6 Standard", "Nikon Z 6"}};
    for (const auto& each : made) {
        auto* profile = static_cast<DCPPreset*>(profiles.createPreset(true));
        profile->setPresetName(QString::fromUtf8(each.name));
        profile->setCameraModel(QString::fromUtf8(each.camera));
    }
    LensPresetManager lenses;
    lenses.load(false, QString(), QString());
    Preset* sharp = lenses.createPreset(true);
    sharp->setPresetName(QStringLiteral("Sharp"));
    sharp->setPresetCategory(QStringLiteral("Mine"));
    // The lens manager is registered before the editor is built, and the other kinds stay null.
    // "Sharp" is then the one preset made for the partial menu searched below.
    manager.registerPartialPresetManagers(&lenses, nullptr, nullptr, nullptr);
    // The name is only part of a model and in lower case. It is found in "Canon EOS R5" and not in
    // "Nikon Z 6", so the first listing leaves out "Z6 Standard".
    CameraPreset* edited = rule(QStringLiteral("eos r5"));
    edited->setApplyType(CameraPreset::ApplyPartialPreset);

    CameraPresetWidget editor(&profiles, nullptr, edited);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* dcp = editor.findChild<Picklist*>(QStringLiteral("dcpPicklist"));
    auto* matchType = editor.findChild<PicklistWidget*>(QStringLiteral("matchTypePicklist"));
    ASSERT_TRUE(dcp && matchType);
    // The hidden chooser's menu as it would open.
    const auto listed = [dcp] {
        // The menu's entries are brought up to date on this signal, so sending it by hand gives
        // the current list without opening anything. That is needed because the profile chooser is
        // hidden while the rule applies a partial preset.
        emit dcp->menu()->aboutToShow();
        QStringList texts;
        for (QAction* action : dcp->menu()->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    };
    // The model's part in other letter case; a serial rule lists every profile.
    EXPECT_EQ(listed(), (QStringList{"Standard", "R5 Faithful"}));
    // The image has to be known before the match type changes, since the switch takes the serial
    // from it: "eos r5" becomes "0042". A serial says nothing about the model, so the profile list
    // is no longer narrowed.
    editor.setCurrentImageInfo(QStringLiteral("Canon EOS R5"), QStringLiteral("0042"), QString(), false);
    chooserEntries(matchType, QStringLiteral("Camera Serial"));
    ASSERT_EQ(edited->matchType(), int(CameraPreset::CameraSerial));
    EXPECT_EQ(edited->presetName(), QStringLiteral("0042"));
    EXPECT_EQ(listed(), (QStringList{"Standard", "R5 Faithful", "Z6 Standard"}));

    auto* choose = editor.findChild<QToolButton*>(QStringLiteral("partialToolButton"));
    ASSERT_TRUE(choose);
    EXPECT_TRUE(choose->isVisible());
    QMenu* menu = choose->menu();
    ASSERT_TRUE(menu);
    // Unlike exec, popup returns at once, so the test can search the open menu in ordinary code
    // and needs no timer.
    menu->popup(choose->mapToGlobal(QPoint(0, choose->height())));
    QAction* pick = nullptr;
    // The preset sits in a submenu, not in the top menu, so all nested menus are searched.
    for (QMenu* sub : menu->findChildren<QMenu*>())
        for (QAction* action : sub->actions())
            pick = action->text() == QLatin1String("Sharp") ? action : pick;
    ASSERT_TRUE(pick);
    pick->trigger();
    // Triggering an action from code does not close the menu as a user's click would, so it is
    // hidden by hand.
    menu->hide();
    // The rule refers to the preset by its id, not its name.
    EXPECT_EQ(edited->partialPresetId(), sharp->uuid().toString());
    EXPECT_FALSE(editor.findChild<QLineEdit*>(QStringLiteral("partialLineEdit"))->text().isEmpty());
    EXPECT_TRUE(editor.validate());
    EXPECT_TRUE(asked.isEmpty());
    UiGrab::of(editor, "partial");
}

// The chosen preset's field is read-only: a click anywhere on it opens the
// menu of its button, as a click on the button does.
TEST_F(CameraPresetsPageTest, AClickOnAChosenPresetsFieldOpensItsMenu)
{
    const struct
    {
        int applyType;
        const char* field;
        const char* button;
    } cases[] = {{CameraPreset::ApplyRenderingPreset, "presetLineEdit", "presetsToolButton"},
                 {CameraPreset::ApplyPartialPreset, "partialLineEdit", "partialToolButton"}};
    for (const auto& c : cases) {
        CameraPreset* edited = rule(QStringLiteral("EOS R5"));
        edited->setApplyType(c.applyType);
        CameraPresetWidget editor(nullptr, nullptr, edited);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        auto* field = editor.findChild<QLineEdit*>(QLatin1String(c.field));
        auto* button = editor.findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_TRUE(field && button) << c.field;
        ASSERT_TRUE(field->isVisible()) << c.field;
        // The watch has to run before the click: if the menu blocks inside the click, only the
        // timer can close it and let the test go on.
        PopupWatch watch;
        // Where the pointer is, the field lets the click through to its row.
        QWidget* under = editor.childAt(field->mapTo(&editor, field->rect().center()));
        ASSERT_TRUE(under) << c.field;
        // The same spot is carried from the field's coordinates to the screen and from there to
        // the widget that receives the click.
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(field->mapToGlobal(field->rect().center())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.opened != nullptr; }, 2000)) << c.field;
        EXPECT_EQ(watch.opened, button->menu()) << c.field;
        // The watch closed the menu without a choice, so the field must still be empty.
        EXPECT_TRUE(field->text().isEmpty()) << c.field;
    }
}

// A rule whose preset is not chosen yet says so and then opens the menu to
// choose it from, once the question is answered.
TEST_F(CameraPresetsPageTest, AMissingPresetIsReportedAndItsMenuOpensAfterwards)
{
    const struct
    {
        int applyType;
        const char* button;
        const char* asked;
    } cases[] = {{CameraPreset::ApplyRenderingPreset, "presetsToolButton",
                  "Empty Rendering Preset: Rendering Preset cannot be empty"},
                 {CameraPreset::ApplyPartialPreset, "partialToolButton",
                  "Empty Partial Preset: Partial Preset cannot be empty"}};
    answer = QMessageBox::Ok;
    for (const auto& c : cases) {
        // The log is emptied for each case, so the comparison below also shows that exactly one
        // box appeared.
        asked.clear();
        CameraPreset* edited = rule(QStringLiteral("EOS R5"));
        edited->setApplyType(c.applyType);
        CameraPresetWidget editor(nullptr, nullptr, edited);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        auto* button = editor.findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_TRUE(button) << c.button;
        EXPECT_FALSE(editor.validate()) << c.button;
        EXPECT_EQ(asked, QStringList{QLatin1String(c.asked)}) << c.button;
        // Nothing is open while the validation returns.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.button;
        // Starting the watch only now is early enough, because the menu opens later from the event
        // loop, which runs again inside the wait. An earlier watch could not tell a menu opened
        // during validation from one opened after it.
        PopupWatch watch;
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.opened != nullptr; }, 2000)) << c.button;
        EXPECT_EQ(watch.opened, button->menu()) << c.button;
    }
}

TEST_F(CameraPresetsPageTest, TheRenderingPresetReadsCategoryAndNameOrSaysItIsMissing)
{
    registerEditParameters();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString factory = root.path() + QStringLiteral("/factory/Lumivane");
    QDir().mkpath(factory);
    QDir().mkpath(root.path() + QStringLiteral("/user/Lumivane"));
    MediaParams kodak;
    kodak.setSettingInfo(QStringLiteral("Kodak"), QStringLiteral("Film"), QString());
    // The preset file is written before the library is created on this folder, and the test waits
    // for the library to finish verifying before any editor looks a key up.
    ASSERT_TRUE(kodak.saveToFile(factory + QStringLiteral("/Film__Kodak.r1o"), QStringLiteral("Lumivane")));
    SettingsManager library(factory, root.path() + QStringLiteral("/user/Lumivane"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library.isVerifying(); }, 10000));
    // The editors below get no library passed in and find it through this global instance. The
    // library is a local, so the instance is reset at the end, and no assertion in between can
    // leave the test before that.
    SettingsManager::setInstance(&library);
    const struct
    {
        QString key;
        QString shown;
    } cases[] = {{QStringLiteral(">/Film__Kodak.r1o"), QStringLiteral("Film > Kodak ")},
                 {QStringLiteral(">/Film__Gone.r1o"), QStringLiteral("Error: Missing Preset")},
                 {QString(), QString()}};
    for (const auto& c : cases) {
        CameraPreset* edited = rule(QStringLiteral("EOS R5"));
        edited->setApplyType(CameraPreset::ApplyRenderingPreset);
        edited->setRenderingPresetId(c.key);
        CameraPresetWidget editor(nullptr, nullptr, edited);
        EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("presetLineEdit"))->text(), c.shown) << c.key.toStdString();
    }
    SettingsManager::setInstance(nullptr);
}

TEST_F(CameraPresetsPageTest, AnIncompleteRuleKeepsThePageWithOnlyAnOkToItsWarning)
{
    rule("Canon");
    CameraPresetsPreferences page(&manager, nullptr, nullptr);
    page.show();
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("addCameraPresetButton")), Qt::LeftButton);
    ASSERT_EQ(page.ruleWidgets().size(), 2);
    QStringList buttons;
    // It starts as true and the button list starts empty, so the checks below fail if no box
    // appears at all.
    bool hasDefault = true;
    // This replaces the fixture's answerer, so answer and asked play no part here. It captures
    // locals of this test, and TearDown removes it.
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            buttons << button->text();
        hasDefault = box.defaultButton() != nullptr;
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_FALSE(page.validate());
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    EXPECT_FALSE(hasDefault);
    // The refused page must not tidy up by itself: the incomplete rule is still there beside
    // "Canon".
    EXPECT_EQ(manager.presets().size(), 2);
}

// The user's lens profile files listed with their enabled state, a click
// storing the new list of files left out and offering "Restart Now", which
// records the restart at once: it follows whenever the preferences close.
TEST_F(CameraPresetsPageTest, UserLensProfilesAreSwitchedAndRestartNowIsRecordedAtOnce)
{
    QTemporaryDir lensHome, shipped;
    const QString folder = lensHome.filePath(QStringLiteral("LensProfiles"));
    QDir().mkpath(folder);
    for (const char* name : {"a.xml", "b.xml"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<lensdatabase><lens><maker>Mine</maker><model>") + name
                   + "</model></lens></lensdatabase>");
    }
    const QString group = QStringLiteral("LensProfileManager-page");
    // The value is stored before the manager exists, under a group ending in the name "page" that
    // the manager is given below. This is how "b.xml" comes to start out unchecked.
    SharedSettings().setValue(group + QStringLiteral("/disabledFilenames"), QStringList{QStringLiteral("b.xml")});
    LensProfileManager lenses(QStringLiteral("page"));
    // The folder is set before initialize, which starts the background load that the boxes wait
    // for.
    lenses.setUserFolder(folder);
    lenses.initialize(shipped.path());

    Preferences dialog;
    auto* page = new CameraPresetsPreferences(&manager, nullptr, nullptr);
    page->setProfileManagers(&lenses, nullptr);
    int restarts = 0;
    // Both callbacks only record the call, so the test neither restarts anything nor opens a file
    // browser.
    page->setRestartRequester([&] { ++restarts; });
    QStringList revealed;
    page->setFolderRevealer([&](const QString& path) { revealed << path; });
    dialog.addPane(QStringLiteral("Camera Presets"), QStringLiteral("Camera Presets"), page);
    QObject::connect(page, &PreferencesPane::accept, &dialog, &QDialog::accept);
    dialog.show();
    // Listed once the manager's background load is done, without waiting for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lensProfileBoxes().size() == 2; }, 10000));
    auto* lensHolder = page->findChild<QWidget*>(QStringLiteral("lensProfilesHolder"));
    auto* restartRow = page->findChild<QWidget*>(QStringLiteral("lensRestartHolder"));
    EXPECT_TRUE(lensHolder->isVisible());
    EXPECT_TRUE(page->lensProfileBoxes().at(0)->isVisible());
    // No manager was passed for the camera profiles, so their section stays hidden while the lens
    // section shows.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("cameraProfilesHolder"))->isVisible());
    EXPECT_FALSE(restartRow->isVisible());
    const QList<QCheckBox*> boxes = page->lensProfileBoxes();
    EXPECT_EQ(boxes.at(0)->text(), QStringLiteral("a.xml"));
    EXPECT_TRUE(boxes.at(0)->isChecked());
    EXPECT_FALSE(boxes.at(1)->isChecked());
    // The click goes 5 pixels from the left edge, onto the check mark, because a box stretched by
    // its layout can be wider than the part that reacts to the mouse.
    QTest::mouseClick(boxes.at(0), Qt::LeftButton, {}, QPoint(5, boxes.at(0)->height() / 2));
    // The stored list names the files left out. Unchecking "a.xml" adds it to "b.xml", and
    // checking "b.xml" further down takes that one out and leaves "a.xml" alone.
    EXPECT_EQ(lenses.disabledProfileFilenames(), (QStringList{QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    EXPECT_TRUE(restartRow->isVisible());
    dialog.grab().save(QDir::temp().filePath(QStringLiteral("camera-presets-profiles.png")));
    QTest::mouseClick(boxes.at(1), Qt::LeftButton, {}, QPoint(5, boxes.at(1)->height() / 2));
    EXPECT_EQ(lenses.disabledProfileFilenames(), QStringList{QStringLiteral("a.xml")});
    // The settings are read back as well, since the change must be stored at the click and not
    // only held in the manager.
    EXPECT_EQ(SharedSettings().value(group + QStringLiteral("/disabledFilenames")).toStringList(),
              QStringList{QStringLiteral("a.xml")});
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("showLensFolderButton")), Qt::LeftButton);
    EXPECT_EQ(revealed, QStringList{folder});

    // An incomplete rule keeps the dialog open, the restart already asked
    // for; the dialog closes once the rule is whole.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("addCameraPresetButton")), Qt::LeftButton);
    answer = QMessageBox::Ok;
    auto* restart = page->findChild<QPushButton*>(QStringLiteral("lensRestartButton"));
    // The new rule has no name, so the page refuses to close, yet the request has been counted.
    // The restart therefore must not depend on the dialog accepting.
    QTest::mouseClick(restart, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(restarts, 1);
    QTest::keyClicks(page->ruleWidgets().at(0)->findChild<QLineEdit*>(QStringLiteral("nameLineEdit")),
                     QStringLiteral("Canon"));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace

namespace {

// A rule whose profile or look is gone reads "Missing" and keeps what it
// named.
TEST_F(CameraPresetsPageTest, AGoneProfileOrLookReadsMissingAndTheRuleKeepsIt)
{
    // A freshly made id belongs to no preset, so the rule points at something that cannot be
    // found.
    const QString gone = QUuid::createUuid().toString();
    const struct {
        int applyType;
        const char* picklist;
    } rows[] = {{CameraPreset::ApplyDcpProfile, "dcpPicklist"}, {CameraPreset::ApplyLut, "lutPicklist"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.picklist);
        CameraPreset* edited = rule(QStringLiteral("eos r5"));
        edited->setApplyType(row.applyType);
        if (row.applyType == CameraPreset::ApplyLut)
            edited->setLutPresetId(gone);
        else
            edited->setDcpPresetId(gone);
        CameraPresetWidget editor(nullptr, nullptr, edited);
        editor.show();
        auto* chooser = editor.findChild<Picklist*>(QLatin1String(row.picklist));
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->text(), QStringLiteral("Missing"));
        // Building the editor must not write its own state back: the id stays in the rule although
        // the chooser has nothing to show for it.
        EXPECT_EQ(row.applyType == CameraPreset::ApplyLut ? edited->lutPresetId() : edited->dcpPresetId(), gone);
    }
}

// The look chooser lists the looks there are each time it opens: one added
// while the page shows is offered at once, and choosing it names it in the
// rule; "None" names no look.
TEST_F(CameraPresetsPageTest, ALookAddedWhileThePageShowsIsOfferedAtTheChoosersNextOpening)
{
    LUTPresetManager looks;
    looks.load(false, QString(), QString());
    Preset* warm = looks.createPreset(true);
    // The ampersand is deliberate. In a menu text a single one marks a shortcut key, so the entry
    // has to double it to display the name unchanged.
    warm->setPresetName(QStringLiteral("Warm & Soft"));
    CameraPreset* edited = rule(QStringLiteral("eos r5"));
    edited->setApplyType(CameraPreset::ApplyLut);
    CameraPresetWidget editor(nullptr, &looks, edited);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* chooser = editor.findChild<Picklist*>(QStringLiteral("lutPicklist"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->text(), QStringLiteral("None"));
    EXPECT_EQ(chooserEntries(chooser), (QStringList{"None", "Warm && Soft"}));
    // Nothing tells the editor about the new look, so only a list made at the next opening can
    // contain it. "Cool" is also expected ahead of "Warm && Soft" although it was added later.
    Preset* cool = looks.createPreset(true);
    cool->setPresetName(QStringLiteral("Cool"));
    EXPECT_EQ(chooserEntries(chooser, QStringLiteral("Cool")), (QStringList{"None", "Cool", "Warm && Soft"}));
    EXPECT_EQ(edited->lutPresetId(), cool->uuid().toString());
    EXPECT_EQ(chooser->text(), QStringLiteral("Cool"));
    UiGrab::of(editor, "look-chooser");
    chooserEntries(chooser, QStringLiteral("None"));
    // "None" is stored as an empty id, so choosing it undoes the earlier choice of "Cool".
    EXPECT_TRUE(edited->lutPresetId().isEmpty());
}

} // namespace

namespace {

// A new serial rule takes the image's serial, also from an image whose
// camera model is unknown.
TEST_F(CameraPresetsPageTest, ANewSerialRuleTakesTheImagesSerialWithoutItsModel)
{
    CameraPreset* edited = rule(QString());
    // The match type is set before the editor exists, so the name has to come from the image alone
    // and not from a switch in the form.
    edited->setMatchType(CameraPreset::CameraSerial);
    CameraPresetWidget editor(nullptr, nullptr, edited);
    // The model is left empty and only the serial is given. An unknown model must not stop the
    // serial from reaching both the rule and the name field.
    editor.setCurrentImageInfo(QString(), QStringLiteral("0042"), QString(), true);
    EXPECT_EQ(edited->presetName(), QStringLiteral("0042"));
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("nameLineEdit"))->text(), QStringLiteral("0042"));
}

} // namespace
