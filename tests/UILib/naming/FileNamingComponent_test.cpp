// The naming component editor: what each control writes to its row, the
// row it follows while others come and go, and the writes it refuses.
#include "FileNamingComponent.h"

#include "FileNamingSettings.h"
#include "PicklistWidget.h"
#include "SequenceEditor.h"
#include "SequenceGenerator.h"

#include <gtest/gtest.h>

#include "UiGrab.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The editor holds a pointer to the settings, so it is declared after them and destroyed before
// them.
class FileNamingComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setFileNamingSettings(&settings);
        editor.show();
        // Several tests check hasFocus(), which is true only inside the active window.
        QApplication::setActiveWindow(&editor);
    }

    template <class T>
    T* child(const char* name)
    {
        return editor.findChild<T*>(name);
    }

    // Makes a choice through the picklist's edit call, which the tests expect to end up in the
    // settings row.
    void pick(const char* picklist, int index) { child<PicklistWidget>(picklist)->editCurrentIndex(index); }

    // Finds an entry by its data, so a test does not depend on where the entry stands in the list.
    int entry(const char* picklist, const QVariant& data) { return child<PicklistWidget>(picklist)->findData(data); }

    FileNamingSettings settings;
    FileNamingComponent editor;
};

TEST_F(FileNamingComponentTest, TheCustomTimeFormatShowsItsFieldAndIsKeptWhenLeft)
{
    // The component carries a fixed format and a custom one side by side. The custom "yy-MM" is
    // stored here although the fixed format is in use.
    settings.appendComponent(FileNamingSettings::captureTimeComponent("yyyyMMdd", "yy-MM"));
    editor.setRow(0);
    auto* custom = child<QLineEdit>("customCaptureTimeTextEdit");
    EXPECT_EQ(child<QStackedWidget>("componentTypeStack")->currentWidget()->objectName(), "captureTimePage");
    EXPECT_EQ(child<PicklistWidget>("captureTimeFormatPicklist")->currentText(), "Date (yyyyMMdd)");
    EXPECT_TRUE(custom->isHidden());

    pick("captureTimeFormatPicklist", entry("captureTimeFormatPicklist", "%CUSTOM%"));
    EXPECT_EQ(child<PicklistWidget>("captureTimeFormatPicklist")->currentText(), "Custom...");
    // Only the format changes. The custom text stored earlier is kept and becomes the field's
    // content.
    EXPECT_EQ(settings.component(0), FileNamingSettings::captureTimeComponent("%CUSTOM%", "yy-MM"));
    EXPECT_FALSE(custom->isHidden());
    EXPECT_FALSE(child<QToolButton>("captureTimeHelpButton")->isHidden());
    EXPECT_TRUE(custom->hasFocus());
    EXPECT_EQ(custom->selectedText(), "yy-MM");

    // The whole text is selected, so typing replaces it: the result is "dd" and not "yy-MMdd".
    QTest::keyClicks(custom, "dd");
    EXPECT_EQ(settings.component(0), FileNamingSettings::captureTimeComponent("%CUSTOM%", "dd"));
    pick("captureTimeFormatPicklist", 0);
    EXPECT_TRUE(custom->isHidden());
    EXPECT_TRUE(child<QToolButton>("captureTimeHelpButton")->isHidden());
    // Going back to a fixed format hides the field but leaves "dd" stored for the next time Custom
    // is chosen.
    EXPECT_EQ(settings.component(0), FileNamingSettings::captureTimeComponent("yyyyMMdd", "dd"));
}

// Receives the pages the help buttons ask the desktop to open.
class OpenedPages : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> pages;
public slots:
    // The URL handler is registered by the name "open" and called through the meta-object system,
    // so this must stay a slot that takes a QUrl. That is also why the class needs Q_OBJECT and
    // the .moc include at the end.
    void open(const QUrl& url) { pages << url; }
};

// Without the application object the help button still opens the English
// page on capture-time formats.
TEST_F(FileNamingComponentTest, TheTimeFormatHelpOpensTheEnglishPageWithoutTheApplication)
{
    OpenedPages opened;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    // The row is custom from the start, so the help button is visible as soon as the row is set.
    settings.appendComponent(FileNamingSettings::captureTimeComponent("%CUSTOM%", "yy-MM"));
    editor.setRow(0);
    auto* help = child<QToolButton>("captureTimeHelpButton");
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(help->isHidden());
    QTest::mouseClick(help, Qt::LeftButton);
    // The registration is process-wide and refers to a local object, so it is removed as soon as
    // the click has been handled.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(opened.pages, QList<QUrl>{ QUrl(QStringLiteral("https://www.lumivanesoftware.com/help/capture-time-formats")) });
}

TEST_F(FileNamingComponentTest, TypingWritesEachTextWithoutDisturbingTheField)
{
    settings.appendComponent(FileNamingSettings::customTextComponent(QString()));
    editor.setRow(0);
    auto* field = child<QLineEdit>("customTextLineEdit");
    QStringList written;
    // Records the row's text at each change signal. A component that asks at run time gets a "?"
    // after it, so an unwanted switch to asking would read "a?" in place of "a".
    QObject::connect(&settings, &FileNamingSettings::rowChanged, [&](int row) {
        QString text, prompted;
        bool prompt = true;
        FileNamingSettings::customTextValues(settings.component(row), text, prompt, prompted);
        written << text + (prompt ? "?" : "");
    });
    QTest::keyClicks(field, "abc");
    // One entry for each key: a second write for the same key, or one delayed to the end, would
    // change this list.
    EXPECT_EQ(written, QStringList({"a", "ab", "abc"}));
    EXPECT_EQ(field->cursorPosition(), 3);

    // Asking keeps the text typed so far; going back focuses the field.
    pick("customTextPicklist", 1);
    EXPECT_EQ(settings.component(0), FileNamingSettings::customTextComponent("abc", true));
    EXPECT_EQ(child<QStackedWidget>("customTextStack")->currentIndex(), 1);
    EXPECT_EQ(child<QLabel>("label_4")->text(), "Prompt me when run");
    // Focus is taken away first, so that the check below proves that choosing the text entry gives
    // it back.
    field->clearFocus();
    pick("customTextPicklist", 0);
    EXPECT_EQ(settings.component(0), FileNamingSettings::customTextComponent("abc", false));
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(FileNamingComponentTest, WithPromptingDisabledAskCannotBeChosenButStillShows)
{
    editor.disablePrompt();
    auto* list = child<PicklistWidget>("customTextPicklist");
    QList<QAction*> ask;
    for (QAction* action : list->findChildren<QAction*>())
        if (action->text() == "Ask")
            ask << action;
    // Needed before first(), which is not valid on an empty list. It also rules out a second
    // action with the same text.
    ASSERT_EQ(ask.size(), 1);
    EXPECT_FALSE(ask.first()->isEnabled());
    // Disabling bars the choice but not the display: a component that already asks is still shown
    // as "Ask" when it comes from the settings.
    settings.appendComponent(FileNamingSettings::customTextComponent("x", true));
    editor.setRow(0);
    EXPECT_EQ(list->currentText(), "Ask");
}

TEST_F(FileNamingComponentTest, AnotherTypeWritesItsDefaultComponent)
{
    // Three digits and a sequence name are set so that the change of type has something to drop.
    // None of it is carried over into the new component.
    settings.appendComponent(FileNamingSettings::sequenceComponent(3, "trip"));
    editor.setRow(0);
    EXPECT_EQ(child<PicklistWidget>("sequenceFormatPicklist")->currentText(), "###");
    pick("componentTypePicklist", entry("componentTypePicklist", int(FileNamingSettings::CustomTextComponent)));
    EXPECT_EQ(settings.component(0), FileNamingSettings::customTextComponent(QString(), false));
    EXPECT_EQ(child<QStackedWidget>("componentTypeStack")->currentWidget()->objectName(), "customTextPage");
    pick("componentTypePicklist", entry("componentTypePicklist", int(FileNamingSettings::MetadataComponent)));
    // The default metadata component is 267, which the list shows as "Dimensions". The pick below
    // then replaces the value within the same type.
    EXPECT_EQ(settings.component(0), FileNamingSettings::metadataComponent(267));
    EXPECT_EQ(child<PicklistWidget>("metadataPicklist")->currentText(), "Dimensions");
    pick("metadataPicklist", entry("metadataPicklist", 264));
    EXPECT_EQ(settings.component(0), FileNamingSettings::metadataComponent(264));
}

TEST_F(FileNamingComponentTest, TheSequenceEditorSetsTheNumberAndTheComponentsSequence)
{
    SequenceGenerator generator("component-editor");
    // From here the test counts on a starting number of 1, as the first check on the field shows.
    generator.revert();
    settings.setSequenceGenerator(&generator);
    settings.appendComponent(FileNamingSettings::sequenceComponent(4, QString()));
    editor.setRow(0);
    auto* start = child<QLineEdit>("startingNumberLineEdit");
    EXPECT_EQ(start->text(), "1");

    // Registered before the click, because the modal dialog has to be filled in and closed while
    // the click is still being handled.
    UiTestApplication::answerNextModal<SequenceEditor>([](SequenceEditor* dialog) {
        dialog->findChild<PicklistWidget*>("sequenceIdPicklist")->editCurrentIndex(2);
        dialog->findChild<QLineEdit*>("sequenceIdLineEdit")->setText("wedding");
        dialog->findChild<QLineEdit*>("startingNumberLineEdit")->setText("12345");
        dialog->accept();
    });
    child<QToolButton>("sequenceEditorButton")->click();
    EXPECT_EQ(start->text(), "12345");
    // Accepting writes to two places: the sequence name goes into the component, and the number
    // goes into the generator under that name. The digit count of 4 stays as it was.
    EXPECT_EQ(settings.component(0), FileNamingSettings::sequenceComponent(4, "wedding"));
    EXPECT_EQ(generator.startingNumber("wedding"), 12345);
    // The digit count is a minimum width: 12345 has five digits and is written in full, not cut to
    // four.
    EXPECT_EQ(settings.createName("a.jpg", *FileNamingSettings::exampleMediaItem(), true), "12345.jpg");

    // A click on the number opens it too; cancelled, nothing changes.
    UiTestApplication::answerNextModal<SequenceEditor>([](SequenceEditor* dialog) {
        dialog->findChild<QLineEdit*>("startingNumberLineEdit")->setText("7");
        dialog->reject();
    });
    QTest::mouseClick(start, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The 7 typed before the cancel reaches neither the generator nor the field.
    EXPECT_EQ(generator.startingNumber("wedding"), 12345);
    EXPECT_EQ(start->text(), "12345");
}

TEST_F(FileNamingComponentTest, WithoutAGeneratorTheNumberIsUnknownAndNotEditable)
{
    settings.appendComponent(FileNamingSettings::sequenceComponent(4, QString()));
    editor.setRow(0);
    // Without a generator there is no number to read, so the field shows "?" and both ways into
    // the sequence editor, button and field, stay closed.
    EXPECT_EQ(child<QLineEdit>("startingNumberLineEdit")->text(), "?");
    EXPECT_FALSE(child<QToolButton>("sequenceEditorButton")->isEnabled());
    QTest::mouseClick(child<QLineEdit>("startingNumberLineEdit"), Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FileNamingComponentTest, TheRowFollowsTheSameComponentAndStaleRowsTakeNoWrites)
{
    for (const char* text : {"a", "b", "c"})
        settings.appendComponent(FileNamingSettings::customTextComponent(text));
    editor.setRow(2);
    // Three components occupy rows 0 to 2, so 3 is just past the end. The call is ignored and the
    // editor stays on row 2.
    editor.setRow(3);
    EXPECT_EQ(editor.row(), 2);
    // The editor follows "c", not a fixed number. Removing "a" moves it from row 2 to 1, and
    // inserting a component at 0 moves it back to 2.
    settings.removeComponent(0);
    EXPECT_EQ(editor.row(), 1);
    settings.insertComponent(0, FileNamingSettings::originalNameComponent());
    EXPECT_EQ(editor.row(), 2);
    // A change made from outside to the followed row also refreshes the field.
    settings.setComponent(2, FileNamingSettings::customTextComponent("changed"));
    EXPECT_EQ(child<QLineEdit>("customTextLineEdit")->text(), "changed");

    // Its own component gone, the row addresses nothing and typing is refused.
    settings.removeComponent(2);
    // Two components are left in rows 0 and 1, so row 2 is now past the end. The editor does not
    // slide on to a neighbour, which would then receive the typing.
    EXPECT_EQ(editor.row(), 2);
    // The whole settings are compared, so a write or removal that hit another row would be noticed
    // as well.
    const QJsonObject before = settings.toJson();
    QTest::keyClicks(child<QLineEdit>("customTextLineEdit"), "x");
    child<QToolButton>("removeButton")->click();
    EXPECT_EQ(settings.toJson(), before);
}

TEST_F(FileNamingComponentTest, MovesKeepTheComponentsAndTheButtonsFollowTheRow)
{
    for (const char* text : {"a", "b", "c"})
        settings.appendComponent(FileNamingSettings::customTextComponent(text));
    auto* up = child<QToolButton>("moveUpButton");
    auto* down = child<QToolButton>("moveDownButton");
    editor.setRow(0);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    down->click();
    // Joins the custom texts in row order and reads the settings anew at each call, so the order
    // can be checked after every move.
    auto texts = [&] {
        QString all;
        for (int i = 0; i < settings.numComponents(); ++i)
            all += settings.component(i).value("customText").toString();
        return all;
    };
    // "a" goes from row 0 to row 1, which turns abc into bac.
    EXPECT_EQ(texts(), "bac");
    editor.setRow(2);
    EXPECT_FALSE(down->isEnabled());
    // Row 2 holds "c", and moving it up past "a" turns bac into bca.
    up->click();
    EXPECT_EQ(texts(), "bca");
    editor.setTypeAndMoveControlsVisible(false);
    EXPECT_TRUE(up->isHidden());
    EXPECT_TRUE(child<QWidget>("componentTypePicklistHolder")->isHidden());
}

} // namespace

#include "FileNamingComponent_test.moc"
