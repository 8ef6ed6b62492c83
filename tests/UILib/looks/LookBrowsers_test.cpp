// The LUT edit dialog and the camera profile and LUT browsers: what the
// user types comes back as the caller reads it, deleting a look removes
// only its own files inside the user folder, the camera filter keeps the
// profiles of the image's camera, and the dialogs close as the caller
// expects.
#include "BrowseControlFrame.h"
#include "BrowseGraphicsWidget.h"
#include "BrowsePresetsModel.h"
#include "BrowsePresetsProxyModel.h"
#include "DCPBrowser.h"
#include "DCPGraphicsView.h"
#include "DCPPreset.h"
#include "DCPPresetManager.h"
#include "DCPRenderer.h"
#include "EditParameterTable.h"
#include "FakeRequestServer.h"
#include "EditLUTDialog.h"
#include "ImageMediaItem.h"
#include "LUTBrowser.h"
#include "LUTGraphicsView.h"
#include "LUTGraphicsWidget.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "LUTRenderer.h"
#include "MediaCache.h"
#include "LvMessageBox.h"
#include "MediaItemPropertyID.h"
#include "PicklistWidget.h"
#include "PresetWidget.h"
#include "TestCameraProfiles.h"
#include "UserLookFolder.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "UiGrab.h"

namespace {

// Parent folders are made as needed, so a test can name a nested path directly. The default single
// byte is enough where only the file's existence counts.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The names of the profiles the browser shows, sorted.
QStringList shownNames(DCPBrowser& browser)
{
    QStringList names;
    // The proxy is a tree of two levels, categories with presets beneath them. Reading the proxy
    // and not its source model means that filtered presets are left out.
    BrowsePresetsProxyModel* proxy = browser.view()->grid()->proxyModel();
    for (int c = 0; c < proxy->rowCount(); ++c)
        for (int r = 0; r < proxy->rowCount(proxy->index(c, 0)); ++r)
            names << proxy->index(r, 0, proxy->index(c, 0)).data(BrowsePresetsModel::NameRole).toString();
    // Sorting makes the expected lists independent of the order in which categories and presets
    // are shown.
    names.sort();
    return names;
}

class LookDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialogs keep their state in QSettings, which outlives a test; without this a stored
        // filter or column count would leak from one test into the next.
        for (const char* group : {"EditLUTDialog-LUTEditor", "LUTBrowser", "DCPBrowser"})
            QSettings().remove(group);
        // The answerer in place before is kept and put back in TearDown, because this one captures
        // the fixture.
        previous = LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            warnings << box.windowTitle();
            // Pressing the box's own button closes it the way a user would, so the code that
            // opened it goes on normally.
            box.button(QMessageBox::Ok)->click();
        });
    }
    void TearDown() override { LvMessageBox::setAnswerer(previous); }

    // The make is the same for each image and only the model varies. No file is written here, so a
    // test that needs real pixels must make its own.
    ImageMediaItem image(const QString& fileName, const QString& model) const
    {
        ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(60, 40));
        item.setFolder(dir.path());
        item.setFileName(fileName);
        item.setProperty(MPR_CameraMake, "Nikon");
        item.setProperty(MPR_CameraModel, model);
        return item;
    }

    QTemporaryDir dir;
    QStringList warnings;
    LvMessageBox::Answerer previous;
};

// Follows one dialog through its defaults, the values a caller sets, two refused attempts to
// accept, and a final acceptance.
TEST_F(LookDialogs, TheLutEditorGivesBackTrimmedTextsAndTheChosenCodes)
{
    EditLUTDialog dialog("LUTEditor");
    EXPECT_EQ(dialog.objectName(), "EditLUTDialog-LUTEditor");
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    EXPECT_EQ(dialog.colorSpace(), 1003);
    EXPECT_EQ(dialog.interpolationMethod(), 1);
    // The dialog isn't shown yet, so isVisible() would be false for all its children; isHidden()
    // tells whether this row itself was hidden.
    EXPECT_TRUE(dialog.findChild<QWidget*>("interpolationMethodHolder")->isHidden());
    LUTPresetManager manager;
    manager.load(false, dir.path() + "/user", dir.path() + "/factory");
    dialog.setPresetManager(&manager, true);
    dialog.setDefaultNewCategory("My LUTs");
    dialog.setPresetDetails("Film", "", "  grain  ", 1002, 0);
    EXPECT_EQ(dialog.colorSpace(), 1002);
    EXPECT_EQ(dialog.interpolationMethod(), 0) << "the hidden row keeps the caller's code";
    // Neither 1005 nor 7 belongs to an item, so the codes set just before, 1002 and 0, stay; they
    // don't fall back to the initial 1003 and 1.
    dialog.setPresetDetails("Film", "", "", 1005, 7);
    EXPECT_EQ(dialog.colorSpace(), 1002) << "a code no item carries changes nothing";
    EXPECT_EQ(dialog.interpolationMethod(), 0);

    dialog.show();
    QLineEdit* name = dialog.presetWidget()->nameEdit();
    // Three spaces trim to an empty name, so OK must warn and leave the dialog open.
    name->setText("   ");
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(warnings, QStringList{"Blank Name"});
    EXPECT_TRUE(dialog.isVisible());
    // The second case allows for a platform where the window never becomes active and the
    // application has no focus widget at all.
    EXPECT_TRUE(name->hasFocus() || QApplication::focusWidget() == nullptr);

    UiGrab::of(dialog, QStringLiteral("edit-lut"));
    name->setText("  Film Look ");
    // The name is now acceptable, so the check gets as far as the category, which setPresetDetails
    // left empty.
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    // value(1) gives an empty string when there is no second warning, so the check fails without
    // reading past the end of the list.
    EXPECT_EQ(warnings.value(1), "Blank Category") << "a category is required";
    EXPECT_TRUE(dialog.isVisible());

    // A new category typed with spaces comes back trimmed.
    PicklistWidget* categories = dialog.presetWidget()->categoryPicklist();
    // The last entry of the list is the one for a new category; it is chosen before text goes into
    // the category field.
    categories->setCurrentIndex(categories->count() - 1);
    dialog.presetWidget()->categoryEdit()->setText("  Film Stocks  ");
    dialog.presetWidget()->descriptionEdit()->setPlainText("  grain  ");
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.presetName(), "Film Look");
    EXPECT_EQ(dialog.presetCategory(), "Film Stocks");
    // Unlike the name and the category, the description keeps its outer spaces.
    EXPECT_EQ(dialog.presetDescription(), "  grain  ");
}

// Names come from the user's preset store: only plain names of the folder
// are removed, never through a link or a climb out of it.
TEST_F(LookDialogs, OnlyALooksOwnFilesInTheUserFolderAreRemoved)
{
    // The stage has a look with its companion, a second look that must survive, a file above the
    // folder, and a file that can be reached only through a link inside it.
    const QString folder = dir.path() + "/LUTs";
    touch(folder + "/Warm.cube");
    touch(folder + "/Warm.cubebin");
    touch(folder + "/Cold.cube");
    touch(dir.path() + "/outside.cube");
    touch(dir.path() + "/elsewhere/Linked.cube");
    // With this link "sub/Linked.cube" looks like a path inside the folder, though the file lies
    // in "elsewhere".
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", folder + "/sub"));

    struct Case
    {
        const char* stored;
        bool removed;
    };
    // A climb, a path through a link, the parent folder and an empty name are refused. A plain
    // name whose file is already gone counts as removed, since nothing is left to delete.
    for (const Case& c : {Case{"../outside.cube", false}, Case{"sub/Linked.cube", false}, Case{"..", false},
                          Case{"", false}, Case{"Missing.cube", true}}) {
        // The list holds endings added to the stored name: "Warm.cube" with "bin" gives the
        // companion "Warm.cubebin".
        EXPECT_EQ(UserLookFolder::removeFiles(folder, c.stored, {"bin"}), c.removed) << c.stored;
    }
    // The return value alone isn't enough: a refused removal must also have left the files in
    // place.
    EXPECT_TRUE(QFile::exists(dir.path() + "/outside.cube"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/elsewhere/Linked.cube"));

    EXPECT_TRUE(UserLookFolder::removeFiles(folder, "Warm.cube", {"bin"}));
    EXPECT_FALSE(QFile::exists(folder + "/Warm.cube"));
    EXPECT_FALSE(QFile::exists(folder + "/Warm.cubebin"));
    // Removing one look must not touch its neighbours in the folder.
    EXPECT_TRUE(QFile::exists(folder + "/Cold.cube"));
}

TEST_F(LookDialogs, DeletingALutPresetTakesItsFileAndCompanion)
{
    LUTPresetManager manager;
    manager.load(false, dir.path() + "/user", dir.path() + "/factory");
    const QString folder = manager.userLutFolder();
    // With an empty folder the paths below would become "/Warm.cube", at the root of the disk, so
    // the test stops here.
    ASSERT_FALSE(folder.isEmpty());
    touch(folder + "/Warm.cube");
    touch(folder + "/Warm.cubebin");
    auto* warm = dynamic_cast<LUTPreset*>(manager.createPreset(true));
    ASSERT_NE(warm, nullptr);
    warm->setPresetName("Warm");
    warm->setFilename("Warm.cube");
    LUTGraphicsView view;
    // The view is never shown, so its native window is created by hand; without it windowHandle()
    // would be null in the next call.
    view.createWinId();
    view.grid()->initialize(MediaItemPtr(), &manager, view.windowHandle());
    // The method is called directly on the grid, so this checks the removal of files and not the
    // way the user asks for it.
    static_cast<LUTGraphicsWidget*>(view.grid())->removePresetFiles(warm);
    EXPECT_FALSE(QFile::exists(folder + "/Warm.cube"));
    EXPECT_FALSE(QFile::exists(folder + "/Warm.cubebin"));
}

// Runs the same edit twice, first cancelled and then accepted, on one preset.
TEST_F(LookDialogs, EditingALutChangesOnlyWhatTheUserChanged)
{
    LUTPresetManager manager;
    manager.load(false, dir.path() + "/user", dir.path() + "/factory");
    auto* film = dynamic_cast<LUTPreset*>(manager.createPreset(true));
    ASSERT_NE(film, nullptr);
    film->setPresetName("Film");
    film->setPresetCategory("Mine");
    film->setColorSpace(1003);
    LUTGraphicsView view;
    view.createWinId();
    view.grid()->initialize(MediaItemPtr(), &manager, view.windowHandle());
    auto* grid = static_cast<LUTGraphicsWidget*>(view.grid());
    // Cancelling comes first: the preset must still hold 1003 when the accepting pass starts, or
    // the first check would prove nothing.
    for (bool accept : {false, true}) {
        // Scheduled before editPreset because that call returns only when the dialog closes; the
        // timer fires inside the dialog's event loop.
        QTimer::singleShot(50, [accept] {
            auto* editor = qobject_cast<EditLUTDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->windowTitle(), "Edit LUT");
            auto* spaces = editor->findChild<PicklistWidget*>("colorSpacePicklist");
            // The item is looked up by its code, so the test doesn't depend on its position in the
            // list.
            spaces->setCurrentIndex(spaces->findData(1000));
            editor->findChild<QPushButton*>(accept ? "okButton" : "cancelButton")->click();
        });
        QString name, category, description;
        EXPECT_EQ(grid->editPreset(film, name, category, description), accept);
        // The colour space is written to the preset by the call itself, while the name and
        // category come back through the arguments.
        EXPECT_EQ(film->colorSpace(), accept ? 1000 : 1003);
        if (accept) {
            EXPECT_EQ(name, "Film");
            EXPECT_EQ(category, "Mine");
        }
    }
}

TEST_F(LookDialogs, TheLutBrowserClosesAsTheCallerExpectsAndKeepsItsColumns)
{
    // The stored 12 lies above the slider's range and is read back as 10; further down a stored 0
    // becomes 1.
    QSettings().setValue("LUTBrowser/numColumns", 12);
    QSettings().setValue("LUTBrowser/filter", "warm");
    LUTPresetManager manager;
    manager.load(false, dir.path() + "/user", dir.path() + "/factory");
    {
        LUTBrowser browser(image("a.jpg", "D1"), &manager);
        EXPECT_EQ(browser.windowTitle(), "Browse LUTs");
        EXPECT_EQ(browser.findChild<QSlider*>("columnSlider")->value(), 10);
        // No tile has been chosen yet, so there is nothing to apply.
        EXPECT_FALSE(browser.findChild<QPushButton*>("applyButton")->isEnabled());
        // The camera filter belongs to the profile browser; here the check box doesn't exist at
        // all, instead of being hidden.
        EXPECT_EQ(browser.findChild<QCheckBox*>("cameraFilterCheckBox"), nullptr);
        // A zero delay runs this once exec() has started its event loop. With the browser as
        // context object, the call is dropped if the browser is gone.
        QTimer::singleShot(0, &browser, [&browser] {
            // The stored search text reaches the grid once it is bound.
            EXPECT_EQ(browser.view()->grid()->proxyModel()->filterText(), "warm");
            browser.findChild<QPushButton*>("importButton")->click();
        });
        // Import closes the browser with the same result as Close, so a caller must ask
        // importRequested() to tell them apart.
        EXPECT_EQ(browser.exec(), QDialog::Rejected);
        EXPECT_TRUE(browser.importRequested());
        // One step down from the limited value: 10 - 1 = 9, which is read from the settings after
        // the browser is destroyed.
        QTest::mouseClick(browser.findChild<QToolButton*>("decreaseColumnsButton"), Qt::LeftButton);
    }
    EXPECT_EQ(QSettings().value("LUTBrowser/numColumns").toInt(), 9);
    QSettings().setValue("LUTBrowser/numColumns", 0);
    LUTBrowser browser(image("a.jpg", "D1"), &manager);
    EXPECT_EQ(browser.findChild<QSlider*>("columnSlider")->value(), 1);
    QTimer::singleShot(0, &browser, [&browser] { browser.findChild<QPushButton*>("closeButton")->click(); });
    EXPECT_EQ(browser.exec(), QDialog::Rejected);
    // A browser that was merely closed reports no import, though its result is also Rejected.
    EXPECT_FALSE(browser.importRequested());
}

TEST_F(LookDialogs, TheCameraFilterKeepsTheProfilesOfTheImagesCamera)
{
    DCPPresetManager manager;
    manager.load(false, dir.path() + "/user", dir.path() + "/factory");
    // The camera model set here is what the filter compares. The category only gives the presets a
    // parent in the tree.
    const auto add = [&manager](const char* name, const char* model) {
        auto* preset = dynamic_cast<DCPPreset*>(manager.createPreset(true));
        preset->setPresetName(name);
        preset->setPresetCategory("Profiles");
        preset->setCameraModel(model);
        preset->setFilename(QString(name) + ".dcp");
        return preset;
    };
    add("Portrait", "Nikon D850");
    // Written in capitals on purpose: the filter must treat "NIKON D850" and "Nikon D850" as the
    // same camera.
    add("Landscape", "NIKON D850");
    add("Other", "Canon EOS R5");

    DCPBrowser raw(image("DSC_1.NEF", "Nikon D850"), &manager);
    EXPECT_FALSE(raw.isDng());
    raw.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&raw));
    EXPECT_EQ(shownNames(raw), QStringList({"Landscape", "Portrait"}));
    UiGrab::of(raw, QStringLiteral("dcp-browser"));
    auto* check = raw.findChild<QCheckBox*>("cameraFilterCheckBox");
    ASSERT_FALSE(check->isHidden());
    // The filter starts switched on, so the first click shows all profiles and the second brings
    // back the two matching ones.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(shownNames(raw), QStringList({"Landscape", "Other", "Portrait"}));
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(shownNames(raw), QStringList({"Landscape", "Portrait"}));
    raw.reject();

    // Every profile suits a DNG.
    DCPBrowser dng(image("IMG_1.DNG", "Nikon D850"), &manager);
    EXPECT_TRUE(dng.isDng());
    dng.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dng));
    // With nothing to filter, the check box is hidden, and even the Canon profile is listed.
    EXPECT_TRUE(dng.findChild<QCheckBox*>("cameraFilterCheckBox")->isHidden());
    EXPECT_EQ(shownNames(dng), QStringList({"Landscape", "Other", "Portrait"}));
    dng.reject();
}

// Opened while the camera profiles load, the browser waits for none of it:
// it filters by the image's own model text until the profiles name the
// camera, then by their name.
TEST_F(LookDialogs, OpenedWhileTheProfilesLoadTheFilterTakesTheirCameraNameOnceTheyTell)
{
    DCPPresetManager manager;
    manager.load(false, dir.path() + "/user", dir.path() + "/factory");
    for (const auto& [name, model] : { std::pair("Portrait", "Nikon D850"), std::pair("Other", "Canon EOS R5") }) {
        auto* preset = dynamic_cast<DCPPreset*>(manager.createPreset(true));
        preset->setPresetName(name);
        preset->setPresetCategory("Profiles");
        preset->setCameraModel(model);
        preset->setFilename(QString(name) + ".dcp");
    }
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    // This identity links the text found in the image, "D850 body", to the camera that the profile
    // calls "Nikon D850". Neither preset carries the first text, so only the loaded profiles can
    // make the match.
    data->cameraIdentities.push_back({ QStringLiteral("Nikon"), QStringLiteral("D850 body") });
    auto dcp = std::make_unique<DngCameraProfile>();
    dcp->uniqueCameraModel = "Nikon D850";
    LoadingProfiles profiles;
    profiles.cameras.addProfile(std::make_shared<CameraProfile>(std::move(data), std::move(dcp)));

    DCPBrowser raw(image("DSC_1.NEF", "D850 body"), &manager);
    raw.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&raw));
    // Nothing matches "D850 body" yet, so the list is empty, but the window is already on screen.
    EXPECT_EQ(shownNames(raw), QStringList());
    EXPECT_FALSE(profiles.cameras.isLoaded()) << "the interface thread loaded the profiles";
    // Until this point the load is held back; letting it go allows the profiles to arrive while
    // the browser is open.
    profiles.held.release();
    // The browser must refresh by itself: the test only waits, and neither reopens it nor touches
    // the filter.
    EXPECT_TRUE(waitFor([&raw] { return shownNames(raw) == QStringList({ "Portrait" }); }));
    // Had the watchdog ended the hold, the load would have finished without the test's release,
    // and the checks made before it would say little.
    EXPECT_FALSE(profiles.held.releasedByWatchdog());
    raw.reject();
}

// A tile shows the look over the image itself: the request never takes an
// embedded thumbnail, which carries the camera's own look.
TEST_F(LookDialogs, LookTilesAreRenderedFromTheImageWithTheirLook)
{
    // The server records the requests, so the test reads what would be asked for and nothing is
    // rendered.
    FakeRequestServer server;
    auto item = std::make_shared<ImageMediaItem>(image("DSC_1.NEF", "D850"));
    DCPPreset profile;
    profile.setFilename("Portrait.dcp");
    LUTPreset lut;
    lut.setFilename("Film.cube");
    // The codes 1000 and 0 are set explicitly so that the request can be shown to carry the
    // preset's own values.
    lut.setColorSpace(1000);
    lut.setInterpolationMethod(0);
    DCPRenderer dcps(&server);
    LUTRenderer luts(&server);
    dcps.render(item, QSize(80, 60), nullptr, &profile, 2.0);
    ASSERT_EQ(server.submitted.size(), 1);
    // A copy, because the list of submitted requests grows with the next render.
    const MediaCacheRequest dcp = server.submitted.at(0).request;
    EXPECT_FALSE(dcp.allowThumbnailData);
    EXPECT_EQ(dcp.dcpProfile, "Portrait.dcp");
    EXPECT_TRUE(dcp.applyCurrentEdit);
    // The size is given in logical units and the last argument is the pixel ratio: 80 x 60 at 2.0
    // asks for 160 x 120.
    EXPECT_EQ(dcp.targetSize, QSize(160, 120));
    luts.render(item, QSize(80, 60), nullptr, &lut, 1.0);
    ASSERT_EQ(server.submitted.size(), 2);
    const MediaCacheRequest film = server.submitted.at(1).request;
    EXPECT_FALSE(film.allowThumbnailData);
    EXPECT_EQ(film.lutFile, "Film.cube");
    EXPECT_EQ(film.lutColorSpace, 1000);
    EXPECT_EQ(film.lutInterpolation, 0);
    // Another family's preset adds nothing to the request.
    dcps.render(item, QSize(80, 60), nullptr, &lut, 1.0);
    // A request is still submitted for the tile; it just names no profile.
    EXPECT_TRUE(server.submitted.at(2).request.dcpProfile.isEmpty());
}

// Both browsers over a real JPEG and the process's media cache: every tile
// that is to be rendered ends with a picture of the image at its size, and
// a profile of another camera shows the unsupported-camera picture instead.
TEST_F(LookDialogs, BothBrowsersShowTilesRenderedFromARealPhoto)
{
    registerEditParameters();
    MediaItem::registerMetaType();
    const QString photo = dir.path() + "/DSC_1.jpg";
    // Needs ImageMagick's convert on the path; execute() gives a negative value when the program
    // can't be started or crashes. One flat colour means any pixel can stand for the whole
    // picture.
    ASSERT_EQ(QProcess::execute("convert", {"-size", "120x80", "xc:#3060c0", "-quality", "95", photo}), 0);
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(120, 80));
    item.setFolder(dir.path());
    item.setFileName("DSC_1.jpg");
    item.setProperty(MPR_CameraMake, "Nikon");
    item.setProperty(MPR_CameraModel, "D850");
    ASSERT_NE(MediaCache::instance(), nullptr);

    // Blue within the camera's tolerance of JPEG and colour management.
    const auto blue = [](const QPixmap& pixmap) {
        const QImage picture = pixmap.toImage();
        const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        return c.blue() > c.red() + 60 && c.blue() > 120;
    };
    const auto renderedTiles = [&blue](BrowseGraphicsWidget* grid, int expected) {
        int rendered = 0;
        const auto frames = grid->presetFrames();
        for (BrowseControlFrame* frame : frames) {
            if (!frame->pixmap().isNull() && blue(frame->pixmap()))
                ++rendered;
        }
        // Both parts are needed: the exact number of blue tiles, and no render still pending that
        // could change a tile later.
        return rendered == expected && grid->pendingRenders().isEmpty();
    };

    LUTPresetManager luts;
    luts.load(false, dir.path() + "/user", dir.path() + "/factory");
    for (const char* name : {"Warm", "Cool"}) {
        // This table maps each colour to itself, so the photo stays blue and the same colour test
        // works for tiles with a LUT.
        touch(luts.userLutFolder() + "/" + name + ".cube",
              "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
        auto* preset = dynamic_cast<LUTPreset*>(luts.createPreset(true));
        preset->setPresetName(name);
        preset->setPresetCategory("Mine");
        preset->setFilename(QString(name) + ".cube");
    }
    {
        LUTBrowser browser(item, &luts);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        BrowseGraphicsWidget* grid = browser.view()->grid();
        // Real rendering may be slow on a busy machine; the wait ends as soon as the tiles are
        // done, and 60 seconds is only its limit.
        EXPECT_TRUE(waitFor([&] { return renderedTiles(grid, 2); }, 60000));
        const QSizeF cell = grid->cellSize();
        for (BrowseControlFrame* frame : grid->presetFrames()) {
            // The pixmap is measured in device pixels and the cell in logical ones, so the width
            // is divided by the ratio first: 320 pixels at 2.0 take up 160.
            EXPECT_LE(frame->pixmap().width() / frame->pixmap().devicePixelRatio(), cell.width());
            EXPECT_GT(frame->pixmap().width(), 20);
        }
        UiGrab::of(browser, QStringLiteral("lut-browser-rendered"));
    }

    DCPPresetManager dcps;
    dcps.load(false, dir.path() + "/user", dir.path() + "/factory");
    for (const auto& p : {std::make_pair("Portrait", "D850"), std::make_pair("Other", "Canon EOS R5")}) {
        auto* preset = dynamic_cast<DCPPreset*>(dcps.createPreset(true));
        preset->setPresetName(p.first);
        preset->setPresetCategory("Profiles");
        preset->setCameraModel(p.second);
        preset->setFilename(QString(p.first) + ".dcp");
    }
    DCPBrowser browser(item, &dcps);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    // The image's model is "D850", so the filter would hide the Canon profile; switching it off
    // brings both tiles into the grid.
    QTest::mouseClick(browser.findChild<QCheckBox*>("cameraFilterCheckBox"), Qt::LeftButton);
    BrowseGraphicsWidget* grid = browser.view()->grid();
    ASSERT_TRUE(waitFor([&] { return grid->presetFrames().size() == 2; }));
    // One blue tile out of two: "Other" has a picture too, but not one made from the photo.
    EXPECT_TRUE(waitFor([&] { return renderedTiles(grid, 1); }, 60000));
    int unsupported = 0;
    for (BrowseControlFrame* frame : grid->presetFrames()) {
        if (frame->text() == "Other") {
            EXPECT_FALSE(frame->pixmap().isNull());
            EXPECT_FALSE(blue(frame->pixmap())) << "not rendered";
            ++unsupported;
        }
    }
    // Guards the loop above: if no tile were called "Other", its checks would never run and the
    // test would pass unnoticed.
    EXPECT_EQ(unsupported, 1);
    UiGrab::of(browser, QStringLiteral("dcp-browser-rendered"));
}

// A double click on a tile applies it, as Apply does.
TEST_F(LookDialogs, ActivatingATileAcceptsTheBrowser)
{
    LUTPresetManager manager;
    manager.load(false, dir.path() + "/user", dir.path() + "/factory");
    auto* warm = dynamic_cast<LUTPreset*>(manager.createPreset(true));
    warm->setPresetName("Warm");
    warm->setPresetCategory("Mine");
    warm->setFilename("Warm.cube");
    LUTBrowser browser(image("a.jpg", "D1"), &manager);
    QUuid chosen;
    // The clicks are played from inside exec(), which doesn't return until the browser closes.
    QTimer::singleShot(0, &browser, [&] {
        BrowseGraphicsWidget* grid = browser.view()->grid();
        ASSERT_TRUE(waitFor([grid] { return grid->presetFrames().size() == 1; }));
        BrowseControlFrame* tile = grid->presetFrames().begin().value();
        QGraphicsView* view = browser.view();
        // The tile's centre goes from its own coordinates to the scene and then to the viewport,
        // where mouse events are delivered.
        const QPoint at = view->mapFromScene(tile->mapToScene(tile->boundingRect().center()));
        // A single click only selects. The id is read at this moment, while the browser is still
        // open, to compare it with what the caller gets afterwards.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        chosen = browser.currentPresetId();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // A real double click ends with the button let go, which is when it counts.
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Not accepted: the browser stays for the test to close.
        if (browser.isVisible())
            browser.reject();
    });
    EXPECT_EQ(browser.exec(), QDialog::Accepted);
    // Without this check, two null ids would compare equal below and hide a click that missed the
    // tile.
    EXPECT_FALSE(chosen.isNull());
    EXPECT_EQ(browser.currentPresetId(), chosen);
}

} // namespace
