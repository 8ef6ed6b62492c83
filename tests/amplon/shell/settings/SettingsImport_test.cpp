// The previous version's custom settings brought into the user's settings
// folder: real folders of real ".r1o" files, a home of each test's own.

#include "OtherUsersLinks.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

#include "FourCharCode.h"
#include "GeneralFilter.h"
#include "ModalAnswer.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "PreferencesDialog.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "UiWait.h"

using namespace amplon;

namespace {

QString Param(int key, QString const& text)
{
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(uint(key)).arg(text);
}

QString Code(char const (&code)[5])
{
    return QString::number(FourCharCode(code));
}

QByteArray ReadAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class SettingsImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && system.isValid());
        savedHome = qgetenv("HOME");
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
        QSettings().remove(QStringLiteral("FilterDialog/User Settings Imported"));
        general.reset(createGeneralFilter(nullptr));
        ASSERT_TRUE(general);
        oldFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/Brackenfold/Amplon 2/Amplonia");
        ASSERT_EQ(general->filter->previousVersionFolder(QStringLiteral("Amplon")), oldFolder + QLatin1Char('/'));
        ASSERT_TRUE(QDir().mkpath(oldFolder));
        userFolder = general->userSettingsFolder() + QStringLiteral("/Amplon");
    }
    void TearDown() override
    {
        general.reset();
        QSettings().remove(QStringLiteral("FilterDialog/User Settings Imported"));
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDataDirs);
    }

    void WriteOld(QString const& name, QByteArray const& text)
    {
        QFile file(oldFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The previous version wrote the name and category on the setting
    // itself (format version 0) and its values in its own codes and scales.
    void WriteOldFolder()
    {
        WriteOld(QStringLiteral("Big Print.r1o"),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<setting name=\"Big Print\" category=\"Posters\" bfxml_version=\"0\"><parameters>%1</parameters></setting>\n")
                     .arg(Param(keys::ResizeUnit, Code("#Rlt")) + Param(keys::Width, "72") +
                          Param(keys::ResizedResolution, "300") + Param(keys::SharpenAmount, "60") +
                          Param(keys::OutputSharpeningMethod, Code("SSmg")) +
                          Param(keys::OutputSharpeningAmount, Code("SShi")))
                     .toUtf8());
        WriteOld(QStringLiteral("Soft.r1o"),
                 QStringLiteral("<setting name=\"Soft\" category=\"\" bfxml_version=\"0\">%1</setting>")
                     .arg(Param(keys::GrainAmount, "20"))
                     .toUtf8());
        WriteOld(QStringLiteral("Taken.r1o"), QByteArray("<setting name=\"Taken\" bfxml_version=\"0\"></setting>"));
        // A key that is no number ends the read.
        WriteOld(QStringLiteral("broken.r1o"),
                 QByteArray("<setting name=\"Broken\" bfxml_version=\"0\"><param keyid=\"abc\">1</param></setting>"));
        WriteOld(QStringLiteral("notes.txt"), QByteArray("not a setting"));
    }

    QStringList OldFolderContents() const
    {
        QStringList out;
        for (QFileInfo const& info : QDir(oldFolder).entryInfoList(QDir::Files, QDir::Name))
            out << info.fileName() + QLatin1Char('=') + QString::fromUtf8(ReadAll(info.filePath()).toBase64());
        return out;
    }

    QTemporaryDir home;
    QTemporaryDir system;
    QByteArray savedHome;
    QByteArray savedDataDirs;
    std::unique_ptr<GeneralFilter> general;
    QString oldFolder;
    QString userFolder;
};

// The next report box shown is accepted, its plain text kept in shown.
void AcceptReport(QString& shown)
{
    test::WhenModalOpens([&shown](QWidget* box) {
        if (auto* text = box->findChild<QTextBrowser*>(QStringLiteral("importReport")))
            shown = text->toPlainText();
        static_cast<QDialog*>(box)->accept();
    });
}

QString Heading()
{
    return QStringLiteral("<p style=\"font-size : large;\">Results for folder \"Amplon\":</p>");
}

} // namespace

// Each old setting arrives once, copied, converted to this version's values,
// under the file name of its own name and category; a malformed one is named
// and skipped, a setting already there is left as it is, and the old folder
// keeps every file. A second import brings nothing again.
TEST_F(SettingsImportTest, OldSettingsArriveOnceConvertedAndTheOldFolderStaysWhole)
{
    WriteOldFolder();
    // The built-in default setting fills what an old setting does not say.
    QString const factoryFolder = system.path() + QStringLiteral("/Brackenfold/Amplon 3/Amplon");
    ASSERT_TRUE(QDir().mkpath(factoryFolder));
    FilterParameters factoryDefault = emptySettingParameters();
    factoryDefault.insert(keys::AutoRotate, false);
    SettingFiles::setSettingTexts(factoryDefault, QStringLiteral("Factory Default"), QString(), QString());
    ASSERT_TRUE(SettingsFile::writeSettingsFile(factoryFolder + QStringLiteral("/Factory Default.r1o"), factoryDefault,
                                                QStringLiteral("Amplon")));
    ASSERT_TRUE(QDir().mkpath(userFolder));
    QByteArray const taken("<setting>the user's own</setting>");
    {
        QFile file(userFolder + QStringLiteral("/Taken.r1o"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(taken);
    }
    QStringList const oldBefore = OldFolderContents();

    // The first import, from the preferences' button, shows its report.
    PreferencesDialog dialog(nullptr);
    QSignalSpy added(&dialog, &PreferencesDialog::newUserSettingsAdded);
    QString shown;
    AcceptReport(shown);
    QSignalSpy finished(&dialog, &PreferencesDialog::importFinished);
    dialog.doUpdate();
    // The import runs on the pool: nothing has come back to the window yet.
    EXPECT_TRUE(dialog.importRunning());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QSettings().value(QStringLiteral("FilterDialog/User Settings Imported")).toBool());
    ASSERT_TRUE(test::UiWait([&] { return finished.count() == 1; }, 20000));
    EXPECT_FALSE(dialog.importRunning());
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(QSettings().value(QStringLiteral("FilterDialog/User Settings Imported")).toBool());
    EXPECT_TRUE(shown.contains(QStringLiteral("The automated settings upgrader failed on the following settings:")));
    EXPECT_TRUE(shown.contains(QStringLiteral("broken.r1o")));
    EXPECT_TRUE(shown.contains(QStringLiteral("The following settings were automatically upgraded:")));

    EXPECT_EQ(OldFolderContents(), oldBefore);
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Posters__Big Print.r1o"), QStringLiteral("Soft.r1o"), QStringLiteral("Taken.r1o")}));
    EXPECT_EQ(ReadAll(userFolder + QStringLiteral("/Taken.r1o")), taken);

    FilterParameters big;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(userFolder + QStringLiteral("/Posters__Big Print.r1o"), big));
    EXPECT_EQ(big.value(keys::SettingName).toString(), QStringLiteral("Big Print"));
    EXPECT_EQ(big.value(keys::SettingCategory).toString(), QStringLiteral("Posters"));
    // Inches at 72 per inch become this version's resolution unit: 72 at
    // 300 pixels per inch is 300; the amounts' codes become indexes and the
    // sharpening doubles, 120 held at 100.
    EXPECT_EQ(parameterAsInt(big, keys::ResizeUnit), 2);
    EXPECT_DOUBLE_EQ(parameterAsDouble(big, keys::Width), 300.0);
    EXPECT_EQ(parameterAsInt(big, keys::SharpenAmount), 100);
    EXPECT_EQ(parameterAsInt(big, keys::OutputSharpeningMethod), 4);
    EXPECT_EQ(parameterAsInt(big, keys::OutputSharpeningAmount), 2);
    EXPECT_EQ(parameterAsInt(big, keys::TextureAmount), 50);
    EXPECT_EQ(parameterAsInt(big, keys::JpegRepairAmount), 0);
    EXPECT_FALSE(parameterAsBool(big, keys::AutoRotate));

    FilterParameters soft;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(userFolder + QStringLiteral("/Soft.r1o"), soft));
    EXPECT_EQ(soft.value(keys::SettingName).toString(), QStringLiteral("Soft"));
    EXPECT_EQ(parameterAsInt(soft, keys::GrainAmount), 40);
    EXPECT_FALSE(parameterAsBool(soft, keys::AutoRotate));

    // The next start: every target is there, nothing is written again.
    QDateTime const written = QFileInfo(userFolder + QStringLiteral("/Soft.r1o")).lastModified();
    QByteArray const softBytes = ReadAll(userFolder + QStringLiteral("/Soft.r1o"));
    QString report = QStringLiteral("before");
    EXPECT_FALSE(dialog.importPreviousSettings(QStringLiteral("Amplon"), report));
    EXPECT_EQ(report, QStringLiteral("before") + Heading() +
                          QStringLiteral("<p style=\"font-size : large;\">The following settings could not be upgraded:</p><br> "
                                         "broken.r1o<br><br>") +
                          Heading() + QStringLiteral("<p style=\"font-size : large;\">No new settings were found.</p>"));
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(ReadAll(userFolder + QStringLiteral("/Soft.r1o")), softBytes);
    EXPECT_EQ(QFileInfo(userFolder + QStringLiteral("/Soft.r1o")).lastModified(), written);
    EXPECT_EQ(OldFolderContents(), oldBefore);
}

// The built-in default's values are already this version's: only what an
// old file holds is converted. A file of grain alone keeps the default's
// sharpening (30, not 60), its grain doubled (20 -> 40); one of sharpening
// alone keeps the default's grain (12, not 24); neither moves the default's
// whole-image retarget nor scales its width, though both files are in the
// old resolution unit.
TEST_F(SettingsImportTest, ValuesTheOldFileDoesNotHoldKeepTheBuiltInDefault)
{
    QString const factoryFolder = system.path() + QStringLiteral("/Brackenfold/Amplon 3/Amplon");
    ASSERT_TRUE(QDir().mkpath(factoryFolder));
    FilterParameters factoryDefault = emptySettingParameters();
    factoryDefault.insert(keys::SharpenAmount, 30);
    factoryDefault.insert(keys::GrainAmount, 12);
    factoryDefault.insert(keys::RetargetMethod, keys::RetargetWhole);
    factoryDefault.insert(keys::Width, 640.0);
    SettingFiles::setSettingTexts(factoryDefault, QStringLiteral("Factory Default"), QString(), QString());
    ASSERT_TRUE(SettingsFile::writeSettingsFile(factoryFolder + QStringLiteral("/Factory Default.r1o"), factoryDefault,
                                                QStringLiteral("Amplon")));
    auto old = [](QString const& name, QString const& params) {
        return QStringLiteral("<setting name=\"%1\" bfxml_version=\"0\">%2</setting>").arg(name, params).toUtf8();
    };
    QString const inches = Param(keys::ResizeUnit, Code("#Rlt")) + Param(keys::ResizedResolution, "144");
    WriteOld(QStringLiteral("Grainy.r1o"), old(QStringLiteral("Grainy"), inches + Param(keys::GrainAmount, "20")));
    WriteOld(QStringLiteral("Sharp.r1o"), old(QStringLiteral("Sharp"), inches + Param(keys::SharpenAmount, "35")));

    PreferencesDialog dialog(nullptr);
    QString report;
    ASSERT_TRUE(dialog.importPreviousSettings(QStringLiteral("Amplon"), report));
    FilterParameters grainy;
    FilterParameters sharp;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(userFolder + QStringLiteral("/Grainy.r1o"), grainy));
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(userFolder + QStringLiteral("/Sharp.r1o"), sharp));
    EXPECT_EQ(parameterAsInt(grainy, keys::GrainAmount), 40);
    EXPECT_EQ(parameterAsInt(grainy, keys::SharpenAmount), 30);
    EXPECT_EQ(parameterAsInt(sharp, keys::SharpenAmount), 70);
    EXPECT_EQ(parameterAsInt(sharp, keys::GrainAmount), 12);
    for (FilterParameters const* imported : {&grainy, &sharp})
    {
        EXPECT_EQ(parameterAsInt(*imported, keys::ResizeUnit), 2);
        EXPECT_EQ(parameterAsInt(*imported, keys::RetargetMethod), keys::RetargetWhole);
        EXPECT_DOUBLE_EQ(parameterAsDouble(*imported, keys::Width), 640.0);
    }
}

// The report's words before the first import and after it, as each case
// leaves the folder.
TEST_F(SettingsImportTest, TheReportSaysWhatEachRunDid)
{
    PreferencesDialog dialog(nullptr);
    QString report;
    // Nothing in the old folder on the first run: nothing to say.
    EXPECT_FALSE(dialog.importPreviousSettings(QStringLiteral("Amplon"), report));
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();

    WriteOld(QStringLiteral("Soft.r1o"), QByteArray("<setting name=\"Soft\" bfxml_version=\"0\"></setting>"));
    WriteOld(QStringLiteral("cut.r1o"), QByteArray("<setting name=\"Cut\" bfxml_version=\"0\"><param keyid=\"1\""));
    EXPECT_TRUE(dialog.importPreviousSettings(QStringLiteral("Amplon"), report));
    EXPECT_EQ(report, Heading() +
                          QStringLiteral("<p style=\"font-size : large;\">The automated settings upgrader failed on the "
                                         "following settings:</p><br> cut.r1o<br><br>") +
                          Heading() +
                          QStringLiteral("<p style=\"font-size : large;\">The following settings were automatically "
                                         "upgraded:</p><br> Soft.r1o<br><br>"));

    // After an import the wording is that of a run the user asked for.
    QSettings().setValue(QStringLiteral("FilterDialog/User Settings Imported"), true);
    QFile::remove(oldFolder + QStringLiteral("/cut.r1o"));
    WriteOld(QStringLiteral("Warm.r1o"), QByteArray("<setting name=\"Warm\" bfxml_version=\"0\"></setting>"));
    report.clear();
    EXPECT_TRUE(dialog.importPreviousSettings(QStringLiteral("Amplon"), report));
    EXPECT_EQ(report, Heading() + QStringLiteral("<p style=\"font-size : large;\">The following settings were upgraded "
                                                 "successfully:</p><br> Warm.r1o<br><br>"));
}

// A settings folder that cannot be made (a file stands in its place, which
// holds as root too): each old setting is named as failed, the report says
// the folder could not be made, the import is marked done all the same (the
// start does not run it again) and no file changes on either side. Once the
// folder can be made the next run brings them.
TEST_F(SettingsImportTest, AFolderThatCannotBeMadeFailsTheImportAndChangesNothing)
{
    WriteOld(QStringLiteral("Soft.r1o"), QByteArray("<setting name=\"Soft\" bfxml_version=\"0\"></setting>"));
    WriteOld(QStringLiteral("Warm.r1o"), QByteArray("<setting name=\"Warm\" bfxml_version=\"0\"></setting>"));
    QDir().mkpath(QFileInfo(userFolder).absolutePath());
    {
        QFile blocker(userFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("in the way");
    }
    QStringList const oldBefore = OldFolderContents();
    QString const failedBoth =
        Heading() + QStringLiteral("<p style=\"font-size : large;\">The automated settings upgrader failed on the "
                                   "following settings:</p><br> Soft.r1o<br> Warm.r1o<br><br>"
                                   "<p style=\"font-size : large;\">The settings folder \"%1\" could not be created.</p>")
                        .arg(userFolder);
    PreferencesDialog dialog(nullptr);
    QString report;
    EXPECT_FALSE(dialog.importPreviousSettings(QStringLiteral("Amplon"), report));
    EXPECT_EQ(report, failedBoth);

    // The same from the button, on the pool.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy added(&dialog, &PreferencesDialog::newUserSettingsAdded);
    QSignalSpy finished(&dialog, &PreferencesDialog::importFinished);
    QString shown;
    test::WhenModalOpens([&shown](QWidget* box) {
        if (auto* text = box->findChild<QTextBrowser*>(QStringLiteral("importReport")))
            shown = text->toHtml();
        static_cast<QDialog*>(box)->accept();
    });
    QTest::mouseClick(dialog.importButton, Qt::LeftButton);
    ASSERT_TRUE(test::UiWait([&] { return finished.count() == 1; }, 20000));
    EXPECT_TRUE(shown.contains(QStringLiteral("could not be created"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Warm.r1o"))) << shown.toStdString();
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(QSettings().value(QStringLiteral("FilterDialog/User Settings Imported"), false).toBool())
        << "set after every run";
    EXPECT_EQ(ReadAll(userFolder), QByteArray("in the way"));
    EXPECT_EQ(OldFolderContents(), oldBefore);

    ASSERT_TRUE(QFile::remove(userFolder));
    test::WhenModalOpens([](QWidget* box) { static_cast<QDialog*>(box)->accept(); });
    dialog.doUpdate();
    ASSERT_TRUE(test::UiWait([&] { return finished.count() == 2; }, 20000));
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(QSettings().value(QStringLiteral("FilterDialog/User Settings Imported"), false).toBool());
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Soft.r1o"), QStringLiteral("Warm.r1o")}));
    EXPECT_EQ(OldFolderContents(), oldBefore);
}

// A setting that can never be written (its name makes a file name longer
// than the file system takes, which holds as root too) is named as failed,
// the others arrive, and the import is marked done: the next start does not
// run it again to report the same failure.
TEST_F(SettingsImportTest, ASettingThatCannotBeWrittenIsNamedAndTheImportIsDone)
{
    WriteOld(QStringLiteral("Soft.r1o"), QByteArray("<setting name=\"Soft\" bfxml_version=\"0\"></setting>"));
    WriteOld(QStringLiteral("Long.r1o"), "<setting name=\"" + QByteArray(300, 'L') + "\" bfxml_version=\"0\"></setting>");
    PreferencesDialog dialog(nullptr);
    QSignalSpy finished(&dialog, &PreferencesDialog::importFinished);
    QString shown;
    AcceptReport(shown);
    dialog.doUpdate();
    ASSERT_TRUE(test::UiWait([&] { return finished.count() == 1; }, 20000));
    int const failedAt = shown.indexOf(QStringLiteral("The automated settings upgrader failed on the following settings:"));
    int const upgradedAt = shown.indexOf(QStringLiteral("The following settings were automatically upgraded:"));
    ASSERT_GE(failedAt, 0) << shown.toStdString();
    ASSERT_GT(upgradedAt, failedAt) << shown.toStdString();
    EXPECT_GT(shown.indexOf(QStringLiteral("Long.r1o")), failedAt);
    EXPECT_LT(shown.indexOf(QStringLiteral("Long.r1o")), upgradedAt);
    EXPECT_GT(shown.indexOf(QStringLiteral("Soft.r1o")), upgradedAt);
    EXPECT_TRUE(QSettings().value(QStringLiteral("FilterDialog/User Settings Imported"), false).toBool());
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("Soft.r1o")});
}

// The previous version's settings are the user's own files: a link planted
// among them, or another user's file, is not read and is named as failed.
TEST_F(SettingsImportTest, OnlyTheUsersOwnOldSettingsAreRead)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    QByteArray const soft("<setting name=\"Soft\" bfxml_version=\"0\"></setting>");
    WriteOld(QStringLiteral("Soft.r1o"), soft);
    WriteOld(QStringLiteral("Theirs.r1o"), "<setting name=\"Theirs\" bfxml_version=\"0\"></setting>");
    ASSERT_TRUE(OtherUsersLinks::giveAway(oldFolder + QStringLiteral("/Theirs.r1o")));
    QTemporaryDir elsewhere;
    QString const target = elsewhere.filePath(QStringLiteral("target.r1o"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<setting name=\"Linked\" bfxml_version=\"0\"></setting>");
    }
    ASSERT_TRUE(OtherUsersLinks::giveAway(target));
    ASSERT_TRUE(OtherUsersLinks::plant(oldFolder + QStringLiteral("/Linked.r1o"), target));
    PreferencesDialog dialog(nullptr);
    QSignalSpy finished(&dialog, &PreferencesDialog::importFinished);
    QString shown;
    AcceptReport(shown);
    dialog.doUpdate();
    ASSERT_TRUE(test::UiWait([&] { return finished.count() == 1; }, 20000));
    int const failedAt = shown.indexOf(QStringLiteral("The automated settings upgrader failed on the following settings:"));
    ASSERT_GE(failedAt, 0) << shown.toStdString();
    for (char const* name : {"Linked.r1o", "Theirs.r1o"})
        EXPECT_GT(shown.indexOf(QString::fromLatin1(name)), failedAt) << name;
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("Soft.r1o")});
}

// An old setting named only in another language is written under the name
// the lists show for it, not under an empty name: that file (".r1o") would
// be hidden from every list, and a second such setting would find it taken
// and be left out without a word.
TEST_F(SettingsImportTest, ASettingNamedOnlyInAnotherLanguageKeepsTheNameItShows)
{
    for (char const* name : {"Doux", "Chaud"})
    {
        FilterParameters old = emptySettingParameters();
        old.insert(keys::SettingNames, QVariantMap{{QStringLiteral("fr_FR"), QString::fromLatin1(name)}});
        old.insert(keys::SettingCategories, QVariantMap{{QStringLiteral("fr_FR"), QString()}});
        old.insert(keys::GrainAmount, 30);
        WriteOld(QString::fromLatin1(name) + QStringLiteral(".r1o"), SettingsFile::writeSettingsXmlText(old).toUtf8());
    }
    ASSERT_NE(QLocale::system().name(), QStringLiteral("fr_FR"));
    PreferencesDialog dialog(nullptr);
    QString report;
    EXPECT_TRUE(dialog.importPreviousSettings(QStringLiteral("Amplon"), report));
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Chaud.r1o"), QStringLiteral("Doux.r1o")}));
}
