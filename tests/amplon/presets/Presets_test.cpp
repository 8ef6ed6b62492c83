#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "DisclosureLayout.h"
#include "EditSettingsDlg.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "GeneralFilter.h"
#include "HeldThreadPool.h"
#include "ParameterControl.h"
#include "ParameterKeys.h"
#include "PresetComboBox.h"
#include "PresetEntry.h"
#include "PresetGroupbox.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "ShellMessages.h"
#include "StandaloneHostAdapter.h"
#include "UiGrab.h"
#include "WaitFor.h"

using namespace amplon;

namespace {

int const kGroup = FourCharCode("dcsz");
int const kDisclosure = FourCharCode("dcso");
QString const kFolder = QStringLiteral("Size-Presets");

// A control of the width alone that keeps what it is shown.
class WidthControl : public ParameterControl
{
public:
    QVector<int> GetParameterKeys() const override { return {keys::Width}; }
    void SetValueWithKey(int key, QVariant value) override
    {
        if (key == keys::Width)
            shown = value;
    }
    void userChange(double width) { emit ValueChanged(keys::Width, width); }
    QVariant shown;
};

void WritePreset(QString const& base, QString const& fileName, QString const& name, QString const& category,
                 double width)
{
    FilterParameters p;
    QString const locale = QLocale::system().name();
    p.insert(keys::SettingNames, QVariantMap{{locale, name}});
    p.insert(keys::SettingCategories, QVariantMap{{locale, category}});
    p.insert(keys::SettingDescriptions, QVariantMap{{locale, QStringLiteral("About ") + name}});
    p.insert(keys::Width, width);
    p.insert(keys::Height, 99.0);  // no control of the group has it
    QDir().mkpath(base + "/" + kFolder);
    ASSERT_TRUE(SettingsFile::writeSettingsFile(base + "/" + kFolder + "/" + fileName, p, kFolder));
}

// Factory presets "Letter" (no category), "A4" and "A3" (category ISO),
// a user preset "Mine", and a box over one width control.
class PresetBoxTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(system.isValid());
        qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
        factory = system.path() + "/Brackenfold/Amplon 3";
        QDir().mkpath(factory);
        general.reset(createGeneralFilter(&adapter));
        ASSERT_TRUE(general);
        ASSERT_EQ(general->factorySettingsFolder().toStdString(), factory.toStdString());
        user = general->userSettingsFolder();
        QDir(user + "/" + kFolder).removeRecursively();
        WritePreset(factory, "Letter.r1o", "Letter", "", 2550);
        WritePreset(factory, "A4.r1o", "A4", "ISO", 2480);
        WritePreset(factory, "A3.r1o", "A3", "ISO", 3508);
        WritePreset(user, "Mine.r1o", "Mine", "Ignored", 1234);
        ShellMessages::setHandler([this](ShellMessages::Kind, QString const& text) {
            messages << text;
            return answer;
        });
        box = std::make_unique<PresetGroupbox>(kGroup, kDisclosure, &window, QString(), "Select a document size preset",
                                               kFolder, true, true);
        control = new WidthControl;
        box->AddParameterControl(control, false);
        QObject::connect(box.get(), &PresetGroupbox::ValueChanged,
                         [this](int key, QVariant value) { emitted << qMakePair(key, value); });
        box->show();
        // The folders are listed on the pool: the box takes a choice after.
        ASSERT_TRUE(waitFor([this] { return box->isListed() && !box->listingPending(); }, 10000));
    }
    void TearDown() override
    {
        box.reset();
        ShellMessages::setHandler(nullptr);
        qunsetenv("XDG_DATA_DIRS");
    }
    QAction* action(QString const& text, QMenu* menu = nullptr)
    {
        for (QAction* a : (menu ? menu : box->presetMenu())->actions())
        {
            if (a->text() == text)
                return a;
            if (a->menu())
                if (QAction* inner = action(text, a->menu()))
                    return inner;
        }
        return nullptr;
    }
    // The dialog answered as a user would: the typed name, accepted.
    void typeName(QString const& name)
    {
        box->runDialog = [name](EditSettingsDlg& dialog) {
            dialog.nameEdit->setText(name);
            return true;
        };
    }

    QTemporaryDir system;
    QString factory, user;
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general;
    FilterWindow window;
    // Owned by the box once added.
    WidthControl* control = nullptr;
    std::unique_ptr<PresetGroupbox> box;
    QList<QPair<int, QVariant>> emitted;
    QStringList messages;
    bool answer = true;
};

} // namespace

// Descriptors: the prefix names the kind, the words after it the preset;
// anything else is custom, remembering the factory kind it replaced.
TEST(PresetEntry, DescriptorsParse)
{
    struct Case
    {
        char const* descriptor;
        int kind;
        char const* name;
    } const cases[] = {
        {"Factory: Letter", PresetEntry::Factory, "Letter"},
        {"User: My  big   print", PresetEntry::User, "My big print"},
        {"  Custom_Factory: A4", PresetEntry::CustomFactory, "A4"},
        {"Custom: Custom", PresetEntry::Custom, "Custom"},
        {"Factory: Wide  ", PresetEntry::Factory, "Wide "},
        {"User:", PresetEntry::User, ""},
        {"User:   ", PresetEntry::User, ""},
        {"factory: Letter", PresetEntry::Custom, "Custom"},
        {"Letter", PresetEntry::Custom, "Custom"},
        {"Factory:Letter", PresetEntry::Custom, "Custom"},
        {"", PresetEntry::Factory, ""},
    };
    for (auto const& c : cases)
    {
        PresetEntry entry;
        entry.SetFromDescriptor(kFolder, QString::fromUtf8(c.descriptor));
        EXPECT_EQ(entry.kind, c.kind) << c.descriptor;
        EXPECT_EQ(entry.presetName, QString::fromUtf8(c.name)) << c.descriptor;
        if (c.kind == PresetEntry::Custom && entry.presetName == "Custom" && QByteArray(c.descriptor) != "Custom: Custom")
        {
            EXPECT_EQ(entry.previousKind, PresetEntry::Factory) << c.descriptor;
            EXPECT_EQ(entry.DisplayName(), PresetEntry::customWord()) << c.descriptor;
        }
    }
    for (int kind : {0, 1, 2, 3})
    {
        PresetEntry entry(kind, kFolder, QStringLiteral("Two words"));
        PresetEntry again;
        again.SetFromDescriptor(kFolder, entry.Descriptor());
        EXPECT_EQ(again.kind, kind);
        EXPECT_EQ(again.presetName, QStringLiteral("Two words"));
    }
    PresetEntry standard;
    EXPECT_EQ(standard.Descriptor(), QStringLiteral("Custom: Custom"));
    EXPECT_TRUE(standard.IsCustom());
    EXPECT_EQ(standard.ComboText(), PresetEntry::customWord());
    EXPECT_EQ(standard.MenuTitle(), QStringLiteral("Custom (*modified)"));
    PresetEntry changed(PresetEntry::CustomFactory, kFolder, "A4");
    changed.displayName = "A4";
    EXPECT_EQ(changed.ComboText(), QStringLiteral("A4*"));
    EXPECT_EQ(changed.MenuTitle(), QStringLiteral("A4 (*modified)"));
}

// A name from stored parameters never reaches outside its folder.
TEST(PresetEntry, NamesStayInsideTheirFolder)
{
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    PresetEntry entry;
    entry.SetFromDescriptor(kFolder, QStringLiteral("User: ../../../../etc/passwd"));
    EXPECT_TRUE(entry.FilePath().isEmpty() || entry.FilePath().startsWith(general->userSettingsFolder() + "/" + kFolder));
    EXPECT_EQ(entry.DisplayName(), PresetEntry::customWord());
}

TEST(DisclosureLayout, RemembersItsStateAndFoldsControls)
{
    int const key = 4242;
    QSettings().remove(QStringLiteral("FilterDialog/") + DisclosureLayout::settingsKey(key));
    QWidget host;
    auto* layout = new DisclosureLayout(key);
    host.setLayout(layout);
    EXPECT_FALSE(layout->isOpen());
    EXPECT_EQ(QSettings().value("FilterDialog/Disclosure Control (4242)"), QVariant(false));
    QWidget foldable, always;
    layout->SetHeader(new QHBoxLayout);
    layout->AddWidget(&foldable, false);
    layout->AddWidget(&always, true);
    host.show();
    EXPECT_FALSE(foldable.isVisible());
    EXPECT_TRUE(always.isVisible());
    QSignalSpy clicked(layout, &DisclosureLayout::disclosureClicked);
    QTest::mouseClick(layout->disclosureButton, Qt::LeftButton);
    EXPECT_TRUE(foldable.isVisible());
    EXPECT_TRUE(always.isVisible());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_TRUE(clicked[0][0].toBool());
    EXPECT_EQ(QSettings().value("FilterDialog/Disclosure Control (4242)"), QVariant(true));
    QTest::mouseClick(layout->disclosureButton, Qt::LeftButton);
    EXPECT_FALSE(foldable.isVisible());
    DisclosureLayout again(key);
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(DisclosureLayout::settingsKey(kDisclosure), QStringLiteral("Disclosure Control (1684239215)"));
}

// The menus: the custom entry while custom, factory presets with their
// category submenus, the "User Settings" section, user presets at the top.
TEST_F(PresetBoxTest, MenusListFactoryAndUserPresets)
{
    QStringList texts;
    for (QAction* a : box->presetMenu()->actions())
        texts << (a->menu() ? "[" + a->text() + "]" : a->isSeparator() ? "--" + a->text() : a->text());
    EXPECT_EQ(texts, QStringList({"Custom (*modified)", "--", "[ISO]", "Letter", "--User Settings", "Mine"}));
    QStringList iso;
    for (QAction* a : action("A3")->associatedWidgets().first()->actions())
        iso << a->text();
    EXPECT_EQ(iso, QStringList({"A3", "A4"}));
    EXPECT_EQ(box->comboBox()->itemText(0), PresetEntry::customWord());
    box->disclosureLayout()->SetOpen(true);
    box->resize(360, 120);
    box->grab().save(UiGrab::keptPath(QStringLiteral("amplon-preset-box")));
}

// The box's ten transitions, each from its starting choice.
TEST_F(PresetBoxTest, StateTransitions)
{
    struct Case
    {
        char const* name;
        char const* from;
        std::function<void(PresetBoxTest&)> event;
        int kind;
        char const* combo;
    } const cases[] = {
        {"pick factory", "Custom: Custom", [](PresetBoxTest& t) { t.action("Letter")->trigger(); },
         PresetEntry::Factory, "Letter"},
        {"descriptor pushed", "Factory: Letter",
         [](PresetBoxTest& t) { t.box->SetValueWithKey(kGroup, QStringLiteral("User: Mine")); }, PresetEntry::User,
         "Mine"},
        {"factory, control changed", "Factory: Letter", [](PresetBoxTest& t) { t.control->userChange(77); },
         PresetEntry::Custom, "Letter*"},
        {"user, control changed", "User: Mine", [](PresetBoxTest& t) { t.control->userChange(77); },
         PresetEntry::User, "Mine"},
        {"setting loaded, no match", "Factory: A4",
         [](PresetBoxTest& t) {
             t.general->currentParameters.insert(keys::Width, 1.0);
             t.box->VerifyPreset();
         },
         PresetEntry::Custom, "Custom"},
        {"made custom", "User: Mine", [](PresetBoxTest& t) { t.box->MakeModeCustom(); }, PresetEntry::Custom,
         "Custom"},
        {"made not custom", "Factory: Letter",
         [](PresetBoxTest& t) {
             t.box->MakeModeCustom();
             t.box->MakeModeNotCustom();
         },
         PresetEntry::Factory, "Letter"},
        {"saved as", "Factory: Letter",
         [](PresetBoxTest& t) {
             t.typeName("Poster  big");
             t.box->SavePresetSelected();
         },
         PresetEntry::User, "Poster  big"},
        {"renamed", "User: Mine",
         [](PresetBoxTest& t) {
             t.typeName("Yours");
             t.box->RenamePresetSelected();
         },
         PresetEntry::User, "Yours"},
        {"deleted", "User: Mine",
         [](PresetBoxTest& t) {
             t.box->askDelete = [](QString const&) { return true; };
             t.box->DeletePresetSelected();
         },
         PresetEntry::Custom, "Custom"},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        box->SetValueWithKey(kGroup, QString::fromLatin1(c.from));
        general->currentParameters.insert(keys::Width, box->entry().presetName == "A4" ? 2480.0 : 0.0);
        emitted.clear();
        c.event(*this);
        EXPECT_EQ(box->entry().kind, c.kind);
        EXPECT_EQ(box->comboBox()->itemText(0), QString::fromLatin1(c.combo));
    }
}

// A loaded setting that no longer matches the chosen preset makes the box
// custom and says so under its key, so that the parameters (and the undo
// step taken of them) name the custom choice the box shows; a match says
// nothing.
TEST_F(PresetBoxTest, ASettingThatNoLongerMatchesThePresetNamesTheCustomChoice)
{
    box->SetValueWithKey(kGroup, QStringLiteral("Factory: A4"));
    general->currentParameters.insert(keys::Width, 2480.0);
    emitted.clear();
    box->VerifyPreset();
    EXPECT_TRUE(emitted.isEmpty());
    general->currentParameters.insert(keys::Width, 1.0);
    box->VerifyPreset();
    EXPECT_EQ(box->entry().kind, PresetEntry::Custom);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted[0], qMakePair(kGroup, QVariant(box->entry().Descriptor())));
}

TEST_F(PresetBoxTest, PickingLoadsTheGroupsValuesAndReportsTheChoice)
{
    QSignalSpy undo(box.get(), &PresetGroupbox::AddUndoStep);
    QSignalSpy loaded(box.get(), &PresetGroupbox::PresetFinishedLoading);
    action("A4")->trigger();
    // Only the group's key of the file's two values goes out.
    ASSERT_EQ(emitted.size(), 2);
    EXPECT_EQ(emitted[0].first, keys::Width);
    EXPECT_DOUBLE_EQ(emitted[0].second.toDouble(), 2480);
    EXPECT_EQ(emitted[1], qMakePair(kGroup, QVariant(QStringLiteral("Factory: A4"))));
    EXPECT_DOUBLE_EQ(control->shown.toDouble(), 2480);
    EXPECT_EQ(undo.size(), 1);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_FALSE(loaded[0][1].toBool());
    EXPECT_TRUE(action("A4")->isChecked());
    // Moving the control marks it modified and reports a custom choice.
    control->userChange(3000);
    EXPECT_EQ(emitted.last(), qMakePair(kGroup, QVariant(QStringLiteral("Custom: A4"))));
    EXPECT_EQ(box->presetMenu()->actions().first()->text(), QStringLiteral("A4 (*modified)"));
    EXPECT_FALSE(action("A4")->isChecked());
    EXPECT_FALSE(box->manageMenu()->actions()[1]->isEnabled());
}

namespace {

// Opens the preset menu as the box's combo box does and clicks the entry
// of that text at the menu's top level.
void ClickMenuEntry(QMenu* menu, QString const& text)
{
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* a : menu->actions())
        if (a->text() == text)
        {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            QCoreApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no entry " << text.toStdString();
}

} // namespace

// The ticked entry chosen again applies its preset again: the preset left
// for other values (A4 with its width moved, "A4 (*modified)" at the top)
// is A4 once more, its value shown and reported, ticked in its submenu; a
// custom choice made from no preset stays as it is, ticked.
TEST_F(PresetBoxTest, ChoosingTheTickedEntryAgainAppliesItsPresetAgain)
{
    action("A4")->trigger();
    control->userChange(3000);
    ASSERT_EQ(box->comboBox()->itemText(0), QStringLiteral("A4*"));
    emitted.clear();
    ClickMenuEntry(box->presetMenu(), "A4 (*modified)");
    EXPECT_EQ(box->entry().kind, PresetEntry::Factory);
    EXPECT_EQ(box->comboBox()->itemText(0), QStringLiteral("A4"));
    EXPECT_DOUBLE_EQ(control->shown.toDouble(), 2480);
    ASSERT_FALSE(emitted.isEmpty());
    EXPECT_EQ(emitted.last(), qMakePair(kGroup, QVariant(QStringLiteral("Factory: A4"))));
    ASSERT_TRUE(action("A4"));
    EXPECT_TRUE(action("A4")->isChecked());
    EXPECT_FALSE(action("A4 (*modified)"));

    box->MakeModeCustom();
    box->SetValueWithKey(kGroup, QStringLiteral("Custom: Custom"));
    emitted.clear();
    ClickMenuEntry(box->presetMenu(), "Custom (*modified)");
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_EQ(box->comboBox()->itemText(0), PresetEntry::customWord());
    ASSERT_TRUE(action("Custom (*modified)"));
    EXPECT_TRUE(action("Custom (*modified)")->isChecked());
}

// Save As names the new file in the descriptor it reports, so that the
// choice pushed back later finds the file it saved.
TEST_F(PresetBoxTest, SaveAsReportsTheNewFilesDescriptor)
{
    action("Letter")->trigger();
    general->currentParameters.insert(keys::Width, 4000.0);
    typeName("Big: print?");
    emitted.clear();
    box->SavePresetSelected();
    QString const file = SettingFiles::settingFileName(QString(), "Big: print?");
    ASSERT_TRUE(QFile::exists(user + "/" + kFolder + "/" + file));
    ASSERT_FALSE(emitted.isEmpty());
    QString const descriptor = emitted.last().second.toString();
    EXPECT_EQ(descriptor, "User: " + file.chopped(4));
    PresetEntry back;
    back.SetFromDescriptor(kFolder, descriptor);
    EXPECT_EQ(back.DisplayName(), QStringLiteral("Big: print?"));
    FilterParameters stored;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(back.FilePath(), stored));
    EXPECT_DOUBLE_EQ(stored.value(keys::Width).toDouble(), 4000);
    EXPECT_TRUE(action("Big: print?")->isChecked());
}

// A write that fails loses nothing: the old file stays, the choice stays,
// the user is told, nothing is reported.
TEST_F(PresetBoxTest, FailingWritesKeepFilesAndChoice)
{
    // A folder where the new file would go: no file can be written there.
    QDir().mkpath(user + "/" + kFolder + "/Blocked.r1o");
    for (bool rename : {false, true})
    {
        SCOPED_TRACE(rename ? "rename" : "save as");
        box->SetValueWithKey(kGroup, QStringLiteral("User: Mine"));
        emitted.clear();
        messages.clear();
        typeName("Blocked");
        if (rename)
            box->RenamePresetSelected();
        else
            box->SavePresetSelected();
        EXPECT_TRUE(messages.contains(QStringLiteral("The file could not be written."))) << messages.join("|").toStdString();
        EXPECT_TRUE(QFile::exists(user + "/" + kFolder + "/Mine.r1o"));
        EXPECT_EQ(box->entry().displayName, QStringLiteral("Mine"));
        EXPECT_EQ(box->entry().kind, PresetEntry::User);
        EXPECT_TRUE(emitted.isEmpty());
    }
}

TEST_F(PresetBoxTest, RenameWritesTheNewFileBeforeTheOldGoes)
{
    box->SetValueWithKey(kGroup, QStringLiteral("User: Mine"));
    typeName("Yours");
    box->RenamePresetSelected();
    EXPECT_FALSE(QFile::exists(user + "/" + kFolder + "/Mine.r1o"));
    FilterParameters stored;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(user + "/" + kFolder + "/Yours.r1o", stored));
    // The values and the category stay; the name is new.
    EXPECT_DOUBLE_EQ(stored.value(keys::Width).toDouble(), 1234);
    EXPECT_EQ(stored.value(keys::SettingCategories).toMap().value(QLocale::system().name()).toString(), "Ignored");
    EXPECT_EQ(box->CurrentPresetDescriptor(), QStringLiteral("User: Yours"));
    // A No to replacing an existing preset changes nothing.
    WritePreset(user, "Other.r1o", "Other", "", 1);
    answer = false;
    typeName("Other");
    box->RenamePresetSelected();
    EXPECT_TRUE(QFile::exists(user + "/" + kFolder + "/Yours.r1o"));
    EXPECT_EQ(box->CurrentPresetDescriptor(), QStringLiteral("User: Yours"));
}

// The menus are rebuilt at every control change, the folders listed again
// on the pool; the headers come from the cache unless a file changed.
TEST_F(PresetBoxTest, RebuildingReadsOnlyChangedFiles)
{
    action("Mine")->trigger();
    ASSERT_TRUE(waitFor([this] { return !box->listingPending(); }));
    int const reads = box->headerCache().reads();
    for (int i = 0; i < 5; ++i)
        control->userChange(100 + i);
    ASSERT_TRUE(waitFor([this] { return !box->listingPending(); }));
    EXPECT_EQ(box->headerCache().reads(), reads);
    QTest::qWait(20);
    WritePreset(user, "Mine.r1o", "Mine again", "", 5);
    QFile file(user + "/" + kFolder + "/Mine.r1o");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    control->userChange(1);
    ASSERT_TRUE(waitFor([this] { return !box->listingPending(); }));
    EXPECT_EQ(box->headerCache().reads(), reads + 1);
    EXPECT_TRUE(action("Mine again"));
}

// A rebuild lists the folders on the pool: with the pool held it returns,
// reading no file, and the menus keep the last listing; once the pool runs
// they show the folders as they stand after the last change asked about.
TEST_F(PresetBoxTest, RebuildsListTheFoldersOnThePoolWhileTheGuiThreadTurns)
{
    int const reads = box->headerCache().reads();
    {
        HeldThreadPool held;
        WritePreset(user, "Extra.r1o", "Extra", "", 5);
        control->userChange(7);
        ASSERT_TRUE(QFile::remove(user + "/" + kFolder + "/Mine.r1o"));
        box->RebuildPresetMenus();
        EXPECT_TRUE(box->listingPending());
        EXPECT_TRUE(action("Mine"));
        EXPECT_FALSE(action("Extra"));
        EXPECT_EQ(box->headerCache().reads(), reads);
        EXPECT_TRUE(box->comboBox()->isEnabled());
    }
    ASSERT_TRUE(waitFor([this] { return !box->listingPending(); }));
    EXPECT_TRUE(action("Extra"));
    EXPECT_FALSE(action("Mine"));
    EXPECT_EQ(box->headerCache().reads(), reads + 1);
}

// Until the first listing the box is disabled; a choice pushed and a check
// of it asked for meanwhile wait for the listing, in their order: the
// choice is taken, then found not to match the values, so the box turns
// custom (checked against the choice it had, nothing would change).
TEST_F(PresetBoxTest, AChoiceAndItsCheckGivenBeforeTheFirstListingWaitForIt)
{
    general->currentParameters.insert(keys::Width, 1.0);
    std::unique_ptr<PresetGroupbox> early;
    QList<QVariant> said;
    {
        HeldThreadPool held;
        early = std::make_unique<PresetGroupbox>(kGroup, kDisclosure, &window, QString(), QString(), kFolder, true,
                                                 true);
        early->AddParameterControl(new WidthControl, false);
        QObject::connect(early.get(), &PresetGroupbox::ValueChanged, [&said](int key, QVariant value) {
            if (key == kGroup)
                said << value;
        });
        early->show();
        EXPECT_FALSE(early->comboBox()->isEnabled());
        EXPECT_FALSE(early->isListed());
        early->SetValueWithKey(kGroup, QStringLiteral("Factory: A4"));
        early->VerifyPreset();
        EXPECT_TRUE(said.isEmpty());
    }
    ASSERT_TRUE(waitFor([&early] { return early->isListed() && !early->listingPending(); }));
    EXPECT_TRUE(early->comboBox()->isEnabled());
    EXPECT_EQ(early->entry().kind, PresetEntry::Custom);
    EXPECT_EQ(early->comboBox()->itemText(0), PresetEntry::customWord());
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0].toString(), early->CurrentPresetDescriptor());
}

namespace {

QStringList warningsSeen;

void KeepWarning(QtMsgType type, QMessageLogContext const&, QString const& text)
{
    if (type == QtWarningMsg)
        warningsSeen.append(text);
}

} // namespace

// A preset the reader refuses (not XML, cut short, another filter's) is
// left out of the menus with a line naming it, said once per version of
// the file; the readable ones are listed as before.
// A preset whose header reads but whose values do not is listed; picking
// it makes the group custom and sends nothing.
TEST_F(PresetBoxTest, APresetWhoseValuesCannotBeReadIsListedAndPickingItMakesTheGroupCustom)
{
    WritePreset(user, "Broken.r1o", "Broken", "", 1000);
    QString const path = user + "/" + kFolder + "/Broken.r1o";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QByteArray const width = "keyid=\"" + QByteArray::number(keys::Width) + "\"";
    ASSERT_TRUE(text.contains(width));
    text.replace(width, "keyid=\"width\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    box->RebuildPresetMenus();
    ASSERT_TRUE(waitFor([this] { return !box->listingPending() && action("Broken"); }));
    emitted.clear();
    action("Broken")->trigger();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(PresetEntry(box->entry()).IsCustom());
    EXPECT_EQ(box->comboBox()->itemText(0), PresetEntry::customWord());
}

TEST_F(PresetBoxTest, UnreadablePresetsAreLeftOutWithALogLine)
{
    QString const folder = user + "/" + kFolder + "/";
    QFile letter(factory + "/" + kFolder + "/Letter.r1o");
    ASSERT_TRUE(letter.open(QIODevice::ReadOnly));
    QByteArray const whole = letter.readAll();
    FilterParameters other;
    other.insert(keys::SettingNames, QVariantMap{{QLocale::system().name(), QStringLiteral("Elsewhere")}});
    ASSERT_TRUE(SettingsFile::writeSettingsFile(folder + "Elsewhere.r1o", other, QStringLiteral("Crop-Presets")));
    for (auto const& bad : {qMakePair(QStringLiteral("Noise.r1o"), QByteArray("\x01\x02 not a setting at all")),
                            qMakePair(QStringLiteral("Torn.r1o"), whole.left(whole.size() / 2))})
    {
        QFile file(folder + bad.first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bad.second);
    }
    warningsSeen.clear();
    QtMessageHandler const previous = qInstallMessageHandler(&KeepWarning);
    box->RebuildPresetMenus();
    control->userChange(10); // rebuilds the menus again
    ASSERT_TRUE(waitFor([this] { return !box->listingPending(); }));
    qInstallMessageHandler(previous);

    QStringList texts;
    for (QAction* a : box->presetMenu()->actions())
        texts << (a->menu() ? "[" + a->text() + "]" : a->text());
    EXPECT_EQ(texts.mid(texts.indexOf("[ISO]")), QStringList({"[ISO]", "Letter", "User Settings", "Mine"}));
    for (QString const name : {"Elsewhere.r1o", "Noise.r1o", "Torn.r1o"})
    {
        QString const path = QDir::toNativeSeparators(folder + name);
        EXPECT_EQ(warningsSeen.filter(path).size(), 1) << name.toStdString() << ": " << warningsSeen.join('\n').toStdString();
    }
    EXPECT_EQ(warningsSeen.size(), 3) << warningsSeen.join('\n').toStdString();
}
