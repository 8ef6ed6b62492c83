#include "InstallFilesController.h"
#include "InstallStateController.h"
#include "RegisterPage.h"
#include "RunningProgramsPage.h"
#include "PlugInFolderFilter.h"
#include "SetupWizard.h"
#include "StandInPkexec.h"
#include "StepIndicator.h"
#include "TargetPage.h"
#include "UiGrab.h"
#include "UnknownHostModel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTextBrowser>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QFileSystemModel>
#include <QStandardItemModel>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPayload = QStringLiteral(LV_INSTALLER_PAYLOAD);

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(InstallStateController, MovesByTheStepsTableWhenThePageAgrees)
{
    InstallStateController states;
    QList<int> announced;
    QObject::connect(&states, &InstallStateController::stateDidChange, [&](int old) { announced << old; });
    EXPECT_EQ(states.currentState(), -1);
    states.gotoStartingState();
    EXPECT_EQ(states.currentState(), 0);
    const auto yes = [](int) { return true; };
    const auto no = [](int) { return false; };
    EXPECT_FALSE(states.advance(no));
    EXPECT_EQ(states.currentState(), 0);
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(states.advance(yes));
        EXPECT_EQ(states.currentState(), step);
    }
    // Back from the final page leads to the install target.
    ASSERT_TRUE(states.retreat(yes));
    EXPECT_EQ(states.currentState(), 1);
    ASSERT_TRUE(states.retreat(yes));
    EXPECT_EQ(states.currentState(), 0);
    ASSERT_TRUE(states.retreat(yes));
    EXPECT_EQ(states.currentState(), -1);
    // A refused move announces nothing.
    EXPECT_EQ(announced, QList<int>({-1, 0, 1, 2, 3, 4, 1, 0}));
}

class SetupWizardTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(target.isValid()); }

    std::unique_ptr<SetupWizard> makeWizard(const QString& payload, const HostFolders* folders = nullptr,
                                            bool waitForHosts = true)
    {
        auto wizard = folders ? std::make_unique<SetupWizard>(target.path() + "/local", payload, *folders)
                              : std::make_unique<SetupWizard>(target.path() + "/local", payload);
        wizard->setAsk([this](const QString& question, const QString&, const QString&, const QString&) {
            questions << question;
            return !answers.isEmpty() && answers.takeFirst();
        });
        wizard->setRunningCheck([this](const QStringList&) { return running; });
        // The tests may run as root (CI): the run is told it is not.
        wizard->setControllerPreparation([](InstallFilesController& c) { c.setRunningAsRoot(false); });
        wizard->show();
        if (waitForHosts) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->hostsReady(); }, 10000));
        }
        return wizard;
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // On the box itself: a tick box stretched over the page takes clicks only on its box and text.
    static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    QTemporaryDir target;
    QList<bool> answers;
    QStringList questions;
    QStringList running;
};

TEST_F(SetupWizardTest, AWalkThroughAgreesInstallsAndFinishes)
{
    auto wizard = makeWizard(kPayload);
    EXPECT_EQ(wizard->step(), 0);
    EXPECT_EQ(wizard->forwardButton()->text(), "Continue");
    EXPECT_EQ(wizard->backwardButton()->text(), "Quit");
    EXPECT_TRUE(wizard->indicator(0)->isCurrentStep());

    answers = {false, true};
    click(wizard->forwardButton());
    EXPECT_EQ(wizard->step(), 0) << "disagreeing keeps the licence page";
    click(wizard->forwardButton());
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(wizard->backwardButton()->text(), "Go Back");
    EXPECT_FALSE(wizard->indicator(0)->isCurrentStep());
    EXPECT_TRUE(wizard->indicator(1)->isCurrentStep());
    // Back and forward again: agreed once, not asked again.
    click(wizard->backwardButton());
    EXPECT_EQ(wizard->step(), 0);
    click(wizard->forwardButton());
    EXPECT_EQ(questions.size(), 2);

    // Nothing runs: the check passes by itself, the copy starts and ends;
    // the window does not close under it.
    click(wizard->forwardButton());
    if (wizard->step() == 3) {
        wizard->close();
        EXPECT_TRUE(wizard->isVisible());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    auto* finalPage = static_cast<RegisterPage*>(wizard->stepPage(4));
    EXPECT_FALSE(finalPage->indicatesFailure()) << finalPage->text().toStdString();
    if (!QFileInfo::exists(kPayload + "/bin/amplon3"))
        EXPECT_TRUE(finalPage->text().contains("Amplon 3 is not part of this installer's payload: left out"));
    else
        EXPECT_TRUE(QFileInfo(target.path() + "/local/bin/amplon3").isExecutable());
    EXPECT_TRUE(QFileInfo(target.path() + "/local/bin/lumivane").isExecutable());
    EXPECT_EQ(wizard->forwardButton()->text(), "Finish");
    EXPECT_FALSE(wizard->backwardButton()->isEnabled());
    if (!qEnvironmentVariableIsEmpty("LV_WIZARD_SCREENSHOT")) {
        QTest::qWait(50);
        wizard->grab().save(qEnvironmentVariable("LV_WIZARD_SCREENSHOT"));
    }

    click(wizard->forwardButton());
    EXPECT_EQ(wizard->step(), 5);
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(SetupWizardTest, WaitsForRunningProgramsAndReportsAFailedInstall)
{
    auto wizard = makeWizard(target.path() + "/no-payload");
    answers = {true};
    click(wizard->forwardButton());
    running = QStringList{target.path() + "/local/bin/lumivane"};
    click(wizard->forwardButton());
    ASSERT_EQ(wizard->step(), 2);
    EXPECT_FALSE(wizard->forwardButton()->isEnabled());
    auto* page = static_cast<RunningProgramsPage*>(wizard->stepPage(2));
    EXPECT_TRUE(page->text().contains("quit lumivane")) << page->text().toStdString();
    running.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->forwardButton()->isEnabled(); }, 5000));
    EXPECT_EQ(page->title(), "Thank you");
    click(wizard->forwardButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    auto* finalPage = static_cast<RegisterPage*>(wizard->stepPage(4));
    EXPECT_TRUE(finalPage->indicatesFailure());
    EXPECT_TRUE(finalPage->text().contains("payload")) << finalPage->text().toStdString();
}

// A file that cannot be put in place (a folder of the user's is where it
// goes) is told in a box with one button, naming it; the copy goes on once
// the user clicks, and the final page reports the failure.
TEST_F(SetupWizardTest, AFileThatCannotBeInstalledIsToldAndTheCopyGoesOn)
{
    const QString blocked = target.path() + "/local/bin/lumivane-uninstaller";
    QDir().mkpath(blocked + "/the user's");
    auto wizard = makeWizard(kPayload);
    answers = {true};
    click(wizard->forwardButton());
    QStringList told;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        told << box->text();
        if (told.size() == 1)
            box->grab().save(UiGrab::keptPath(QStringLiteral("installer-item-alert")));
        ASSERT_EQ(box->buttons().size(), 1);
        click(box->buttons().first());
    });
    closer.start(20);
    click(wizard->forwardButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    closer.stop();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(blocked)) << told.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(target.path() + "/local/lib/lumivane/modules/lumivane-program.so"))
        << "the files after it are installed";
    EXPECT_TRUE(static_cast<RegisterPage*>(wizard->stepPage(4))->indicatesFailure());
}

// A custom plug-ins folder this user may not write: once the user's own
// items are in, the copy asks for the administrator's password (the
// stand-in pkexec dismisses it); the folder's items stay out, the rest
// stays installed, and the final page says the password was not given.
TEST_F(SetupWizardTest, ACustomFolderTheUserMayNotWriteAsksForThePasswordAndWithoutItOnlyItsItemsStayOut)
{
    const StandInPkexec pkexec(target.path() + "/stand-ins");
    pkexec.setMode("cancel");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(pkexec.folder()) + ":" + savedPath);
    const QString system = target.path() + "/system";
    auto wizard = makeWizard(kPayload);
    wizard->setControllerPreparation([&](InstallFilesController& c) {
        c.setRunningAsRoot(false);
        c.setWriteCheck([&](const QString& folder) { return !folder.startsWith(system); });
    });
    answers = {true};
    click(wizard->forwardButton());
    TargetPage* page = wizard->targetPage();
    click(page->findChild<QPushButton*>("customInstall"));
    page->setCustomFolder(system + "/plugins");
    click(wizard->forwardButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    qputenv("PATH", savedPath);
    auto* last = static_cast<RegisterPage*>(wizard->stepPage(4));
    EXPECT_TRUE(last->indicatesFailure());
    EXPECT_TRUE(last->text().contains("the administrator's password was not given (5530)")) << last->text().toStdString();
    EXPECT_TRUE(last->text().contains("what was installed with this user's rights stays")) << last->text().toStdString();
    EXPECT_TRUE(QFileInfo(target.path() + "/local/bin/lumivane").isExecutable());
    EXPECT_TRUE(QFileInfo::exists(target.path() + "/local/share/Lumivane Software/Lumivane X7 Installer.log"));
    EXPECT_FALSE(QFileInfo::exists(system + "/plugins"));
    EXPECT_TRUE(pkexec.calls().startsWith((kPayload + "/lib/lumivane/InstallerHelper install-items /").toUtf8()))
        << pkexec.calls().toStdString();
    EXPECT_EQ(pkexec.calls().count('\n'), 1);
}

// pkexec that cannot be run (none on the PATH) is no dismissed password:
// the window says the rights cannot be asked for, in a box with one button,
// and the final page reports the failure naming the folder's item.
TEST_F(SetupWizardTest, RightsThatCannotBeAskedForAreToldInABox)
{
    const QString noPkexec = target.path() + "/no-pkexec";
    QDir().mkpath(noPkexec);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(noPkexec));
    const QString system = target.path() + "/system";
    auto wizard = makeWizard(kPayload);
    wizard->setControllerPreparation([&](InstallFilesController& c) {
        c.setRunningAsRoot(false);
        c.setWriteCheck([&](const QString& folder) { return !folder.startsWith(system); });
    });
    answers = {true};
    click(wizard->forwardButton());
    TargetPage* page = wizard->targetPage();
    click(page->findChild<QPushButton*>("customInstall"));
    page->setCustomFolder(system + "/plugins");
    QStringList told;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        told << box->windowTitle() + ": " + box->text();
        ASSERT_EQ(box->buttons().size(), 1);
        click(box->buttons().first());
    });
    closer.start(20);
    click(wizard->forwardButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    closer.stop();
    qputenv("PATH", savedPath);
    ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
    EXPECT_TRUE(told.first().contains("Administrator rights cannot be asked for")) << told.first().toStdString();
    auto* last = static_cast<RegisterPage*>(wizard->stepPage(4));
    EXPECT_TRUE(last->indicatesFailure());
    EXPECT_TRUE(last->text().contains(system + "/plugins/")) << last->text().toStdString();
    EXPECT_TRUE(QFileInfo(target.path() + "/local/bin/lumivane").isExecutable());
}

TEST_F(SetupWizardTest, TheCustomScreenNeedsAFolderOrScriptsAndBackReturnsToTheList)
{
    auto wizard = makeWizard(kPayload);
    answers = {true};
    click(wizard->forwardButton());
    TargetPage* page = wizard->targetPage();
    click(page->findChild<QPushButton*>("customInstall"));
    ASSERT_TRUE(page->onCustomScreen());
    // First run: no folder yet, the plug-in tick box on.
    EXPECT_FALSE(wizard->forwardButton()->isEnabled());
    tick(page->pluginBox());
    EXPECT_FALSE(wizard->forwardButton()->isEnabled()) << "both tick boxes off";
    tick(page->scriptsBox());
    EXPECT_TRUE(wizard->forwardButton()->isEnabled());
    tick(page->pluginBox());
    page->setCustomFolder(target.path() + "/plugins");
    EXPECT_TRUE(wizard->forwardButton()->isEnabled());
    EXPECT_EQ(page->customPath(), target.path() + "/plugins");
    // Left with the custom entry: the folder is kept for the next run, whose
    // custom screen starts with it and lets the user go on at once.
    running = QStringList{target.path() + "/local/bin/lumivane"};
    click(wizard->forwardButton());
    ASSERT_EQ(wizard->step(), 2);
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Lumivane Software", "Lumivane X7 Installer")
                  .value("customPath")
                  .toString(),
              target.path() + "/plugins");
    {
        auto next = makeWizard(kPayload);
        answers = {true};
        click(next->forwardButton());
        click(next->targetPage()->findChild<QPushButton*>("customInstall"));
        EXPECT_TRUE(next->forwardButton()->isEnabled());
    }
    click(wizard->backwardButton());
    ASSERT_EQ(wizard->step(), 1);
    click(page->findChild<QPushButton*>("customInstall"));
    // Back on the custom screen returns to the list and drops the entry.
    click(wizard->backwardButton());
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_FALSE(page->onCustomScreen());
    EXPECT_TRUE(page->customPath().isEmpty());
    click(wizard->backwardButton());
    EXPECT_EQ(wizard->step(), 0);
    click(wizard->backwardButton());
    EXPECT_EQ(wizard->step(), -1);
    EXPECT_FALSE(wizard->isVisible());
}

// Two host editors found: both ticked at first; the custom screen unticks
// them, back ticks them all again; the newest heads the editor table.
TEST_F(SetupWizardTest, TheFoundHostsAreTickedAndTheNewestIsTheTablesHost)
{
    HostFolders folders;
    folders.preferences = target.path() + "/Preferences";
    folders.applications = target.path() + "/Applications";
    folders.sharedPlugIns = target.path() + "/Shared/CC";
    for (const char* host : {"Adobe Vudivoder 2021", "Adobe Vudivoder 2023"}) {
        QDir().mkpath(folders.preferences + "/" + host + " Settings");
        QDir().mkpath(folders.applications + "/" + host + "/" + host + ".app");
    }
    auto wizard = makeWizard(kPayload, &folders);
    answers = {true};
    click(wizard->forwardButton());
    TargetPage* page = wizard->targetPage();
    QListWidget* list = page->hostList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith("Adobe Vudivoder 2023")) << "the newest first";
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    // Space on the current row toggles its tick box, and the host's selection.
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(wizard->hosts().selectedHosts().size(), 1);

    click(page->findChild<QPushButton*>("customInstall"));
    ASSERT_EQ(list->count(), 3);
    // Its key, 6000, sorts before the year-numbered hosts' (2^32 - year).
    EXPECT_EQ(list->item(0)->text(), "Plug-in folder of your own");
    EXPECT_EQ(wizard->hosts().selectedHosts().size(), 1) << "only the custom entry";
    EXPECT_EQ(wizard->hosts().selectedHosts().first(), page->customHost());
    click(wizard->backwardButton());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(wizard->hosts().selectedHosts().size(), 2) << "every host found, whatever it was before";
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);

    click(wizard->forwardButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    auto* finalPage = static_cast<RegisterPage*>(wizard->stepPage(4));
    EXPECT_TRUE(finalPage->text().contains("Adobe Vudivoder 2021: the filter plug-ins go into " + folders.sharedPlugIns))
        << finalPage->text().toStdString();
    QFile table(target.path() + "/local/share/Lumivane Software/Lumivane X7/ExternalEditors.csv");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QString app = folders.applications + "/Adobe Vudivoder 2023";
    EXPECT_EQ(table.readLine(),
              (app + "/Adobe Vudivoder 2023.app,Adobe Vudivoder 2023,9,2,1003,100,ORIGINAL, \n").toUtf8());
}

// Return presses the page's forward button, from whatever has the focus,
// and never while that button is disabled.
TEST_F(SetupWizardTest, ReturnMovesForwardAsTheForwardButtonDoes)
{
    auto wizard = makeWizard(kPayload);
    QApplication::setActiveWindow(wizard.get());
    auto* licence = wizard->findChild<QTextBrowser*>("licenseText");
    ASSERT_NE(licence, nullptr);
    const QString text = licence->toPlainText();
    licence->setFocus();
    answers = {false, true};
    QTest::keyClick(licence, Qt::Key_Return);
    EXPECT_EQ(questions.size(), 1) << "Return asks for agreement as forward does";
    EXPECT_EQ(wizard->step(), 0);
    QTest::keyClick(licence, Qt::Key_Enter);
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_EQ(licence->toPlainText(), text) << "no line break goes into the text";

    QListWidget* list = wizard->targetPage()->hostList();
    list->setFocus();
    running = QStringList{target.path() + "/local/bin/lumivane"};
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(wizard->step(), 2);
    ASSERT_FALSE(wizard->forwardButton()->isEnabled());
    QTest::keyClick(wizard->focusWidget() ? wizard->focusWidget() : wizard.get(), Qt::Key_Return);
    EXPECT_EQ(wizard->step(), 2) << "forward is disabled while a program runs";
    running.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->forwardButton()->isEnabled(); }, 5000));
    QTest::keyClick(wizard->focusWidget() ? wizard->focusWidget() : wizard.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    QTest::keyClick(wizard->focusWidget() ? wizard->focusWidget() : wizard.get(), Qt::Key_Return);
    EXPECT_EQ(wizard->step(), 5) << "Return on the final page finishes";
    EXPECT_FALSE(wizard->isVisible());
}

// A photo-library host found in the home is offered only when the payload
// brings something for it: then its items go into its folder and its
// plug-in package below the prefix, and the final page says where.
TEST_F(SetupWizardTest, APhotoLibraryHostIsOfferedOnlyForWhatThePayloadBringsIt)
{
    HostFolders folders;
    folders.lightRoomPresets = target.path() + "/Support/Adobe/Lightroom/External Editor Presets";
    QDir().mkpath(folders.lightRoomPresets);
    {
        auto wizard = makeWizard(kPayload, &folders);
        EXPECT_TRUE(wizard->hosts().foundHosts().isEmpty()) << "this build's payload brings nothing for it";
        EXPECT_TRUE(wizard->hosts().messages().contains(
            "Adobe Lightroom Classic is not offered: this installer brings nothing for it (no items for its folder, "
            "no plug-in package)"));
    }

    const QString payload = target.path() + "/files/HD";
    QDir().mkpath(target.path() + "/files");
    ASSERT_EQ(QProcess::execute("cp", {"-a", kPayload, payload}), 0);
    const QString preset = "External Editor Presets/Lumivane X7.lrtemplate";
    const QString package = "/share/Lumivane Software/Lumivane X7/Lumivane X7.lrplugin/Info.lua";
    writeFile(target.path() + "/files/LIGHTROOM/" + preset, "preset");
    writeFile(payload + package, "return {}");
    auto wizard = makeWizard(payload, &folders);
    ASSERT_EQ(wizard->hosts().selectedHosts().size(), 1);
    answers = {true};
    click(wizard->forwardButton());
    ASSERT_EQ(wizard->step(), 1);
    click(wizard->forwardButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    auto* finalPage = static_cast<RegisterPage*>(wizard->stepPage(4));
    EXPECT_FALSE(finalPage->indicatesFailure()) << finalPage->text().toStdString();
    const QString lightRoom = target.path() + "/Support/Adobe/Lightroom";
    EXPECT_TRUE(finalPage->text().contains("Adobe Lightroom Classic: the installer's items for it go into " + lightRoom +
                                           ", with its plug-in package"))
        << finalPage->text().toStdString();
    EXPECT_EQ(readFile(lightRoom + "/" + preset), "preset");
    EXPECT_EQ(readFile(target.path() + "/local" + package), "return {}");
    const QByteArray log = readFile(target.path() + "/local/share/Lumivane Software/Lumivane X7 Installer.log");
    EXPECT_TRUE(log.contains((lightRoom + "/" + preset + "\n").toUtf8())) << log.toStdString();
}

// The window's menus in their desktop form: Help > About opens a box over
// the window without waiting in it, and Installer > Quit (Ctrl+Q) closes the
// window as the licence page's Quit does, but never while files are copied.
TEST_F(SetupWizardTest, TheMenusOfferAboutAndQuitWithCtrlQ)
{
    auto wizard = makeWizard(kPayload);
    QApplication::setActiveWindow(wizard.get());
    auto* menus = wizard->findChild<QMenuBar*>("menus");
    ASSERT_NE(menus, nullptr);
    QStringList titles;
    for (QAction* menu : menus->actions())
        titles << menu->text();
    EXPECT_EQ(titles, QStringList({"&Installer", "&Help"}));
    EXPECT_EQ(wizard->aboutMenuAction()->text(), "&About Lumivane X7 Installer");
    EXPECT_EQ(wizard->quitMenuAction()->text(), "&Quit Lumivane X7 Installer");
    EXPECT_EQ(wizard->quitMenuAction()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Q));

    wizard->aboutMenuAction()->trigger();
    auto* about = wizard->findChild<QMessageBox*>("aboutBox");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->text().startsWith("Lumivane X7 Installer")) << about->text().toStdString();
    QTest::mouseClick(about->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wizard->findChild<QMessageBox*>("aboutBox"); }, 5000));
    EXPECT_EQ(wizard->step(), 0);
    EXPECT_TRUE(wizard->isVisible());

    QApplication::setActiveWindow(wizard.get());
    QTest::keyClick(wizard->backwardButton(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(wizard->isVisible()) << "Ctrl+Q quits";
}

// The folder chooser shows folders only, and no package: a folder holding
// an entry named "Contents" (an application bundle) cannot be chosen.
TEST(PlugInFolderFilter, ShowsFoldersThatAreNoPackage)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    QDir().mkpath(d + "/Plug-ins");
    QDir().mkpath(d + "/Host.app/Contents");
    QDir().mkpath(d + "/Odd");
    QFile contents(d + "/Odd/Contents");
    ASSERT_TRUE(contents.open(QIODevice::WriteOnly));
    contents.close();
    QFile file(d + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStandardItemModel model;
    for (const char* name : {"Plug-ins", "Host.app", "Odd", "notes.txt", "missing"}) {
        auto* item = new QStandardItem(name);
        item->setData(d + "/" + name, QFileSystemModel::FilePathRole);
        model.appendRow(item);
    }
    PlugInFolderFilter filter;
    filter.setSourceModel(&model);
    ASSERT_EQ(filter.rowCount(), 1);
    EXPECT_EQ(filter.index(0, 0).data().toString(), "Plug-ins");
}

// Browsing: the chooser is answered as a user would, by typing a path and
// accepting; a plain folder is taken, a bundle typed in after it is not.
TEST_F(SetupWizardTest, TheBrowsedFolderMustBeNoPackage)
{
    QDir().mkpath(target.path() + "/Host.app/Contents");
    QDir().mkpath(target.path() + "/Plug-ins");
    auto wizard = makeWizard(kPayload);
    answers = {true};
    click(wizard->forwardButton());
    TargetPage* page = wizard->targetPage();
    click(page->findChild<QPushButton*>("customInstall"));
    for (const QString& typed : {target.path() + "/Plug-ins", target.path() + "/Host.app"}) {
        QTimer::singleShot(100, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        click(page->findChild<QPushButton*>("browse"));
    }
    EXPECT_EQ(page->customPath(), target.path() + "/Plug-ins");
}

// A paths file that will not open costs discovery three waits between its
// four attempts; the window is up and answering meanwhile, and the host
// page lets the user on once the list is there.
TEST_F(SetupWizardTest, HostDiscoveryKeepsTheWindowLive)
{
    HostFolders folders;
    folders.preferences = target.path() + "/Preferences";
    folders.retryWaitMs = 400;
    QDir().mkpath(folders.preferences);
    QFile::link(target.path() + "/nowhere", folders.preferences + "/Adobe Vudivoder CS6 Paths");
    QElapsedTimer clock;
    clock.start();
    auto wizard = makeWizard(kPayload, &folders, false);
    answers = {true};
    click(wizard->forwardButton());
    ASSERT_EQ(wizard->step(), 1);
    EXPECT_LT(clock.elapsed(), 1000) << "three waits of 400 ms would have passed on the GUI thread";
    EXPECT_FALSE(wizard->hostsReady());
    EXPECT_FALSE(wizard->forwardButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->hostsReady(); }, 10000));
    EXPECT_GE(clock.elapsed(), 1200);
    EXPECT_TRUE(wizard->forwardButton()->isEnabled());
    EXPECT_EQ(wizard->hosts().messages().filter("Could not open paths file").size(), 4);
}

// A chosen host runs when a process runs a program from its application
// folder: the page names it and waits; a host not chosen does not count.
// The host editor here is a copy of sleep in its application folder.
TEST_F(SetupWizardTest, AChosenHostThatRunsIsWaitedFor)
{
    HostFolders folders;
    folders.preferences = target.path() + "/Preferences";
    folders.applications = target.path() + "/Applications";
    folders.sharedPlugIns = target.path() + "/Shared/CC";
    const QString host = "Adobe Vudivoder 2021";
    QDir().mkpath(folders.preferences + "/" + host + " Settings");
    QDir().mkpath(folders.applications + "/" + host + "/" + host + ".app");
    const QString program = folders.applications + "/" + host + "/" + host + ".app/vudivoder";
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QProcess hostProcess;
    hostProcess.start(program, {"30"});
    ASSERT_TRUE(hostProcess.waitForStarted());

    auto wizard = makeWizard(kPayload, &folders);
    answers = {true};
    click(wizard->forwardButton());
    click(wizard->forwardButton());
    ASSERT_EQ(wizard->step(), 2);
    auto* page = static_cast<RunningProgramsPage*>(wizard->stepPage(2));
    EXPECT_TRUE(page->text().contains("quit Adobe Vudivoder 2021")) << page->text().toStdString();
    EXPECT_FALSE(wizard->forwardButton()->isEnabled());
    hostProcess.kill();
    hostProcess.waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->forwardButton()->isEnabled(); }, 5000));
    EXPECT_EQ(page->title(), "Thank you");

    // A plug-in folder of the user's own may be any host's: a running host
    // editor holds it up too.
    hostProcess.start(program, {"30"});
    ASSERT_TRUE(hostProcess.waitForStarted());
    click(wizard->backwardButton());
    ASSERT_EQ(wizard->step(), 1);
    click(wizard->targetPage()->findChild<QPushButton*>("customInstall"));
    wizard->targetPage()->setCustomFolder(target.path() + "/plugins");
    click(wizard->forwardButton());
    ASSERT_EQ(wizard->step(), 2);
    EXPECT_TRUE(page->text().contains("quit Adobe Vudivoder 2021")) << page->text().toStdString();

    // Running but not chosen: the page is passed by itself.
    click(wizard->backwardButton());
    ASSERT_EQ(wizard->step(), 1);
    QListWidget* list = wizard->targetPage()->hostList();
    ASSERT_EQ(list->item(0)->text(), "Plug-in folder of your own");
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(wizard->hosts().selectedHosts().isEmpty());
    click(wizard->forwardButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->step() == 4; }, 60000));
    hostProcess.kill();
    hostProcess.waitForFinished();
}

} // namespace

// A host ticked on the list while the custom install is still the chosen one
// (back on the host page after going on from the custom screen) takes the
// custom offer away; the Installer menu's item gives it back.
TEST_F(SetupWizardTest, TickingAHostAfterTheCustomInstallTakesItsOfferUntilTheMenuAllowsIt)
{
    HostFolders folders;
    folders.preferences = target.path() + "/Preferences";
    folders.applications = target.path() + "/Applications";
    folders.sharedPlugIns = target.path() + "/Shared/CC";
    QDir().mkpath(folders.preferences + "/Adobe Vudivoder 2023 Settings");
    QDir().mkpath(folders.applications + "/Adobe Vudivoder 2023/Adobe Vudivoder 2023.app");
    auto wizard = makeWizard(kPayload, &folders);
    answers = {true};
    click(wizard->forwardButton());
    TargetPage* page = wizard->targetPage();
    auto* custom = page->findChild<QPushButton*>("customInstall");
    EXPECT_TRUE(wizard->isCustomInstallAllowed());
    EXPECT_TRUE(custom->isEnabled());
    click(custom);
    EXPECT_TRUE(wizard->isCustomInstallChosen());
    // Back on the host page as the wizard enters it again: the list, the
    // custom entry ticked at its top.
    page->didEnter(-1);
    QListWidget* list = page->hostList();
    ASSERT_EQ(list->count(), 2);
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(wizard->isCustomInstallChosen());
    EXPECT_FALSE(wizard->isCustomInstallAllowed());
    EXPECT_FALSE(custom->isEnabled());
    page->goToCustomScreen();
    EXPECT_FALSE(page->onCustomScreen()) << "the custom screen opened while not allowed";

    QAction* allow = wizard->customInstallMenuAction();
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->text(), QStringLiteral("Allow Custom Install"));
    allow->trigger();
    EXPECT_TRUE(wizard->isCustomInstallAllowed());
    EXPECT_TRUE(custom->isEnabled());
    click(custom);
    EXPECT_TRUE(page->onCustomScreen());
    wizard->grab().save(UiGrab::keptPath(QStringLiteral("plugins-installer-menu")));
}
