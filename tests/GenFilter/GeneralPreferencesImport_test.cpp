// The import of an earlier version's presets through the real whole-edit
// filter: the newest earlier folder wins, the user folder before the
// application data folder; unreadable and too old settings are reported
// and skipped; a preset already in the user folder is never overwritten;
// favourites follow their presets; partial presets keep their own
// parameters and gain their group's defaults (a brush preset every default).
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "GeneralPreferences.h"
#include "IGeneralFilter.h"
#include "LumivaneFilter.h"
#include "MediaParams.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "UiGrab.h"
#include "WhenModal.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include "OtherUsersLinks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The general filter service as far as the import asks it: the real
// filter, the current product folder and the factory folder.
class ImportService : public IGeneralFilter
{
public:
    ImportService(QString user, QString shared) : user_(std::move(user)), shared_(std::move(shared))
    {
        static const bool registered = [] {
            LumivaneFilter().InitializeParameters();
            return true;
        }();
        Q_UNUSED(registered);
        previous_ = IGeneralFilter::current();
        IGeneralFilter::setCurrent(this);
    }
    ~ImportService() override { IGeneralFilter::setCurrent(previous_); }

    QString productShortName() const override { return QStringLiteral("Lumivane"); }
    QString filterIdentifier() const override { return QStringLiteral("Lumivane"); }
    QString currentSettingTitle() const override { return QString(); }
    QString sharedDataFolder() const override { return shared_; }
    QString userContentFolder() const override { return user_; }
    int constantQueryA() const override { return 0; }
    int constantQueryB() const override { return 0; }
    int constantQueryC() const override { return 0; }
    int constantQueryE() const override { return 0; }
    bool allowsCmykColorEntry() const override { return false; }
    bool constantQueryF() const override { return false; }
    int constantQueryL() const override { return 0; }
    int filterModeCode() const override { return 0; }
    std::shared_ptr<Filter> filter() const override { return filter_; }

private:
    QString user_, shared_;
    std::shared_ptr<Filter> filter_ = std::make_shared<LumivaneFilter>();
    IGeneralFilter* previous_ = nullptr;
};

class GeneralPreferencesImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The user folder moved away from the application data folder.
        QSettings().setValue("User Folder", root.filePath("moved"));
        SharedSettings().remove("FilterDialog/User Settings Imported");
        service = std::make_unique<ImportService>(root.filePath("current"), root.filePath("factory"));
    }
    void TearDown() override { QSettings().remove("User Folder"); }

    // The folder of that name of an earlier version, in the user folder or
    // in the application data folder.
    static QString earlier(int version, bool userFolderFirst, const QString& name)
    {
        const QString base = userFolderFirst ? userFolder() : userApplicationSupportFolder();
        const QString path = QStringLiteral("%1/%2/%3/%4")
                                 .arg(base, companyFolderNameForVersion(version), productNameForVersion(version), name);
        QDir().mkpath(path);
        return path;
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray setting(const QString& name, const QString& category, unsigned version = 20210901,
                              double exposure = 0.5)
    {
        MediaParams params;
        params.setVersion(version);
        params.setValue(0, EditKey::SettingName, name);
        params.setValue(0, EditKey::SettingCategory, category);
        params.setValue(0, fourCharCode("CFex"), exposure);
        return params.toJson(QStringLiteral("Lumivane"), true);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs the import, answering its report; returns the report's text.
    static QString run(GeneralPreferences& page)
    {
        QString report;
        whenModal<QDialog>([&report](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("resultsDialog"));
            report = dialog->findChild<QTextEdit*>("resultsText")->toPlainText();
            UiGrab::of(*dialog, "import results");
            dialog->accept();
        });
        page.doUpdate();
        return report;
    }
    QString current(const QString& name) const { return root.filePath("current/Lumivane/" + name); }

    QTemporaryDir root;
    std::unique_ptr<ImportService> service;
    GeneralPreferences::Launch launch;
};

TEST_F(GeneralPreferencesImport, TheNewestEarlierFolderComesInAndNothingHereIsOverwritten)
{
    // Version 6 only in the application data folder, version 5 in the user
    // folder: version 6 wins, and nothing of version 5 is looked at.
    const QString six = earlier(6, false, "Lumivane");
    write(six + "/Portraits__Warm.r1o", setting("Warm", "Portraits"));
    // An earlier file that names itself, under another file name.
    write(six + "/Old Mine.r1o", setting("Mine", "Portraits").replace("\"CFex\": 0.5,",
                                                                      "\"CFex\": 0.5, \"SEna\": \"Mine\", \"SEca\": \"Portraits\","));
    write(six + "/Ancient.r1o", setting("Ancient", "", 20151025));
    write(six + "/Broken.r1o", "[{\"header\": ");
    write(six + "/Fav.dat", "</Portraits__Warm.r1o\n</Gone.r1o\n>/Color Fading__Soft.r1o\n>/../../secret.r1o\nstray line\n");
    write(earlier(5, true, "Lumivane") + "/Older.r1o", setting("Older", ""));
    write(root.filePath("factory/Lumivane/Color Films - Aged__Soft.r1o"), "factory");
    write(root.filePath("factory/secret.r1o"), "outside the factory folder");
    // The user's own preset of that name, edited since.
    write(current("Portraits__Mine.r1o"), "edited by the user");

    GeneralPreferences page(launch);
    QSignalSpy added(&page, &GeneralPreferences::newUserSettingsAdded);
    const QString report = run(page);

    EXPECT_TRUE(QFile::exists(current("Portraits__Warm.r1o")));
    EXPECT_TRUE(read(current("Portraits__Warm.r1o")).contains("\"CFsa\""));
    EXPECT_EQ(read(current("Portraits__Mine.r1o")), QByteArray("edited by the user"));
    EXPECT_FALSE(QFile::exists(current("Old Mine.r1o")));
    EXPECT_FALSE(QFile::exists(current("Older.r1o")));
    EXPECT_FALSE(QFile::exists(current("Ancient.r1o")));
    EXPECT_EQ(read(current("Fav.dat")), QByteArray("</Portraits__Warm.r1o\n>/Color Films - Aged__Soft.r1o\n"));
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(SharedSettings().value("FilterDialog/User Settings Imported").toBool());
    // The first, automatic run's words.
    EXPECT_TRUE(report.contains("The following settings were automatically upgraded:"));
    EXPECT_TRUE(report.contains("The automated settings upgrader failed on the following settings:"));
    for (const char* name : { "Portraits__Warm", "Ancient", "Broken", "Added favorite Portraits__Warm.r1o" })
        EXPECT_TRUE(report.contains(name)) << name;
    EXPECT_FALSE(report.contains("Older"));
    EXPECT_FALSE(report.contains("No new settings were found."));

    // Asked again: nothing new, said for the settings and every category;
    // the favourites, no longer empty, are left alone.
    write(current("Fav.dat"), "</Portraits__Warm.r1o\n");
    const QString again = run(page);
    EXPECT_EQ(again.count("No new settings were found."), 13);
    EXPECT_TRUE(again.contains("The following settings could not be upgraded:"));
    EXPECT_EQ(read(current("Fav.dat")), QByteArray("</Portraits__Warm.r1o\n"));
    EXPECT_EQ(added.count(), 1);
}

// An earlier version's files are the user's own: a link planted among its
// presets, its favourites or its preset pictures, or another user's file
// there, is not read; the import names the preset it could not take.
TEST_F(GeneralPreferencesImport, OnlyTheUsersOwnEarlierFilesComeIn)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    // The application data folder outlives a test: left as found by none.
    for (const char* name : {"Lumivane", "Tone"})
        QDir(earlier(6, false, name)).removeRecursively();
    const QString six = earlier(6, false, "Lumivane");
    ASSERT_TRUE(OtherUsersLinks::share(six));
    const QString theirs = root.filePath("theirs");
    write(six + "/Portraits__Warm.r1o", setting("Warm", "Portraits"));
    write(theirs + "/Linked.r1o", setting("Linked", "Portraits"));
    write(theirs + "/Fav.dat", "</Portraits__Warm.r1o\n");
    write(six + "/Portraits__Theirs.r1o", setting("Theirs", "Portraits"));
    for (const QString& path : {theirs + "/Linked.r1o", theirs + "/Fav.dat", six + "/Portraits__Theirs.r1o"})
        ASSERT_TRUE(OtherUsersLinks::giveAway(path));
    ASSERT_TRUE(OtherUsersLinks::plant(six + "/Portraits__Linked.r1o", theirs + "/Linked.r1o"));
    ASSERT_TRUE(OtherUsersLinks::plant(six + "/Fav.dat", theirs + "/Fav.dat"));
    const QString pictures = earlier(6, false, "Tone");
    write(theirs + "/Stroke.png", "their picture");
    ASSERT_TRUE(OtherUsersLinks::giveAway(theirs + "/Stroke.png"));
    ASSERT_TRUE(OtherUsersLinks::plant(pictures + "/Stroke.png", theirs + "/Stroke.png"));

    GeneralPreferences page(launch);
    const QString report = run(page);

    EXPECT_TRUE(QFile::exists(current("Portraits__Warm.r1o")));
    for (const char* name : {"Portraits__Linked.r1o", "Portraits__Theirs.r1o", "Fav.dat"})
        EXPECT_FALSE(QFileInfo(current(name)).exists()) << name;
    EXPECT_FALSE(QFileInfo::exists(root.filePath("current/Tone/Stroke.png")));
    for (const char* name : {"Portraits__Linked", "Portraits__Theirs"})
        EXPECT_TRUE(report.contains(name)) << name;
    for (const char* name : {"Lumivane", "Tone"})
        QDir(earlier(6, false, name)).removeRecursively();
}

TEST_F(GeneralPreferencesImport, TheUserFolderComesBeforeTheApplicationDataFolderOfTheSameVersion)
{
    write(earlier(6, true, "Lumivane") + "/Moved.r1o", setting("Moved", ""));
    write(earlier(6, false, "Lumivane") + "/Default.r1o", setting("Default", ""));
    GeneralPreferences page(launch);
    page.show();
    // Asked for from the page's "Import" button.
    auto* import = page.findChild<QPushButton*>("importButton");
    ASSERT_TRUE(import);
    bool reported = false;
    whenModal<QDialog>([&reported](QDialog* dialog) {
        reported = true;
        dialog->accept();
    });
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(QFile::exists(current("Moved.r1o")));
    EXPECT_FALSE(QFile::exists(current("Default.r1o")));
}

TEST_F(GeneralPreferencesImport, ABrushPresetIsCompletedWithEveryDefaultAndLosesItsStrokes)
{
    const QString brushes = earlier(6, true, "BrushEffect");
    MediaParams brush;
    brush.setVersion(20210901);
    brush.setValue(0, fourCharCode("CFex"), 0.25);
    brush.setValue(0, fourCharCode("BRst"), QStringLiteral("strokes"));
    const QByteArray source = brush.toJson(QStringLiteral("Lumivane"), true);
    ASSERT_TRUE(source.contains("BRst"));
    write(brushes + "/Dodge.r1o", source);
    write(brushes + "/Dodge.jpg", "picture");
    write(root.filePath("current/BrushEffect/Kept.png"), "the user's picture");
    write(brushes + "/Kept.png", "the earlier picture");

    GeneralPreferences page(launch);
    run(page);
    const QString target = root.filePath("current/BrushEffect/Dodge.r1o");
    const QByteArray written = read(target);
    EXPECT_TRUE(written.contains("\"CFex\": 0.25"));
    EXPECT_FALSE(written.contains("BRst"));
    // A brush effect gains every other parameter's default.
    EXPECT_TRUE(written.contains("\"CFsa\""));
    EXPECT_EQ(read(root.filePath("current/BrushEffect/Dodge.jpg")), QByteArray("picture"));
    EXPECT_EQ(read(root.filePath("current/BrushEffect/Kept.png")), QByteArray("the user's picture"));
}

TEST_F(GeneralPreferencesImport, APartialPresetGainsTheDefaultsOfItsGroupsOtherKeys)
{
    auto preset = [](double exposure) {
        MediaParams params;
        params.setVersion(20210901);
        params.setValue(0, fourCharCode("CFex"), exposure);
        return params.toJson(QStringLiteral("Lumivane"), true);
    };
    write(earlier(6, true, "Tone") + "/Warm.r1o", preset(0.25));
    write(earlier(6, true, "SplitToning") + "/Cool.r1o", preset(0.5));
    write(earlier(6, true, "Grain") + "/Fine.r1o", preset(0.75));
    // The panel groups' preset boxes as the window's panels register them;
    // Grain has none.
    launch.presetGroupKeys = [](const QString& category, QList<int>& keys) {
        const QList<int> group{ fourCharCode("CFex"), fourCharCode("CFsa"), fourCharCode("FiMO") };
        if (category != "Tone" && category != "SplitToning")
            return false;
        keys = group;
        return true;
    };
    GeneralPreferences page(launch);
    run(page);
    const QByteArray tone = read(root.filePath("current/Tone/Warm.r1o"));
    EXPECT_TRUE(tone.contains("\"CFex\": 0.25")) << tone.toStdString();
    EXPECT_TRUE(tone.contains("\"CFsa\""));
    EXPECT_TRUE(tone.contains("\"FiMO\""));
    // Split toning leaves the filter mode to the edit.
    const QByteArray split = read(root.filePath("current/SplitToning/Cool.r1o"));
    EXPECT_TRUE(split.contains("\"CFsa\"")) << split.toStdString();
    EXPECT_FALSE(split.contains("\"FiMO\""));
    const QByteArray grain = read(root.filePath("current/Grain/Fine.r1o"));
    EXPECT_TRUE(grain.contains("\"CFex\": 0.75"));
    EXPECT_FALSE(grain.contains("\"CFsa\""));
}

} // namespace
