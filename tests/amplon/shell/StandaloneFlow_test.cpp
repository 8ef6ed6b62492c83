// A user opens an image, picks a size, presses OK and finds the enlarged file
// beside it: the dialog, the adapter, the renderer and the delegate together,
// driven by real input events.

#include <sys/inotify.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QCheckBox>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTest>
#include <QGridLayout>
#include <QToolBar>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "AboutBox.h"
#include "AboutBoxLabel.h"
#include "AmplonDialog.h"
#include "AmplonFactorySettings.h"
#include "AmplonOutputSharpenView.h"
#include "AmplonResizeReportView.h"
#include "AmplonSizeView.h"
#include "PresetComboBox.h"
#include "PresetEntry.h"
#include "PresetGroupbox.h"
#include "IntSliderControl.h"
#include "IntSpinBox.h"
#include "AmplonModeSwitchView.h"
#include "AmplonPreferencesDialog.h"
#include "PreferencesDialog.h"
#include "ControlLayoutWidget.h"
#include "CropPreview.h"
#include "EditSettingsDlg.h"
#include "EnlargementGeometry.h"
#include "InPreviewCropRectangle.h"
#include "ModalAnswer.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "TabWidget.h"
#include "SettingsTreeWidget.h"
#include "DiskBatch.h"
#include "Filter.h"
#include "GeneralFilter.h"
#include "HeldThreadPool.h"
#include "PoolThreadCount.h"
#include "ImageIO.h"
#include "ImageMeasure.h"
#include "InkRelationProfile.h"
#include "LowPriorityAbort.h"
#include "ShellMessages.h"
#include "ShellTestFiles.h"
#include "UiGrab.h"
#include "UiWait.h"
#include "RenderMemory.h"
#include "SizeChoice.h"
#include "ZoomLineEdit.h"
#include "AmplonComboNoWheel.h"
#include "UiInput.h"
#include "WheelGuard.h"
#include "CustomSlider.h"
#include "ComboBox.h"
#include "SizeLineEdit.h"
#include "SizeChoice.h"
#include "StandaloneHostAdapter.h"
#include "ToFlickrDialog.h"

// Failures print the texts themselves.
void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace amplon;
using namespace amplon::test;

namespace {

// One standalone run in process: the adapter with the files, the general
// filter, the dialog; closing the dialog leads to the batch as in amplon3.
// The adapter of the files, which can also stand for a host's run.
class RunAdapter : public StandaloneHostAdapter
{
public:
    bool isStandalone() override { return standalone; }
    bool standalone = true;
    // Reads of the current image at its whole size (the dialog's analysis
    // copy of a small image), counted; they fail when asked.
    int readScaledInputPixelsFromPyramid(Image<unsigned char>& out, Vector2<int> const& scaledSize,
                                         bool usePyramid) override
    {
        if (scaledSize == layerArea().Size())
        {
            ++wholeReads;
            if (failWholeReads)
                return -1;
        }
        return StandaloneHostAdapter::readScaledInputPixelsFromPyramid(out, scaledSize, usePyramid);
    }
    bool failWholeReads = false;
    int wholeReads = 0;
};

class StandaloneRun
{
public:
    // beforeDialog sees the adapter with the files added, afterDialog the
    // dialog made and not shown yet.
    explicit StandaloneRun(QStringList const& files, std::function<void(RunAdapter&)> const& beforeDialog = {},
                           std::function<void(AmplonDialog&)> const& afterDialog = {})
    {
        filter.reset(createGeneralFilter(&adapter));
        adapter.addFiles(files);
        QObject::connect(&adapter, &IHostAdapter::RenderFiles, [this](QList<int> ids) {
            rendered = true;
            result = DiskBatch::Run(*filter, ids);
        });
        if (beforeDialog)
            beforeDialog(adapter);
        dialog = std::make_unique<AmplonDialog>();
        if (afterDialog)
            afterDialog(*dialog);
        QObject::connect(dialog.get(), &FilterWindow::mainWindowClosed, [this] {
            closed = true;
            if (!dialog->cancelled())
                adapter.onOK();
        });
        dialog->prepareToShow();
        dialog->show();
        QApplication::processEvents();
        // The images come to the window by a zero-delay call after the
        // start, the first one is read off the GUI thread, the settings
        // lists' folders and the size box's presets on the pool: a user
        // picks from the box only once it is enabled.
        if (!UiWait([this] {
                return (dialog->imageList->count() > 0 || adapter.imageIDs().isEmpty()) &&
                       !dialog->isLoadingImage() && !dialog->factorySettings->isListing() &&
                       !dialog->userSettings->isListing() && dialog->documentSizePresetBox->isListed();
            }))
            ADD_FAILURE() << "the window's start did not end";
    }

    RunAdapter adapter;
    std::unique_ptr<GeneralFilter> filter;
    std::unique_ptr<AmplonDialog> dialog;
    bool closed = false;
    bool rendered = false;
    int result = -2;
};

// The window made over one photograph and not shown yet: a test shows it
// itself, with the pool held, to act before the first image is there.
struct UnshownRun
{
    // The files are there before the window is made, as at a start.
    explicit UnshownRun(QString const& photo) : filter(createGeneralFilter(&adapter))
    {
        adapter.addFiles({photo});
        dialog = std::make_unique<AmplonDialog>();
    }
    // The settings lists and the size box's presets are read.
    bool listed()
    {
        return UiWait([this] {
            return dialog->documentSizePresetBox->isListed() && !dialog->factorySettings->isListing() &&
                   !dialog->userSettings->isListing();
        });
    }
    // Shown, its first image asked for and still being read.
    bool showLoading()
    {
        dialog->prepareToShow();
        dialog->show();
        return UiWait([this] { return dialog->isLoadingImage(); });
    }

    RunAdapter adapter;
    std::unique_ptr<GeneralFilter> filter;
    std::unique_ptr<AmplonDialog> dialog;
};

// The file's first half only, as a copy that stopped short leaves it.
void CutInHalf(QString const& path)
{
    QByteArray const half = RunTool("head", {"-c", QString::number(QFileInfo(path).size() / 2), path});
    ASSERT_FALSE(half.startsWith("FAILED: "));
    ASSERT_GT(half.size(), 500);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(half), half.size());
}

// A JPEG of picture cut in the middle of its coded data.
void WriteCutJpeg(QString const& path, char const* picture)
{
    RunTool("convert", {"-size", "400x300", picture, "-quality", "90", path});
    CutInHalf(path);
}

// Written long enough ago that no writer is still at it.
void AgeFile(QString const& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
}

// The tool bar's row is as wide as the preview above it: a window of the
// first run's 800 px keeps most of the bar behind its extension button.
void WideEnoughForTheToolBar(AmplonDialog& d)
{
    d.resize(1400, 700);
    QApplication::processEvents();
}

void TypeInto(QAbstractSpinBox* box, QString const& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

void TypeInto(QLineEdit* field, QString const& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

double Shown(QLineEdit const* field)
{
    return QLocale::c().toDouble(field->text());
}

// The size the dialog hands the render, and the part of the image it comes
// from.
QString Output(AmplonDialog const&)
{
    GeneralFilter const* general = GeneralFilter::instance();
    IntRect const whole = general->hostAdapter->layerArea();
    IntRect const kept = CroppedSourceArea(general->currentParameters, IntRect(0, 0, whole.Width(), whole.Height()), 0,
                                           Vector2<double>(0.5, 0.5));
    return QStringLiteral("%1 x %2 pixels (from %3 x %4)")
        .arg(parameterAsInt(general->currentParameters, keys::Width))
        .arg(parameterAsInt(general->currentParameters, keys::Height))
        .arg(kept.Width())
        .arg(kept.Height());
}

// A built-in document-size preset of that name and size, in a system data
// folder of the test's own.
bool InstallSizePreset(QTemporaryDir const& system, QString const& name, double width, double height)
{
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    QString const presets = system.filePath("Brackenfold/Amplon 3/Size-Presets");
    if (!QDir().mkpath(presets))
        return false;
    FilterParameters preset;
    QString const locale = QLocale::system().name();
    preset.insert(keys::SettingNames, QVariantMap{{locale, name}});
    preset.insert(keys::SettingCategories, QVariantMap{{locale, QString()}});
    preset.insert(keys::SettingDescriptions, QVariantMap{{locale, QString()}});
    preset.insert(keys::Width, width);
    preset.insert(keys::Height, height);
    return SettingsFile::writeSettingsFile(presets + "/" + name + ".r1o", preset, "Size-Presets");
}

// "Poster", 900 x 600.
bool InstallPosterPreset(QTemporaryDir const& system)
{
    return InstallSizePreset(system, QStringLiteral("Poster"), 900.0, 600.0);
}

// "Square", 600 x 600, under "Crop Mode" 1: its crop of the 300 x 200
// photograph is the middle 200 x 200.
bool InstallCentredSquarePreset(QTemporaryDir const& system)
{
    QSettings().setValue("FilterDialog/Crop Mode", 1);
    return InstallSizePreset(system, QStringLiteral("Square"), 600.0, 600.0);
}

// A built-in setting with the given values, in a system data folder of the
// test's own.
bool InstallFactorySetting(QTemporaryDir const& system, QString const& category, QString const& name,
                           FilterParameters const& values)
{
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    QString const factory = system.filePath("Brackenfold/Amplon 3/Amplon");
    if (!QDir().mkpath(factory))
        return false;
    FilterParameters p = emptySettingParameters();
    SettingFiles::setSettingTexts(p, name, category, "");
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        p.insert(it.key(), it.value());
    return SettingsFile::writeSettingsFile(factory + "/" + SettingFiles::settingFileName(category, name), p, "Amplon");
}

// The neutral setting, "Factory Default", sharpening at 5.
bool InstallNeutralSetting(QTemporaryDir const& system)
{
    return InstallFactorySetting(system, QString(), QStringLiteral("Factory Default"), {{keys::SharpenAmount, 5}});
}

// "Soft" under "Portraits".
bool InstallSoftSetting(QTemporaryDir const& system, FilterParameters const& values)
{
    return InstallFactorySetting(system, QStringLiteral("Portraits"), QStringLiteral("Soft"), values);
}

// Picks a document-size preset from the box's menu, as a click on it does.
bool PickPreset(AmplonDialog& d, QString const& name)
{
    for (QAction* a : d.documentSizePresetBox->presetMenu()->actions())
        if (a->text() == name && a->isEnabled())
        {
            a->trigger();
            return true;
        }
    return false;
}

class StandaloneFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each run starts as a first one: no last setting remembered.
        QSettings().remove("FilterDialog");
        photo = dir.filePath("photo.jpg");
        RunTool("convert", {"-size", "300x200", "plasma:", "-quality", "95", photo});
        original = FileBytes(photo);
        ASSERT_FALSE(original.isEmpty());
        ShellMessages::setHandler([this](ShellMessages::Kind kind, QString const& text) {
            messages.append(text);
            kinds.append(kind);
            return kind == ShellMessages::Question ? answerYes : true;
        });
    }
    void TearDown() override { ShellMessages::setHandler(nullptr); }
    // A second photograph, 200 x 100, beside the first.
    QString SecondPhoto()
    {
        QString const second = dir.filePath("second.jpg");
        RunTool("convert", {"-size", "200x100", "plasma:", second});
        return second;
    }

    QTemporaryDir dir;
    QString photo;
    QByteArray original;
    QStringList messages;
    QList<ShellMessages::Kind> kinds;
    bool answerYes = true;
};

} // namespace

// A run starts at the photograph's own size, "Original Size", saved beside
// the original at quality 90.
TEST_F(StandaloneFlowTest, OkAtTheOriginalSizeSavesBesideTheOriginal)
{
    StandaloneRun run({photo});
    ASSERT_EQ(run.dialog->imageList->count(), 1);
    EXPECT_EQ(Output(*run.dialog), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(run.result, 0);
    QString const out = dir.filePath("photo_enlarged.jpg");
    EXPECT_EQ(ToolTag(out, "-ImageSize"), QStringLiteral("300 200"));
    EXPECT_EQ(QString::fromUtf8(RunTool("identify", {"-format", "%Q", out})), QStringLiteral("90"));
    EXPECT_EQ(FileBytes(photo), original);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // A second run finds the first result and writes beside it, not over it.
    StandaloneRun again({photo});
    QTest::mouseClick(again.dialog->okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return again.rendered; }));
    EXPECT_TRUE(QFile::exists(dir.filePath("photo_enlarged (2).jpg")));
}

// Pixels with linked proportions: typing the width 450 gives the height 300;
// the quality typed is the file's.
TEST_F(StandaloneFlowTest, PixelSizeWithLinkedAspectAndQualityReachTheFile)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    // Resize mode links the sides.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    d.sizeView->unitCombo->setFocus();
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 300.0);
    TypeInto(d.sizeView->widthField, "450");
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->heightField), 300.0);
    TypeInto(d.qualityBox, "75");
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    QString const out = dir.filePath("photo_enlarged.jpg");
    EXPECT_EQ(ToolTag(out, "-ImageSize"), QStringLiteral("450 300"));
    EXPECT_EQ(QString::fromUtf8(RunTool("identify", {"-format", "%Q", out})), QStringLiteral("75"));
}

// Replacing asks first: No keeps the dialog open and writes nothing, Yes
// writes the enlargement over the original.
TEST_F(StandaloneFlowTest, ReplacingTheOriginalIsConfirmed)
{
    StandaloneRun run({photo});
    // On the button's own circle, not the empty end of its row.
    QTest::mouseClick(run.dialog->replaceButton, Qt::LeftButton, {}, QPoint(8, run.dialog->replaceButton->height() / 2));
    ASSERT_TRUE(run.dialog->replaceButton->isChecked());
    answerYes = false;
    QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(run.closed);
    EXPECT_EQ(FileBytes(photo), original);
    answerYes = true;
    QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(photo, "-ImageSize"), QStringLiteral("300 200"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
}

// While a render for the host runs, OK is off and does nothing.
TEST_F(StandaloneFlowTest, OkIsOffWhileARenderRuns)
{
    StandaloneRun run({photo});
    emit run.adapter.renderRunningChanged(true);
    EXPECT_FALSE(run.dialog->okButton->isEnabled());
    QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(run.closed);
    emit run.adapter.renderRunningChanged(false);
    EXPECT_TRUE(run.dialog->okButton->isEnabled());
}

TEST_F(StandaloneFlowTest, CancelWritesNothing)
{
    StandaloneRun run({photo});
    QTest::mouseClick(run.dialog->cancelButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.closed; }));
    EXPECT_FALSE(run.rendered);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
}

// A batch of three whose second file is unreadable: one load line in the
// one report, the other two saved.
TEST_F(StandaloneFlowTest, AnUnreadableFileOfABatchIsReportedOnce)
{
    QString const second = dir.filePath("broken.jpg");
    QFile::copy(photo, second);
    QString const third = dir.filePath("third.jpg");
    QFile::copy(photo, third);
    StandaloneRun run({photo, second, third});
    // Broken once the strip has drawn it, which would take a file broken
    // from the start out of the batch.
    int const secondID = run.dialog->imageList->fileIndexAt(1);
    ASSERT_TRUE(UiWait([&] { return !run.dialog->ThumbnailRender(secondID).drawn.isNull(); }, 20000));
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
    }
    QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Unable to load '" + second + "': The image may be corrupt.")) << messages[0].toStdString();
    EXPECT_EQ(messages[0].count('\n'), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("photo_enlarged.jpg")));
    EXPECT_TRUE(QFile::exists(dir.filePath("third_enlarged.jpg")));
}

// The whole road: two photographs, a built-in setting picked, 200 % typed,
// the first one cropped by its corner, the batch stepped to the second, the
// setting saved as the user's own, OK. Each file is twice its whole image:
// a percentage is of the image, and the crop dragged within the output's
// proportions is enlarged to that size.
TEST_F(StandaloneFlowTest, SettingSizeCropBatchSaveAndOkGiveTheEnlargedFiles)
{
    QTemporaryDir system;
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    FilterParameters posters = emptySettingParameters();
    posters.insert(keys::ResizeUnit, 1);
    posters.insert(keys::WidthPercentage, 150.0);
    posters.insert(keys::HeightPercentage, 150.0);
    // A setting carries the pixels its percentages stand for.
    posters.insert(keys::Width, 450.0);
    posters.insert(keys::Height, 300.0);
    posters.insert(keys::SharpenAmount, 40);
    SettingFiles::setSettingTexts(posters, "Posters", "", "Half as large again");
    QString const factory = system.filePath("Brackenfold/Amplon 3/Amplon");
    ASSERT_TRUE(QDir().mkpath(factory));
    ASSERT_TRUE(SettingsFile::writeSettingsFile(factory + "/Posters.r1o", posters, "Amplon"));
    QString const portrait = dir.filePath("portrait.jpg");
    RunTool("convert", {"-size", "240x320", "gradient:red-blue", portrait});

    StandaloneRun run({photo, portrait});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->count(), 2);
    // The portrait's own size is measured off the GUI thread: until it is
    // known, a change takes the setting's crop as it stands.
    int const portraitId = run.adapter.imageIDs().at(1);
    ASSERT_TRUE(UiWait([&] {
        return d.originalSizeCache.contains(portraitId) ||
               parameterAsInt(run.adapter.imageParameters(portraitId), keys::OriginalWidth) > 0;
    }));
    QTreeWidgetItem* item = d.factorySettings->findSettingItem("Posters", "");
    ASSERT_TRUE(item);
    d.factorySettings->setCurrentItem(item);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 150.0);
    EXPECT_EQ(run.filter->currentParameters.value(keys::SharpenAmount), QVariant(40));
    // Resize mode links the sides.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "200");
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->heightField), 200.0);

    // The crop mode, then the bottom-right corner dragged half the image
    // to the left: along the diagonal it stops at 0.75 of each side.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    CropPreview& view = *d.cropPreview;
    QRectF const scene = view.scene()->sceneRect();
    ASSERT_EQ(scene.size(), QSizeF(300, 200));
    QPoint const corner = view.viewPointOf(scene.bottomRight());
    QPoint const to = view.viewPointOf(QPointF(150, 200));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, corner);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    InPreviewCropRectangle::Fractions const crop = view.cropItem()->cropRect();
    EXPECT_NEAR(crop.width, 0.75, 0.01);
    EXPECT_NEAR(crop.height, 0.75, 0.01);
    // What is kept, enlarged to twice the whole image, as the report says:
    // in percent, of the whole image, as the fields.
    IntRect const kept = CroppedSourceArea(run.filter->currentParameters, IntRect(0, 0, 300, 200), 0, Vector2<double>(0.5, 0.5));
    QString const expectedFirst = QStringLiteral("600 400");
    EXPECT_NEAR(kept.Width(), 225, 3);
    EXPECT_EQ(Output(d), QStringLiteral("600 x 400 pixels (from %1 x %2)").arg(kept.Width()).arg(kept.Height()));
    ASSERT_TRUE(UiWait([&] { return d.report->outputWidth->text() == "600"; }));
    EXPECT_EQ(d.report->outputHeight->text(), QStringLiteral("400"));
    EXPECT_EQ(d.report->sourceWidth->text().toStdString(), "300");
    EXPECT_EQ(d.report->widthPercent->text().toStdString(), "200%");

    // The second image keeps its whole area.
    QListWidgetItem* second = d.imageList->item(1);
    QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {}, d.imageList->visualItemRect(second).center());
    ASSERT_EQ(d.imageList->currentRow(), 1);
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    EXPECT_EQ(Output(d), QStringLiteral("480 x 640 pixels (from 240 x 320)"));

    // Saved as the user's own under the name typed.
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<EditSettingsDlg*>(modal);
        ASSERT_TRUE(dialog);
        dialog->nameEdit->selectAll();
        QTest::keyClicks(dialog->nameEdit, "Twice");
        QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    });
    EXPECT_TRUE(d.windowTitle().endsWith(" (modified)")) << d.windowTitle().toStdString();
    QTest::mouseClick(d.saveSettingButton, Qt::LeftButton);
    // The title names the saved setting, no longer modified.
    EXPECT_TRUE(d.windowTitle().endsWith(" | Twice")) << d.windowTitle().toStdString();
    QString const saved = run.filter->userSettingsFolder() + "/Amplon/Twice.r1o";
    FilterParameters back = emptySettingParameters();
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(saved, back));
    EXPECT_DOUBLE_EQ(back.value(keys::WidthPercentage).toDouble(), 200.0);
    EXPECT_EQ(back.value(keys::ResizeUnit), QVariant(1));
    EXPECT_TRUE(d.userSettings->findSettingItem("Twice", ""));

    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), expectedFirst);
    EXPECT_EQ(ToolTag(dir.filePath("portrait_enlarged.jpg"), "-ImageSize"), QStringLiteral("480 640"));
    QFile::remove(saved);
    qunsetenv("XDG_DATA_DIRS");
}

// Each change is one undo step, each key of a typed size too; Ctrl+Z and
// Ctrl+Y walk them, a change after an undo drops what was undone, and an
// unchanged state adds nothing.
TEST_F(StandaloneFlowTest, UndoAndRedoWalkTheFinishedChanges)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.undoSize(), 1);
    // Resize mode links the sides: the mode is the second step.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    ASSERT_EQ(d.undoSize(), 2);
    // "4", "45", "450": a step each.
    TypeInto(d.sizeView->widthField, "450");
    EXPECT_EQ(d.undoSize(), 5);
    d.AddStepToUndoStack();
    EXPECT_EQ(d.undoSize(), 5);
    d.activateWindow();
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 45.0);
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 300.0);
    EXPECT_EQ(d.undoPosition(), 3);
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier); // nothing older
    EXPECT_EQ(d.undoPosition(), 4);
    for (int step = 0; step < 4; ++step)
        QTest::keyClick(d.imageList, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 450.0);
    EXPECT_EQ(Output(d), QStringLiteral("450 x 300 pixels (from 300 x 200)"));
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    // The undone "450" is dropped; "3" (held at 4 pixels), "37" and "375"
    // follow "45".
    TypeInto(d.sizeView->widthField, "375");
    EXPECT_EQ(d.undoSize(), 7);
    EXPECT_EQ(d.undoPosition(), 0);
    QTest::keyClick(d.imageList, Qt::Key_Y, Qt::ControlModifier); // nothing newer
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 375.0);
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("375 250"));
}

// Undoing a change goes back to the setting it was made on: "Your
// settings" shows that setting chosen again and the title names it
// unmodified; redoing the change leaves no setting chosen.
TEST_F(StandaloneFlowTest, UndoAndRedoShowTheRestoredSettingInItsList)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    QString const folder = run.filter->userSettingsFolder() + "/Amplon";
    ASSERT_TRUE(QDir().mkpath(folder));
    FilterParameters mine = emptySettingParameters();
    SettingFiles::setSettingTexts(mine, "Mine", "", "");
    mine.insert(keys::SharpenAmount, 40);
    ASSERT_TRUE(SettingsFile::writeSettingsFile(folder + "/Mine.r1o", mine, "Amplon"));
    d.userSettings->PopulateList();
    ASSERT_TRUE(UiWait([&] { return !d.userSettings->isListing(); }));
    QTreeWidgetItem* item = d.userSettings->findSettingItem("Mine", "");
    ASSERT_TRUE(item);
    d.userSettings->scrollToItem(item);
    QTest::mouseClick(d.userSettings->viewport(), Qt::LeftButton, {}, d.userSettings->visualItemRect(item).center());
    ASSERT_EQ(d.userSettings->currentItem(), item);
    QString const unmodified = QStringLiteral("Lumivane Software Amplon 3 | Amplon | Mine");
    ASSERT_EQ(d.windowTitle(), unmodified) << d.windowTitle().toStdString();

    TypeInto(d.sizeView->widthField, "450");
    ASSERT_EQ(d.windowTitle(), unmodified + " (modified)") << d.windowTitle().toStdString();
    ASSERT_EQ(d.userSettings->currentItem(), nullptr);

    // A step for each key typed.
    d.activateWindow();
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 300.0);
    EXPECT_EQ(d.windowTitle(), unmodified) << d.windowTitle().toStdString();
    ASSERT_TRUE(d.userSettings->currentItem());
    EXPECT_EQ(d.userSettings->currentItem()->text(0), QStringLiteral("Mine"));

    QTest::keyClick(d.imageList, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 4.0);
    EXPECT_EQ(d.windowTitle(), unmodified + " (modified)") << d.windowTitle().toStdString();
    EXPECT_EQ(d.userSettings->currentItem(), nullptr);
    QFile::remove(folder + "/Mine.r1o");
}

// Period and comma step through the built-in settings, except in a field,
// where they are typed.
TEST_F(StandaloneFlowTest, PeriodAndCommaStepTheSettingsOutsideFields)
{
    QTemporaryDir system;
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    QString const factory = system.filePath("Brackenfold/Amplon 3/Amplon");
    ASSERT_TRUE(QDir().mkpath(factory));
    for (auto const& s : {std::make_pair("A", 110.0), std::make_pair("B", 120.0)})
    {
        FilterParameters p = emptySettingParameters();
        p.insert(keys::ResizeUnit, 1);
        p.insert(keys::WidthPercentage, s.second);
        p.insert(keys::HeightPercentage, s.second);
        p.insert(keys::Width, 3.0 * s.second);
        p.insert(keys::Height, 2.0 * s.second);
        SettingFiles::setSettingTexts(p, s.first, "", "");
        ASSERT_TRUE(SettingsFile::writeSettingsFile(factory + "/" + s.first + ".r1o", p, "Amplon"));
    }
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    d.activateWindow();
    // The built-in list is not shown: the window selects in it.
    d.factorySettings->setCurrentItem(d.factorySettings->findSettingItem("A", ""));
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 110.0);
    // Away from the fields: the crop's view, where nothing is typed.
    d.cropPreview->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), d.cropPreview);
    QTest::keyClick(d.cropPreview, Qt::Key_Period);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 120.0);
    QTest::keyClick(d.cropPreview, Qt::Key_Comma);
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 110.0);
    d.suffixEdit->setFocus();
    QTest::keyClick(d.suffixEdit, Qt::Key_Period);
    EXPECT_EQ(d.suffixEdit->text(), QStringLiteral("_enlarged."));
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 110.0);
    qunsetenv("XDG_DATA_DIRS");
}

// The help menu offers the about box; a left click anywhere closes it, a
// right click does not. Ctrl+Q cancels the run.
TEST_F(StandaloneFlowTest, AboutBoxFromTheHelpMenuAndCtrlQCancels)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    QStringList entries;
    for (QAction* a : d.helpMenu->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Online Help...", "", "Preferences...", "About Amplon...", "", "Cancel and Close"}));
    // Each entry lists its keys.
    EXPECT_EQ(d.helpMenu->actions().at(0)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_F1), QKeySequence(QStringLiteral("Ctrl+/"))}));
    EXPECT_EQ(d.helpMenu->actions().at(2)->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(d.helpMenu->actions().at(5)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    bool closedByLeft = false, openAfterRight = false;
    QString qtVersion;
    WhenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QDialog*>(modal);
        ASSERT_TRUE(box);
        qtVersion = static_cast<AboutBox*>(box)->qtVersionLabel->text();
        QTest::mouseClick(box, Qt::RightButton, {}, QPoint(5, 5));
        openAfterRight = box->isVisible();
        QTest::mouseClick(static_cast<AboutBox*>(box)->legalNotice, Qt::LeftButton);
        closedByLeft = !box->isVisible();
    });
    d.helpMenu->actions().at(3)->trigger();
    EXPECT_TRUE(openAfterRight);
    EXPECT_TRUE(closedByLeft);
    EXPECT_EQ(qtVersion, QStringLiteral("Qt Version: <b>%1</b>").arg(qVersion()));

    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(d.imageList, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(UiWait([&] { return run.closed; }, 5000));
    EXPECT_TRUE(d.cancelled());
    EXPECT_FALSE(run.rendered);
}

// Under de_DE the size fields still take a point: "150.5" is 150.5 %.
TEST_F(StandaloneFlowTest, SizeDecimalsTypedWithAPointUnderAGermanDesktop)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    // Resize mode links the sides.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    run.dialog->sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Percent));
    TypeInto(run.dialog->sizeView->widthField, "150.5");
    EXPECT_DOUBLE_EQ(Shown(run.dialog->sizeView->widthField), 150.5);
    EXPECT_EQ(Output(*run.dialog), QStringLiteral("452 x 301 pixels (from 300 x 200)"));
    QLocale::setDefault(QLocale::c());
}

// Preferences from Ctrl+K: nothing stored shows "Smart Crop" and a
// duplicate box that a run on files cannot use; OK writes the mode chosen
// and turns progressive preview off.
TEST_F(StandaloneFlowTest, PreferencesKeepTheCropModeAndTurnProgressivePreviewOff)
{
    QSettings().remove("FilterDialog");
    QSettings().setValue("Favor Speed Factor", 250);
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    bool smart = false, duplicateOff = false, progressiveHidden = false;
    int speed = -1;
    WhenModalOpens([&](QWidget* modal) {
        auto* prefs = qobject_cast<AmplonPreferencesDialog*>(modal);
        ASSERT_TRUE(prefs);
        smart = prefs->cropModeBox->currentIndex() == 0 && prefs->cropModeBox->currentText() == "Smart Crop";
        duplicateOff = !prefs->duplicateBox->isEnabled() && !prefs->duplicateBox->isChecked();
        progressiveHidden = prefs->progressivePreviewBox->isHidden() && !prefs->progressivePreviewBox->isChecked();
        speed = prefs->speedSlider->value();
        prefs->cropModeBox->setFocus();
        QTest::keyClick(prefs->cropModeBox, Qt::Key_Down);
        QTest::keyClick(prefs, Qt::Key_Return);
    });
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(d.imageList, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(smart);
    EXPECT_TRUE(duplicateOff);
    EXPECT_TRUE(progressiveHidden);
    EXPECT_EQ(speed, 100);
    QSettings settings;
    EXPECT_EQ(settings.value("FilterDialog/Crop Mode").toInt(), 1);
    EXPECT_EQ(settings.value("FilterDialog/Duplicate").toBool(), false);
    EXPECT_EQ(settings.value("FilterDialog/Amplon/Use Progressive Preview").toBool(), false);
    EXPECT_EQ(settings.value("Favor Speed Factor").toInt(), 100);
}

// A stored crop mode other than 0 or 1 is the centre crop the window
// applies for it: the preferences show "Center Crop", and OK with the box
// untouched leaves the stored value as it was; only a mode the user picks
// is written. The window places the crop as the box says, before and after.
TEST_F(StandaloneFlowTest, PreferencesShowTheCropModeInEffectAndWriteOnlyWhatWasChanged)
{
    struct Case
    {
        int stored;
        bool pick;          // the user picks the other mode with the keys
        QString shown;
        int written;
    } const cases[] = {
        {7, false, "Center Crop", 7},
        {-1, false, "Center Crop", -1},
        {7, true, "Center Crop", 0},
        {0, false, "Smart Crop", 0},
        {1, true, "Center Crop", 0},
    };
    FilterParameters measured;
    measured.insert(keys::SmartCropCenterX, 0.25);
    measured.insert(keys::SmartCropCenterY, 0.75);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.stored);
        QSettings().remove("FilterDialog");
        QSettings().setValue("FilterDialog/Crop Mode", c.stored);
        StandaloneRun run({photo});
        AmplonDialog& d = *run.dialog;
        int const shownImage = d.imageList->fileIndexAt(0);
        Vector2<double> const centre = c.stored == 0 ? Vector2<double>(0.25, 0.75) : Vector2<double>(0.5, 0.5);
        EXPECT_EQ(d.smartCropCenter(shownImage, measured), centre);
        QString shown;
        WhenModalOpens([&](QWidget* modal) {
            auto* prefs = qobject_cast<AmplonPreferencesDialog*>(modal);
            ASSERT_TRUE(prefs);
            shown = prefs->cropModeBox->currentText();
            if (c.pick)
            {
                prefs->cropModeBox->setFocus();
                QTest::keyClick(prefs->cropModeBox, Qt::Key_Up);
            }
            QTest::keyClick(prefs, Qt::Key_Return);
        });
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(d.imageList, Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(QSettings().value("FilterDialog/Crop Mode").toInt(), c.written);
        Vector2<double> const after = c.written == 0 ? Vector2<double>(0.25, 0.75) : Vector2<double>(0.5, 0.5);
        EXPECT_EQ(d.smartCropCenter(shownImage, measured), after);
        d.OnCancel();
    }
    QSettings().remove("FilterDialog");
}

// The crop mode is read with the window, not for every image: "Center
// Crop" chosen in the preferences takes effect in the window open, where a
// measured centre of interest placed the crop until then.
TEST_F(StandaloneFlowTest, TheCropModeSavedInThePreferencesTakesEffectInTheOpenWindow)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    FilterParameters measured;
    measured.insert(keys::SmartCropCenterX, 0.25);
    measured.insert(keys::SmartCropCenterY, 0.75);
    int const shown = d.imageList->fileIndexAt(0);
    EXPECT_EQ(d.smartCropCenter(shown, measured), Vector2<double>(0.25, 0.75));
    WhenModalOpens([](QWidget* modal) {
        auto* prefs = qobject_cast<AmplonPreferencesDialog*>(modal);
        ASSERT_TRUE(prefs);
        prefs->cropModeBox->setCurrentIndex(1);
        QTest::keyClick(prefs, Qt::Key_Return);
    });
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(d.imageList, Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(QSettings().value("FilterDialog/Crop Mode").toInt(), 1);
    EXPECT_EQ(d.smartCropCenter(shown, measured), Vector2<double>(0.5, 0.5));
    QSettings().remove("FilterDialog/Crop Mode");
}

// Pixels typed without the proportions fix the output's aspect: the crop
// takes the largest rectangle of it, here 300 x 100 on 300 x 200 (full
// width, half the height) around the middle with "Center Crop".
TEST_F(StandaloneFlowTest, FixedPixelSizeFitsTheCropAroundTheChosenCentre)
{
    QSettings().setValue("FilterDialog/Crop Mode", 1);
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    d.sizeView->unitCombo->setFocus();
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    TypeInto(d.sizeView->widthField, "900");
    TypeInto(d.sizeView->heightField, "300");
    InPreviewCropRectangle::Fractions const crop = d.cropPreview->cropItem()->cropRect();
    EXPECT_DOUBLE_EQ(crop.left, 0.0);
    EXPECT_DOUBLE_EQ(crop.width, 1.0);
    EXPECT_DOUBLE_EQ(crop.top, 0.25);
    EXPECT_DOUBLE_EQ(crop.height, 0.5);
    EXPECT_EQ(Output(d), QStringLiteral("900 x 300 pixels (from 300 x 100)"));
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("900 300"));
    QSettings().remove("FilterDialog/Crop Mode");
}

// All images are selected when they arrive: a setting picked on the first
// reaches the second with its own whole area; a click on one narrows the
// batch to it, so a later change stays there.
TEST_F(StandaloneFlowTest, ChangesReachTheSelectedImagesEachKeepingItsCrop)
{
    QString const second = dir.filePath("second.jpg");
    RunTool("convert", {"-size", "200x100", "plasma:", second});
    StandaloneRun run({photo, second});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->selectedItems().size(), 2);
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    // Cropping, the sides are free: both typed.
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Percent));
    TypeInto(d.sizeView->widthField, "300");
    TypeInto(d.sizeView->heightField, "300");
    int const secondID = d.imageList->item(1)->data(Qt::UserRole).toInt();
    FilterParameters const pasted = run.adapter.imageParameters(secondID);
    EXPECT_EQ(pasted.value(keys::ResizeUnit), QVariant(1));
    EXPECT_DOUBLE_EQ(pasted.value(keys::WidthPercentage).toDouble(), 300.0);
    EXPECT_DOUBLE_EQ(pasted.value(keys::CropRight).toDouble(), 1.0);
    // Its centre is its own, measured from its file off the GUI thread,
    // never the first one's.
    auto centreOfSecond = [&] {
        FilterParameters const p = run.adapter.imageParameters(secondID);
        return Vector2<double>(p.value(keys::SmartCropCenterX, -1.0).toDouble(),
                               p.value(keys::SmartCropCenterY, -1.0).toDouble());
    };
    ASSERT_TRUE(UiWait([&] { return centreOfSecond().x >= 0.0; }));
    LowPriorityAbort never;
    Vector2<double> const own = ImageMeasure::Of(second, true, never).centre;
    EXPECT_DOUBLE_EQ(centreOfSecond().x, own.x);
    EXPECT_DOUBLE_EQ(centreOfSecond().y, own.y);

    QListWidgetItem* item = d.imageList->item(1);
    QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {}, d.imageList->visualItemRect(item).center());
    ASSERT_EQ(d.imageList->selectedItems().size(), 1);
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    EXPECT_EQ(Output(d), QStringLiteral("600 x 300 pixels (from 200 x 100)"));
    // The second image's centre is its own, measured when it was shown.
    EXPECT_GE(run.filter->currentParameters.value(keys::SmartCropCenterX).toDouble(), 0.0);
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    FilterParameters const first = run.adapter.imageParameters(d.imageList->item(0)->data(Qt::UserRole).toInt());
    EXPECT_EQ(first.value(keys::RetargetMethod).toInt(), keys::RetargetCrop);
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("900 600"));
    EXPECT_EQ(ToolTag(dir.filePath("second_enlarged.jpg"), "-ImageSize"), QStringLiteral("600 300"));
}

// The zoom field over the preview: "50" shows the photograph at half its
// pixels, Ctrl+0 fits it again and the field follows.
TEST_F(StandaloneFlowTest, ZoomFieldSetsThePreviewZoomAndFitReturns)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    WideEnoughForTheToolBar(d);
    ASSERT_TRUE(d.zoomField);
    double const fitted = d.cropPreview->zoom();
    d.zoomField->setFocus();
    d.zoomField->selectAll();
    QTest::keyClicks(d.zoomField, "50");
    QTest::keyClick(d.zoomField, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(d.cropPreview->zoom(), 0.5);
    EXPECT_EQ(d.zoomField->text(), QStringLiteral("50.00%"));
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(d.imageList, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(d.cropPreview->zoom(), fitted);
    EXPECT_EQ(d.zoomField->text(), fitted < 1.0 ? QString::number(fitted * 100.0, 'f', 2) + "%"
                                                : QString::number(int(fitted * 100.0)) + "%");

    // Above 100 % is refused as it is typed: "200" stays "20"; the list
    // completes "12.5" with its "%".
    struct Typed
    {
        char const* keys;
        char const* field;
        double zoom;
    } const typed[] = {{"200", "20", 0.2}, {"12.5", "12.5%", 0.125}, {"33.333", "33.33", 0.3333}};
    for (Typed const& t : typed)
    {
        d.zoomField->setFocus();
        d.zoomField->selectAll();
        QTest::keyClicks(d.zoomField, t.keys);
        EXPECT_EQ(d.zoomField->text(), QString::fromLatin1(t.field)) << t.keys;
        QTest::keyClick(d.zoomField, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(d.cropPreview->zoom(), t.zoom) << t.keys;
    }
}

// The title names the setting and whether it was changed; a change leaves
// no list entry selected.
TEST_F(StandaloneFlowTest, TitleNamesTheSettingAndItsChange)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallSoftSetting(system, {}));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    // The first image's own size names the start's setting.
    QString const start = QStringLiteral("Lumivane Software Amplon 3 | Amplon | Original Size");
    EXPECT_TRUE(UiWait([&] { return d.windowTitle() == start; })) << d.windowTitle().toStdString();
    d.factorySettings->expandAll();
    QTreeWidgetItem* soft = d.factorySettings->findSettingItem("Soft", "Portraits");
    d.factorySettings->setCurrentItem(soft);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lumivane Software Amplon 3 | Amplon | Portraits | Soft"));
    TypeInto(d.sizeView->widthField, "450");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lumivane Software Amplon 3 | Amplon | Portraits | Soft (modified)"));
    EXPECT_EQ(d.factorySettings->currentItem(), nullptr);
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // A step for each key typed.
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lumivane Software Amplon 3 | Amplon | Portraits | Soft"));
    qunsetenv("XDG_DATA_DIRS");
}

// The start's title names the first image's setting, "Original Size",
// whether the image comes before the built-in list or after it; the list
// has no neutral setting to load.
TEST_F(StandaloneFlowTest, TheStartsTitleIsTheSameWhicheverOfImageAndListComesFirst)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallSoftSetting(system, {}));
    QString const expected = QStringLiteral("Lumivane Software Amplon 3 | Amplon | Original Size");
    for (bool const imageFirst : {false, true})
    {
        std::optional<UnshownRun> run;
        // One thread: what the pool was given runs in that order.
        PoolThreadCount oneThread(1);
        {
            HeldThreadPool pool;
            // The window reads its lists as it is made, then the image as
            // it is shown.
            run.emplace(photo);
            ASSERT_TRUE(run->showLoading());
            ASSERT_TRUE(run->dialog->factorySettings->isListing());
            // Read once more, behind the image: the earlier reading goes
            // unheard, so the image comes first.
            if (imageFirst)
            {
                ASSERT_TRUE(run->dialog->factorySettings->PopulateList());
            }
        }
        AmplonDialog& d = *run->dialog;
        bool const settled = UiWait([&] { return !d.isLoadingImage() && !d.factorySettings->isListing(); });
        oneThread.restore();
        ASSERT_TRUE(settled) << imageFirst;
        EXPECT_TRUE(UiWait([&] { return d.windowTitle() == expected; }))
            << imageFirst << ": " << d.windowTitle().toStdString();
        EXPECT_EQ(run->filter->currentParameters.value(keys::SettingName).toString(), QStringLiteral("Original Size"))
            << imageFirst;
    }
    qunsetenv("XDG_DATA_DIRS");
}

// A run that ends with OK is where the next one starts, at the photograph's
// own size; Cancel remembers nothing.
TEST_F(StandaloneFlowTest, TheNextRunStartsWithTheLastSettingOfAnOk)
{
    {
        StandaloneRun run({photo});
        TypeInto(run.dialog->sizeView->widthField, "250");
        TypeInto(run.dialog->sizeView->resolutionField, "240");
        QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
        ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    }
    {
        StandaloneRun run({photo});
        EXPECT_DOUBLE_EQ(Shown(run.dialog->sizeView->widthField), 300.0);
        EXPECT_EQ(run.dialog->sizeView->resolutionField->text(), QStringLiteral("240"));
        TypeInto(run.dialog->sizeView->resolutionField, "100");
        QTest::mouseClick(run.dialog->cancelButton, Qt::LeftButton);
        ASSERT_TRUE(UiWait([&] { return run.closed; }));
    }
    StandaloneRun run({photo});
    EXPECT_EQ(run.dialog->sizeView->resolutionField->text(), QStringLiteral("240"));
    EXPECT_EQ(Output(*run.dialog), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
}

// The setting a run is started with (amplon3 -s:FILE) is the window's
// start, not the last run's (900 x 600 here): the shipped 8K UHD size in
// pixels and 16 x 20 in print size in inches show in the fields, hold for
// the photograph once it is read, with a crop of their proportions, and the
// title names them unmodified; a setting of 250 % shows its percentages.
TEST_F(StandaloneFlowTest, TheSettingARunStartsWithIsShownAndHoldsForTheFirstPhotograph)
{
    QTemporaryDir shipped;
    ASSERT_TRUE(AmplonFactorySettings::write(shipped.path()));
    FilterParameters percent = emptySettingParameters();
    SettingFiles::setSettingTexts(percent, "Big", "", "");
    percent.insert(keys::ResizeUnit, 1);
    percent.insert(keys::WidthPercentage, 250.0);
    percent.insert(keys::HeightPercentage, 250.0);
    ASSERT_TRUE(SettingsFile::writeSettingsFile(dir.filePath("big.r1o"), percent, "Amplon"));
    struct Case
    {
        QString file;
        double width;
        double height;
        QString output;
        QString title;
        // A crop of 168.75 rows keeps 168 or 169 whole ones, by where the
        // photograph's centre of interest puts it.
        QString orOutput;
    } const cases[] = {
        {shipped.filePath("Size-Presets/Screen 05.r1o"), 7680, 4320, "7680 x 4320 pixels (from 300 x 168)",
         "Screen | 8K UHD 7680 x 4320", "7680 x 4320 pixels (from 300 x 169)"},
        {shipped.filePath("Size-Presets/Print 05.r1o"), 20, 16, "6000 x 4800 pixels (from 250 x 200)",
         "Print | 16 x 20 in", QString()},
        {dir.filePath("big.r1o"), 250, 250, "750 x 500 pixels (from 300 x 200)", "Big", QString()},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.file.toStdString());
        {
            FilterParameters stored = emptySettingParameters();
            SettingFiles::setSettingTexts(stored, "Poster", "", "");
            stored.insert(keys::Width, 900.0);
            stored.insert(keys::Height, 600.0);
            QSettings().setValue("FilterDialog/Amplon/last used", SettingsFile::writeSettingsXmlText(stored));
        }
        FilterParameters setting = emptySettingParameters();
        ASSERT_TRUE(SettingsFile::readSettingsFileParameters(c.file, setting));
        StandaloneRun run({photo}, [&setting](RunAdapter&) { GeneralFilter::instance()->runSetting = setting; });
        AmplonDialog& d = *run.dialog;
        EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), c.width);
        EXPECT_DOUBLE_EQ(Shown(d.sizeView->heightField), c.height);
        if (Output(d) != c.orOutput || c.orOutput.isEmpty())
            EXPECT_EQ(Output(d).toStdString(), c.output.toStdString());
        EXPECT_EQ(d.windowTitle().toStdString(), ("Lumivane Software Amplon 3 | Amplon | " + c.title).toStdString());
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
        ASSERT_TRUE(UiWait([&] { return run.closed; }));
    }
}

// A first run's window on the test platform's one screen of 800 x 600,
// where 800 x 600 at (100, 100) would leave its bottom off it: at (0, 0),
// 560 high, with room for a frame, and on the screen.
void ExpectTheFirstRunsPlace(QWidget const& window)
{
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    EXPECT_EQ(window.height(), 560);
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(window.geometry()))
        << window.width() << " x " << window.height() << " at " << window.x() << ", " << window.y();
}

// The window opens where it was left; a place kept for screens that are
// gone is not taken back.
TEST_F(StandaloneFlowTest, WindowPlaceComesBackOnlyOnTheSameScreens)
{
    {
        StandaloneRun run({photo});
        // Taller than the window's least height, which the layout holds.
        run.dialog->resize(1000, 900);
        run.dialog->move(40, 30);
        QTest::mouseClick(run.dialog->cancelButton, Qt::LeftButton);
        ASSERT_TRUE(UiWait([&] { return run.closed; }));
    }
    {
        StandaloneRun run({photo});
        EXPECT_EQ(run.dialog->size(), QSize(1000, 900));
        EXPECT_EQ(run.dialog->pos(), QPoint(40, 30));
        run.dialog->close();
    }
    // Kept on two screens, opened on the one of this run: at the first
    // run's place.
    QByteArray screens;
    QDataStream out(&screens, QIODevice::WriteOnly);
    out << 2 << QRect(0, 0, 800, 600) << QRect(800, 0, 800, 600);
    QSettings().setValue("FilterDialog/screens", screens);
    StandaloneRun run({photo});
    ExpectTheFirstRunsPlace(*run.dialog);
}

// A first run opens 800 x 600 at (100, 100), or what of it its screen holds
// with room for a window manager's frame (40 pixels). The settings on
// the left with Save under them, the preview, the controls pane as wide as
// its column and scroll bar, the tool bar in its row under the preview (not
// the window's top tool-bar area) and the buttons under the controls.
TEST_F(StandaloneFlowTest, AFirstRunOpensAtEightHundredBySixHundredWithTheToolBarUnderThePreview)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.screen()->availableGeometry(), QRect(0, 0, 800, 600));
    ExpectTheFirstRunsPlace(d);
    d.grab().save(UiGrab::keptPath(QStringLiteral("amplon-dialog-first-run")));
    ASSERT_TRUE(d.mainGrid);
    auto cell = [&](int row, int column) -> QObject* {
        QLayoutItem* item = d.mainGrid->itemAtPosition(row, column);
        if (!item)
            return nullptr;
        return item->widget() ? static_cast<QObject*>(item->widget()) : static_cast<QObject*>(item->layout());
    };
    EXPECT_EQ(cell(0, 0), d.leftColumn);
    EXPECT_EQ(cell(0, 1), d.previewContainer);
    EXPECT_EQ(cell(0, 4), d.rightColumn);
    EXPECT_EQ(cell(5, 0), d.saveSettingButton);
    EXPECT_EQ(cell(5, 1), static_cast<QObject*>(d.toolBarRow));
    EXPECT_EQ(cell(5, 4), d.buttonBar);
    EXPECT_EQ(d.toolBarArea(d.toolBar), Qt::NoToolBarArea) << "not a tool bar of the main window's own";
    EXPECT_TRUE(d.toolBar->isVisible());
    EXPECT_TRUE(d.saveSettingButton->isVisible());
    EXPECT_EQ(d.saveSettingButton->text(), QStringLiteral("Save"));
    int const u = d.modeSwitch->sizeHint().width();
    for (QWidget* group : {static_cast<QWidget*>(d.documentSizePresetBox),
                           d.findChild<QWidget*>(QStringLiteral("tuningGroup")),
                           d.findChild<QWidget*>(QStringLiteral("sharpenGroup"))})
    {
        EXPECT_EQ(group->minimumWidth(), u) << group->objectName().toStdString();
        EXPECT_EQ(group->maximumWidth(), u) << group->objectName().toStdString();
    }
    EXPECT_EQ(d.controlLayout->minimumWidth(),
              int(1.4 * d.controlsPage->verticalScrollBar()->sizeHint().width()) + u);
    EXPECT_EQ(d.controlLayout->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(d.ControlMinimumWidth(), 272);
    // Everything in the window: the preview, the OK button.
    for (QWidget const* shown : {static_cast<QWidget const*>(d.okButton), static_cast<QWidget const*>(d.cancelButton),
                                 static_cast<QWidget const*>(d.previewContainer)})
    {
        QRect const place(shown->mapTo(&d, QPoint(0, 0)), shown->size());
        EXPECT_TRUE(d.rect().contains(place)) << shown->objectName().toStdString();
    }
    EXPECT_GT(d.previewContainer->width(), 100);
}

// A print size: 300 x 200 pixels at 300 ppi are 1 x 0.667 inches. Typing
// "240" digit by digit keeps those inches, so the pixels shrink to 240 x 160
// in one undo step, and the file carries 240 ppi. Under a German desktop
// the point still types the decimals.
TEST_F(StandaloneFlowTest, ResolutionTypedDigitByDigitKeepsThePrintSizeInOneStep)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    EXPECT_EQ(d.sizeView->resolutionField->text(), QStringLiteral("300"));
    // Resize mode links the sides.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Inches));
    TypeInto(d.sizeView->widthField, "1");
    // Two decimals for inches.
    EXPECT_EQ(d.sizeView->heightField->text(), QStringLiteral("0.67"));
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    int const steps = d.undoSize();
    d.sizeView->resolutionField->setFocus();
    QTest::keyClick(d.sizeView->resolutionField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.sizeView->resolutionField, QStringLiteral("240"));
    // Nothing applies while typing: no 2 ppi on the way.
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    QTest::keyClick(d.sizeView->resolutionField, Qt::Key_Return);
    EXPECT_EQ(Output(d), QStringLiteral("240 x 160 pixels (from 300 x 200)"));
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 1.0);
    EXPECT_EQ(d.undoSize(), steps + 1);
    EXPECT_TRUE(GeneralFilter::instance()->currentParameters.value(keys::SettingModified).toBool());

    // Per centimetre shows 94.5 for 240 per inch and changes nothing.
    d.sizeView->resolutionUnitCombo->setCurrentIndex(1);
    EXPECT_EQ(d.sizeView->resolutionField->text(), QStringLiteral("94.5"));
    EXPECT_EQ(d.undoSize(), steps + 1);
    EXPECT_EQ(Output(d), QStringLiteral("240 x 160 pixels (from 300 x 200)"));

    // Undo brings 300 ppi back.
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    QTest::keyClick(d.imageList, Qt::Key_Y, Qt::ControlModifier);
    QLocale::setDefault(QLocale::c());

    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    QString const out = dir.filePath("photo_enlarged.jpg");
    EXPECT_EQ(ToolTag(out, "-ImageSize"), QStringLiteral("240 160"));
    EXPECT_EQ(ToolTag(out, "-XResolution"), QStringLiteral("240"));
}

// In pixels a new resolution keeps the pixels; a preset picked from the list
// applies at once.
TEST_F(StandaloneFlowTest, AResolutionPresetKeepsPixelSizes)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 300.0);
    int const at = d.sizeView->resolutionPresets->findText(QStringLiteral("240"));
    ASSERT_GE(at, 0);
    d.sizeView->resolutionPresets->setCurrentIndex(at);
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    EXPECT_DOUBLE_EQ(GeneralFilter::instance()->currentParameters.value(keys::ResizedResolution).toDouble(), 240.0);
    // Inches at 240 ppi: 300 pixels are 1.25 inches.
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Inches));
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("1.25"));
}

// A large photograph is read off the GUI thread: the window keeps turning
// its event loop meanwhile, a second click before the read ends wins, and a
// file that does not read leaves the batch with its message while the image
// shown stays.
TEST_F(StandaloneFlowTest, ImagesAreReadOffTheGuiThreadAndTheLastClickWins)
{
    QString const large = dir.filePath("large.tif");
    RunTool("convert", {"-size", "5000x4000", "gradient:red-blue", "-depth", "16", large});
    QString const small = dir.filePath("small.jpg");
    RunTool("convert", {"-size", "240x320", "gradient:red-blue", small});
    QString const broken = dir.filePath("broken.jpg");
    QFile::copy(small, broken);
    StandaloneRun run({photo, large, small, broken});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->count(), 4);
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    auto click = [&d](int row) {
        QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {},
                          d.imageList->visualItemRect(d.imageList->item(row)).center());
    };

    click(1);
    ASSERT_TRUE(d.isLoadingImage());
    // The image left is still the one shown while the next is read.
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    // The window's timer keeps ticking while the read runs, however slowly
    // a loaded machine turns either of them.
    int turns = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&turns] { ++turns; });
    ticks.start(1);
    ASSERT_TRUE(UiWait([&] { return turns > 3 || !d.isLoadingImage(); }));
    ticks.stop();
    EXPECT_GT(turns, 3);
    ASSERT_TRUE(d.isLoadingImage()) << "the large read ended before the second click";
    click(2);
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    // The large read has answered too, late.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    // Another photograph at "Original Size" is shown at its own size.
    EXPECT_EQ(Output(d), QStringLiteral("240 x 320 pixels (from 240 x 320)")) << Output(d).toStdString();
    EXPECT_EQ(run.adapter.currentImageName(), QStringLiteral("small.jpg")) << messages.join('|').toStdString();

    // Broken once the strip has drawn it, so that it is its load that
    // finds out.
    int const brokenID = d.imageList->fileIndexAt(3);
    ASSERT_TRUE(UiWait([&] { return !d.ThumbnailRender(brokenID).drawn.isNull(); }, 20000));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
    }
    click(3);
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith("Unable to load '" + broken + "'")) << messages[0].toStdString();
    EXPECT_EQ(d.imageList->count(), 3);
    EXPECT_EQ(run.adapter.currentImageName(), QStringLiteral("small.jpg"));
}

// The photograph the user goes to and that cannot be read leaves the batch;
// the one before it in the strip becomes current and is shown, not the one
// left nor the first.
TEST_F(StandaloneFlowTest, AClickedPhotographThatCannotBeReadGivesWayToTheOneBeforeIt)
{
    QStringList files{photo};
    for (char const* name : {"one.jpg", "two.jpg", "broken.jpg", "four.jpg"})
    {
        files.append(dir.filePath(name));
        RunTool("convert", {"-size", "240x320", "gradient:red-blue", files.last()});
    }
    StandaloneRun run(files);
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->count(), 5);
    ASSERT_EQ(run.adapter.currentImageName(), QStringLiteral("photo.jpg"));
    // Broken once the strip has drawn it, so that it is its load that
    // finds out.
    int const brokenID = d.imageList->fileIndexAt(3);
    ASSERT_TRUE(UiWait([&] { return !d.ThumbnailRender(brokenID).drawn.isNull(); }, 20000));
    {
        QFile f(files[3]);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
    }
    QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {},
                      d.imageList->visualItemRect(d.imageList->item(3)).center());
    ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 4 && !d.isLoadingImage(); }, 30000));
    ASSERT_TRUE(UiWait([&] { return run.adapter.currentImageName() == QStringLiteral("two.jpg"); }, 30000))
        << run.adapter.currentImageName().toStdString();
    EXPECT_EQ(d.imageList->currentRow(), 2);
    EXPECT_EQ(Output(d), QStringLiteral("240 x 320 pixels (from 240 x 320)")) << Output(d).toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith("Unable to load '" + files[3] + "'")) << messages[0].toStdString();
    UiGrab::of(d);
}

// The strip shows each photograph's own picture once its thumbnail, made on
// the pool, is there; until then the empty base square.
TEST_F(StandaloneFlowTest, TheStripShowsEachPhotographsThumbnail)
{
    QString const red = dir.filePath("red.jpg");
    RunTool("convert", {"-size", "400x300", "xc:red", red});
    StandaloneRun run({photo, red});
    AmplonDialog& d = *run.dialog;
    auto centre = [&d](int row) {
        QIcon const icon = d.imageList->item(row)->icon();
        QImage const picture = icon.pixmap(icon.actualSize(QSize(1000, 1000))).toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    QColor const empty = MultipleThumbnailsWidget::placeholderIcon(80).pixmap(80, 80).toImage().pixelColor(40, 40);
    ASSERT_TRUE(UiWait([&] { return centre(1) != empty; }, 20000));
    QColor const shown = centre(1);
    EXPECT_GT(shown.red(), 200);
    EXPECT_LT(shown.green(), 60);
    // The shown photograph's thumbnail waits for its own measure, and comes.
    EXPECT_TRUE(UiWait([&] { return d.imageList->pendingCount() == 0; }, 20000));
    EXPECT_NE(centre(0), empty);
    EXPECT_EQ(d.imageList->item(1)->toolTip(), red);
}

// A JPEG whose Exif orientation turns it (6: a quarter turn clockwise) is
// drawn in the strip as it is shown, upright: its stored 400 x 200 pixels,
// red on the left and blue on the right, stand twice as high as wide with
// red at the top, the shape of its picture in the preview and the file
// written.
TEST_F(StandaloneFlowTest, TheStripDrawsATurnedJpegUpright)
{
    QString const turned = dir.filePath("turned.jpg");
    RunTool("convert", {"-size", "200x200", "xc:red", "xc:blue", "+append", turned});
    RunTool("exiftool", {"-q", "-overwrite_original", "-Orientation#=6", "-n", turned});
    ASSERT_EQ(ToolTag(turned, "-Orientation").toStdString(), "6");
    StandaloneRun run({photo, turned});
    AmplonDialog& d = *run.dialog;
    int const id = run.adapter.imageIDs().at(1);
    ASSERT_TRUE(UiWait([&] { return !d.ThumbnailRender(id).drawn.isNull(); }, 20000));
    QImage const source = d.ThumbnailRender(id).drawn;
    EXPECT_GT(source.height(), source.width()) << source.width() << " x " << source.height();
    EXPECT_NEAR(double(source.height()) / source.width(), 2.0, 0.05);
    QColor const top = source.pixelColor(source.width() / 2, source.height() / 8);
    QColor const bottom = source.pixelColor(source.width() / 2, source.height() * 7 / 8);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
}

// Swap gives the other orientation once the proportions are free; Reset
// brings back the photograph's own size, 100 % or its pixels.
TEST_F(StandaloneFlowTest, SwapAndResetTheSides)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    // Resize mode links the sides; stretched they are free, and no crop
    // takes the typed proportions.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    EXPECT_FALSE(d.sizeView->swapButton->isEnabled());
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    ASSERT_TRUE(d.sizeView->swapButton->isEnabled());
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    TypeInto(d.sizeView->widthField, "900");
    EXPECT_EQ(Output(d), QStringLiteral("900 x 200 pixels (from 300 x 200)"));
    int const steps = d.undoSize();
    QTest::mouseClick(d.sizeView->swapButton, Qt::LeftButton);
    EXPECT_EQ(Output(d), QStringLiteral("200 x 900 pixels (from 300 x 200)"));
    EXPECT_EQ(d.undoSize(), steps + 1);
    QTest::mouseClick(d.sizeView->resetButton, Qt::LeftButton);
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Output(d), QStringLiteral("200 x 900 pixels (from 300 x 200)"));
}

// A run on one file that does not read says why, then that nothing is left,
// and closes as a cancel: nothing is written.
TEST_F(StandaloneFlowTest, AnOnlyImageThatDoesNotReadIsExplainedBeforeTheEnd)
{
    for (bool const cut : {false, true})
    {
        messages.clear();
        QString const broken = dir.filePath(cut ? "cut.jpg" : "broken.jpg");
        if (cut)
            WriteCutJpeg(broken, "plasma:fractal");
        else
        {
            QFile f(broken);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        StandaloneRun run({broken});
        ASSERT_TRUE(UiWait([&] { return run.closed; }, 10000)) << cut;
        EXPECT_TRUE(run.dialog->cancelled());
        ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].startsWith("Unable to load '" + broken + "': The image may be corrupt."))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[1].startsWith("None of the images could be read"));
        EXPECT_FALSE(run.rendered);
        // Besides the photo, only the broken files.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), cut ? 3 : 2);
    }
}

// A missing file named on the command line (-f:/nonexistent.jpg), with no
// last setting or a last one in percent: until the box says that nothing
// can be enlarged, the panel shows no size (no fields, no Resized column,
// no percentages) and OK stays off; Return does not start a run.
TEST_F(StandaloneFlowTest, WithNoImageThePanelShowsNoSizeAndOkStaysOff)
{
    QString const missing = dir.filePath("nonexistent.jpg");
    FilterParameters percent;
    percent.insert(keys::ResizeUnit, 1);
    percent.insert(keys::WidthPercentage, 250.0);
    percent.insert(keys::HeightPercentage, 250.0);
    percent.insert(keys::Width, 1920.0);
    percent.insert(keys::Height, 1280.0);
    for (bool const lastInPercent : {false, true})
    {
        SCOPED_TRACE(lastInPercent);
        QSettings().remove("FilterDialog");
        if (lastInPercent)
            QSettings().setValue("FilterDialog/Amplon/last used", SettingsFile::writeSettingsXmlText(percent));
        QStringList panels;
        AmplonDialog* shown = nullptr;
        ShellMessages::setHandler([&](ShellMessages::Kind, QString const& text) {
            if (shown)
            {
                AmplonResizeReportView const& r = *shown->report;
                panels.append(QStringList{shown->sizeView->widthField->text(), shown->sizeView->heightField->text(),
                                          r.outputWidth->text(), r.outputHeight->text(), r.widthPercent->text(),
                                          r.heightPercent->text(), shown->okButton->isEnabled() ? "on" : "off"}
                                  .join('|'));
                // Return while the box is up starts nothing.
                shown->OnOk();
            }
            messages.append(text);
            return true;
        });
        StandaloneRun run({missing}, {}, [&](AmplonDialog& d) { shown = &d; });
        ASSERT_TRUE(UiWait([&] { return run.closed; }, 10000));
        EXPECT_TRUE(run.dialog->cancelled());
        EXPECT_FALSE(run.rendered);
        ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[1].startsWith("None of the images could be read")) << messages[1].toStdString();
        ASSERT_EQ(panels.size(), 2);
        for (QString const& panel : panels)
            EXPECT_EQ(panel.toStdString(), "||||||off");
        messages.clear();
    }
}

// Sides typed and OK clicked while the first photograph is still being
// read (the pool held) are not dropped: the window says it reads it, then
// that OK waits for it; once it is shown the sides typed are its size
// (free sides in Crop & Resize: 600 x 300 of the 300 x 200 photograph) and
// OK writes it.
TEST_F(StandaloneFlowTest, SizesTypedAndOkClickedWhileTheFirstPhotographIsReadAreTakenOnceItIsShown)
{
    UnshownRun run(photo);
    ASSERT_TRUE(run.listed());
    AmplonDialog& d = *run.dialog;
    bool rendered = false;
    QObject::connect(&run.adapter, &IHostAdapter::RenderFiles, [&](QList<int> ids) {
        DiskBatch::Run(*run.filter, ids);
        rendered = true;
    });
    QObject::connect(&d, &FilterWindow::mainWindowClosed, [&] {
        if (!d.cancelled())
            run.adapter.onOK();
    });
    QLabel const* note = d.findChild<QLabel*>("waitNote");
    ASSERT_TRUE(note);
    {
        HeldThreadPool pool;
        ASSERT_TRUE(run.showLoading());
        TypeInto(d.sizeView->widthField, "600");
        TypeInto(d.sizeView->heightField, "300");
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text().toStdString(), "Reading 'photo.jpg'...");
        ASSERT_TRUE(d.okButton->isEnabled());
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        EXPECT_EQ(note->text().toStdString(), "OK waits for 'photo.jpg'.");
        EXPECT_TRUE(d.isVisible());
    }
    ASSERT_TRUE(UiWait([&] { return rendered; }, 30000));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize").toStdString(), "600 300");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// A damaged file of a batch, found by the strip, leaves the batch with its
// message while the photograph shown stays: cut short (a JPEG the strip's
// reader would fill up with grey, a TIFF), or not a picture at all. Their
// files are older than a write still going on.
TEST_F(StandaloneFlowTest, ADamagedFileLeavesTheBatchWithItsMessage)
{
    QString const cutJpeg = dir.filePath("cut.jpg"), cutTiff = dir.filePath("cut.tif"), junk = dir.filePath("junk.jpg");
    WriteCutJpeg(cutJpeg, "plasma:fractal");
    RunTool("convert", {"-size", "300x200", "gradient:red-blue", cutTiff});
    CutInHalf(cutTiff);
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    for (QString const& path : {cutJpeg, cutTiff, junk})
        AgeFile(path);
    StandaloneRun run({photo, cutJpeg, cutTiff, junk});
    AmplonDialog& d = *run.dialog;
    ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 1 && messages.size() == 3; }, 30000))
        << d.imageList->count() << " " << messages.join('|').toStdString();
    EXPECT_EQ(run.adapter.imageIDs().size(), 1);
    EXPECT_EQ(run.adapter.currentImageName(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(d.imageList->item(0)->toolTip(), photo);
    for (QString const& path : {cutJpeg, cutTiff, junk})
        EXPECT_TRUE(messages.filter("Unable to load '" + path + "'").size() == 1) << messages.join('|').toStdString();
    // Told while the window takes keys: as notices, which leave them where
    // they go.
    EXPECT_EQ(kinds.count(ShellMessages::Notice), 3);
    EXPECT_TRUE(d.okButton->isEnabled());
}

// One failed read is not a file's last word (a full table of open files, a
// network drive's moment): a TIFF that fails its first read and reads
// whole when read again keeps its place, drawn, with no message. Here the
// file is whole again by the second read.
TEST_F(StandaloneFlowTest, AFileThatFailsOnlyItsFirstReadStaysInTheBatch)
{
    QString const flaky = dir.filePath("flaky.tif");
    RunTool("convert", {"-size", "300x200", "xc:red", flaky});
    QByteArray const bytes = FileBytes(flaky);
    ASSERT_GT(bytes.size(), 1000);
    CutInHalf(flaky);
    AgeFile(flaky);
    StandaloneRun run({photo, flaky});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(run.adapter.imageIDs().size(), 2);
    int const id = run.adapter.imageIDs().last();
    ASSERT_TRUE(UiWait([&] { return d.foundDamagedOnce(id); }, 30000)) << messages.join('|').toStdString();
    EXPECT_EQ(d.imageList->count(), 2);
    {
        QFile f(flaky);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    AgeFile(flaky);
    auto centre = [&d] {
        QIcon const icon = d.imageList->item(1)->icon();
        QImage const picture = icon.pixmap(icon.actualSize(QSize(1000, 1000))).toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    // Drawn red: the file's own picture, not the placeholder.
    ASSERT_TRUE(UiWait([&] { return centre().red() > 200 && centre().green() < 60; }, 30000))
        << centre().name().toStdString() << " " << messages.join('|').toStdString();
    EXPECT_FALSE(d.foundDamagedOnce(id));
    EXPECT_EQ(d.imageList->count(), 2);
    EXPECT_EQ(run.adapter.imageIDs().size(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// A file not there yet, or still being written, keeps its place in the
// strip and is drawn when it has come.
TEST_F(StandaloneFlowTest, AFileStillToComeKeepsItsPlaceAndIsDrawnWhenItComes)
{
    QString const missing = dir.filePath("coming.jpg"), writing = dir.filePath("writing.jpg");
    QString const whole = dir.filePath("whole.jpg");
    RunTool("convert", {"-size", "400x300", "xc:red", whole});
    QByteArray const bytes = [&] {
        QFile f(whole);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_GT(bytes.size(), 200);
    auto write = [](QString const& path, QByteArray const& data) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
    };
    ASSERT_TRUE(write(writing, bytes.left(bytes.size() / 2)));
    StandaloneRun run({photo, missing, writing});
    AmplonDialog& d = *run.dialog;
    QColor const empty = MultipleThumbnailsWidget::placeholderIcon(80).pixmap(80, 80).toImage().pixelColor(40, 40);
    auto centre = [&d](int row) {
        QIcon const icon = d.imageList->item(row)->icon();
        QImage const picture = icon.pixmap(icon.actualSize(QSize(1000, 1000))).toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    // Both were read once and found wanting.
    ASSERT_TRUE(UiWait([&] { return !d.ThumbnailRender(d.imageList->fileIndexAt(0)).drawn.isNull(); }, 20000));
    ASSERT_TRUE(UiWait([&] { return d.imageList->pendingCount() == 0 && !d.isDrawingThumbnails(); }, 20000));
    EXPECT_EQ(centre(1), empty);
    EXPECT_EQ(centre(2), empty);
    ASSERT_TRUE(write(missing, bytes));
    ASSERT_TRUE(write(writing, bytes));
    for (int row : {1, 2})
    {
        ASSERT_TRUE(UiWait([&] { return centre(row) != empty; }, 20000)) << row;
        EXPECT_GT(centre(row).red(), 200) << row;
        EXPECT_LT(centre(row).green(), 60) << row;
    }
    EXPECT_EQ(d.imageList->count(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The tool bar's Upload opens the photo-sharing dialog over the selected
// photographs, or over all of them when none is selected, and without the
// service's key that dialog offers no upload and sends nothing.
TEST_F(StandaloneFlowTest, TheToolBarsUploadSharesTheSelectedPhotographs)
{
    qunsetenv("AMPLON_SHARING_KEY");
    QString const second = dir.filePath("second.jpg");
    ASSERT_TRUE(QFile::copy(photo, second));
    StandaloneRun run({photo, second});
    AmplonDialog& dialog = *run.dialog;
    WideEnoughForTheToolBar(dialog);
    ASSERT_NE(dialog.uploadButton, nullptr);
    EXPECT_TRUE(dialog.uploadButton->isVisible());
    QList<int> const all = run.adapter.imageIDs();
    ASSERT_EQ(all.size(), 2);

    auto uploadOffered = [&] {
        QList<int> offered;
        bool uploadOff = false;
        QTimer::singleShot(0, [&] {
            auto* sharing = qobject_cast<ToFlickrDialog*>(QApplication::activeModalWidget());
            if (!sharing)
                return;
            offered = sharing->imagesToUpload();
            uploadOff = !sharing->findChild<QPushButton*>(QStringLiteral("upload"))->isEnabled();
            sharing->reject();
        });
        QTest::mouseClick(dialog.uploadButton, Qt::LeftButton);
        EXPECT_TRUE(uploadOff);
        return offered;
    };
    dialog.imageList->selectAll();
    EXPECT_EQ(uploadOffered(), all);
    dialog.imageList->clearSelection();
    dialog.imageList->item(1)->setSelected(true);
    EXPECT_EQ(uploadOffered(), QList<int>({all.at(1)}));
    dialog.imageList->clearSelection();
    EXPECT_EQ(uploadOffered(), all);
    EXPECT_FALSE(run.rendered);
}

// The document-size presets hold the size panel: a built-in "Poster" of
// 900 x 600 pixels picked from the box's menu fills both fields, picked
// again after a typed change brings them back, the box names it, and OK
// renders that size.
TEST_F(StandaloneFlowTest, ADocumentSizePresetSizesThePanelAndTheRender)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallPosterPreset(system));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    ASSERT_TRUE(PickPreset(d, QStringLiteral("Poster")));
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("900"));
    EXPECT_EQ(d.sizeView->heightField->text(), QStringLiteral("600"));
    // A typed change, then the preset shown picked again: its size is back.
    TypeInto(d.sizeView->widthField, "1200");
    EXPECT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    ASSERT_TRUE(PickPreset(d, QStringLiteral("Poster"))) << "the shown preset is offered again";
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("900"));
    EXPECT_EQ(d.sizeView->heightField->text(), QStringLiteral("600"));
    EXPECT_NE(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    EXPECT_EQ(d.documentSizePresetBox->comboBox()->itemText(0), QStringLiteral("Poster"));
    EXPECT_EQ(Output(d), QStringLiteral("900 x 600 pixels (from 300 x 200)"));
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("900 600"));
    qunsetenv("XDG_DATA_DIRS");
}

// A document-size preset loaded fits the crop to its proportions around the
// centre of interest (the middle under "Crop Mode" 1: 200 x 200 of 300 x 200
// from a sixth of the width), and the shown image's stored setting is the
// preset, unchanged, after a typed size had made it custom.
TEST_F(StandaloneFlowTest, ADocumentSizePresetFitsTheCropAndNamesTheImagesSetting)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallPosterPreset(system));
    ASSERT_TRUE(InstallCentredSquarePreset(system));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    TypeInto(d.sizeView->widthField, "450");
    ASSERT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    ASSERT_TRUE(PickPreset(d, QStringLiteral("Square")));
    InPreviewCropRectangle::Fractions const crop = d.cropPreview->cropItem()->cropRect();
    EXPECT_NEAR(crop.left, 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(crop.width, 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(crop.top, 0.0, 1e-6);
    EXPECT_NEAR(crop.height, 1.0, 1e-6);
    FilterParameters const stored = run.adapter.imageParameters(run.adapter.currentImageID());
    EXPECT_EQ(stored.value(keys::SettingName).toString(), QStringLiteral("Square"));
    EXPECT_FALSE(parameterAsBool(stored, keys::SettingModified));
    EXPECT_NEAR(parameterAsDouble(stored, keys::CropLeft), 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(parameterAsDouble(stored, keys::CropRight), 5.0 / 6.0, 1e-6);
    EXPECT_FALSE(d.windowTitle().contains("(modified)")) << d.windowTitle().toStdString();
    EXPECT_EQ(Output(d), QStringLiteral("600 x 600 pixels (from 200 x 200)"));
    qunsetenv("XDG_DATA_DIRS");
}

// A preset picked while the first image is still read holds once the image
// is shown: its size, the crop fitted to it (the middle 200 x 200 under
// "Crop Mode" 1) and the image's setting named after it, unchanged. Shown,
// the image once undid the preset to 600 x 400 over the whole picture.
TEST_F(StandaloneFlowTest, ADocumentSizePresetPickedWhileTheFirstImageIsReadHoldsOnceItIsShown)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallCentredSquarePreset(system));
    RunAdapter adapter;
    std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
    adapter.addFiles({photo});
    AmplonDialog d;
    ASSERT_TRUE(UiWait([&] {
        return d.documentSizePresetBox->isListed() && !d.documentSizePresetBox->listingPending() &&
               !d.userSettings->isListing();
    }));
    {
        HeldThreadPool pool;
        d.prepareToShow();
        d.show();
        QApplication::processEvents();
        ASSERT_TRUE(d.isLoadingImage());
        ASSERT_TRUE(PickPreset(d, QStringLiteral("Square")));
    }
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    InPreviewCropRectangle::Fractions const crop = d.cropPreview->cropItem()->cropRect();
    EXPECT_NEAR(crop.left, 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(crop.width, 2.0 / 3.0, 1e-6);
    EXPECT_EQ(Output(d), QStringLiteral("600 x 600 pixels (from 200 x 200)"));
    FilterParameters const stored = adapter.imageParameters(adapter.currentImageID());
    EXPECT_EQ(stored.value(keys::SettingName).toString(), QStringLiteral("Square"));
    EXPECT_FALSE(parameterAsBool(stored, keys::SettingModified));
    EXPECT_NEAR(parameterAsDouble(stored, keys::CropLeft), 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(parameterAsDouble(stored, keys::CropRight), 5.0 / 6.0, 1e-6);
    EXPECT_EQ(d.documentSizePresetBox->comboBox()->itemText(0), QStringLiteral("Square"));
    EXPECT_FALSE(d.windowTitle().contains("(modified)")) << d.windowTitle().toStdString();
    qunsetenv("XDG_DATA_DIRS");
}

// A loaded setting of another size than the preset shown makes the box
// custom, and every selected image takes that custom choice with the
// setting, not only the shown one.
TEST_F(StandaloneFlowTest, ALoadedSettingOffThePresetNamesTheCustomChoiceOnEverySelectedImage)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallPosterPreset(system));
    StandaloneRun run({photo, SecondPhoto()});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->selectedItems().size(), 2);
    ASSERT_TRUE(PickPreset(d, QStringLiteral("Poster")));
    ASSERT_NE(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    int const other = d.imageList->fileIndexAt(1);
    ASSERT_NE(other, run.adapter.currentImageID());

    FilterParameters values = run.filter->currentParameters;
    values.insert(keys::Width, 1500.0);
    values.insert(keys::Height, 1000.0);
    ASSERT_EQ(run.filter->loadSettingAndNotify(values), 0);
    ASSERT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    std::string const shown = d.documentSizePresetBox->entry().Descriptor().toStdString();
    EXPECT_EQ(run.filter->currentParameters.value(keys::DocumentSize).toString().toStdString(), shown);
    EXPECT_EQ(run.adapter.imageParameters(other).value(keys::DocumentSize).toString().toStdString(), shown);
    qunsetenv("XDG_DATA_DIRS");
}

// "Enlargement Tuning" acts only while enlarging: off at the photograph's
// own size, on once a larger width is typed; the amount typed is the
// setting's.
TEST_F(StandaloneFlowTest, TuningSlidersAreOnOnlyWhileEnlarging)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    EXPECT_FALSE(d.sharpenEdges->isEnabled());
    EXPECT_FALSE(d.addGrain->isEnabled());
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "450");
    ASSERT_TRUE(d.sharpenEdges->isEnabled());
    EXPECT_TRUE(d.addGrain->isEnabled());
    TypeInto(d.sharpenEdges->spinBox, "40");
    EXPECT_EQ(run.filter->currentParameters.value(keys::SharpenAmount).toInt(), 40);
    // Back below the original: off again.
    TypeInto(d.sizeView->widthField, "150");
    EXPECT_FALSE(d.sharpenEdges->isEnabled());
}

// Each photograph keeps its own setting: back on one, the size box names
// its preset (changed or not) and the mode and tuning controls show its
// values, not those of the photograph shown before.
TEST_F(StandaloneFlowTest, EachPhotographShowsItsOwnPresetModeAndSliders)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallPosterPreset(system));
    QString const second = dir.filePath("second.jpg");
    RunTool("convert", {"-size", "200x100", "plasma:", second});
    StandaloneRun run({photo, second});
    AmplonDialog& d = *run.dialog;
    auto show = [&](int row) {
        QListWidgetItem* item = d.imageList->item(row);
        QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {}, d.imageList->visualItemRect(item).center());
        ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    };
    auto boxText = [&] { return d.documentSizePresetBox->comboBox()->itemText(0); };

    // The second photograph alone: stretched, its own width, edges 40.
    show(1);
    ASSERT_EQ(d.imageList->selectedItems().size(), 1);
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "500");
    TypeInto(d.sharpenEdges->spinBox, "40");
    EXPECT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);

    // The first: the poster preset, cropped, edges 60.
    show(0);
    EXPECT_EQ(boxText(), QStringLiteral("Original Size"));
    EXPECT_NE(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    EXPECT_EQ(d.sharpenEdges->spinBox->value(), 25) << "its own, the setting's default, not 40";
    ASSERT_TRUE(PickPreset(d, QStringLiteral("Poster")));
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    TypeInto(d.sharpenEdges->spinBox, "60");

    show(1);
    EXPECT_EQ(d.modeSwitch->button(keys::RetargetStretch)->isChecked(), true);
    EXPECT_EQ(d.sharpenEdges->spinBox->value(), 40);
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("500"));
    EXPECT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Custom) << "its size was typed";

    show(0);
    EXPECT_EQ(d.modeSwitch->button(keys::RetargetCrop)->isChecked(), true);
    EXPECT_EQ(d.sharpenEdges->spinBox->value(), 60);
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("900"));
    EXPECT_EQ(d.documentSizePresetBox->entry().displayName, QStringLiteral("Poster"));
    qunsetenv("XDG_DATA_DIRS");
}

// Clicking the setting shown again, after a change, brings its values back.
TEST_F(StandaloneFlowTest, RePickingTheShownSettingRestoresItsValues)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallSoftSetting(system, {{keys::SharpenAmount, 70}}));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    d.factorySettings->expandAll();
    auto clickSoft = [&] {
        QTreeWidgetItem* soft = d.factorySettings->findSettingItem("Soft", "Portraits");
        // Picked again, it loads again.
        d.factorySettings->clearSelection();
        d.factorySettings->setCurrentItem(soft);
    };
    clickSoft();
    EXPECT_EQ(run.filter->currentParameters.value(keys::SharpenAmount).toInt(), 70);
    TypeInto(d.sizeView->widthField, "450");
    TypeInto(d.sharpenEdges->spinBox, "10");
    ASSERT_EQ(run.filter->currentParameters.value(keys::SharpenAmount).toInt(), 10);
    clickSoft();
    EXPECT_EQ(run.filter->currentParameters.value(keys::SharpenAmount).toInt(), 70);
    EXPECT_EQ(d.sharpenEdges->spinBox->value(), 70);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lumivane Software Amplon 3 | Amplon | Portraits | Soft"));
    qunsetenv("XDG_DATA_DIRS");
}

// The controls sit on one scrolling page: at 1,000 px the window keeps its
// width and nothing of the page is cut off at the side; a short window
// scrolls the page instead of squeezing it.
TEST_F(StandaloneFlowTest, TheControlsPageFitsAThousandPixelWindowAndScrolls)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    ASSERT_TRUE(d.controlLayout && d.controlsPage);
    EXPECT_EQ(d.controlLayout->mode(), ControlLayoutWidget::SinglePage);
    EXPECT_EQ(d.controlLayout->currentTab(), 0);
    EXPECT_EQ(d.controlsPage->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(d.controlsPage->isAncestorOf(d.modeSwitch));
    EXPECT_TRUE(d.controlsPage->isAncestorOf(d.okButton) == false) << "OK and Cancel stay in sight";
    for (QSize const size : {QSize(1000, 640), QSize(1100, 640)})
    {
        d.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(d.width(), size.width());
        // Every control of the page's column lies within its view; only the
        // page's own margin beside them may pass under the scroll bar.
        QWidget const* view = d.controlsPage->viewport();
        for (char const* name : {"modeSwitch", "documentSizePresetBox", "tuningGroup", "sharpenGroup", "saveGroup",
                                 "resetAllControls"})
        {
            auto const* control = d.findChild<QWidget*>(QLatin1String(name));
            ASSERT_TRUE(control) << name;
            EXPECT_LE(control->mapTo(view, QPoint(control->width(), 0)).x(), view->width()) << name << size.width();
        }
        EXPECT_LE(d.controlsPage->mapTo(&d, QPoint(d.controlsPage->width(), 0)).x(), d.width()) << size.width();
    }
    d.grab().save(UiGrab::keptPath(QStringLiteral("amplon-dialog-1000")));
    // Shorter than its controls: the page scrolls.
    EXPECT_GT(d.controlsPage->widget()->height(), d.controlsPage->viewport()->height());
    EXPECT_GT(d.controlsPage->verticalScrollBar()->maximum(), 0);
}

// A wheel scroll of the controls page over the output-sharpening Device and
// Amount, the size unit, a tuning slider and its field changes none of them:
// the page scrolls. A combo given the focus takes the wheel, and the page
// stays.
TEST_F(StandaloneFlowTest, TheWheelScrollsThePageOverItsControlsAndTurnsOnlyAFocusedOne)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    d.resize(1000, 640);
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QScrollBar* bar = d.controlsPage->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    auto value = [](QWidget* control) -> QVariant {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->currentIndex();
        if (auto* slider = qobject_cast<QSlider*>(control))
            return slider->value();
        return static_cast<QAbstractSpinBox*>(control)->text();
    };
    // One notch over the control's middle, down unless the page is at its end.
    auto turnOver = [&](QWidget* control) {
        int const delta = bar->value() == bar->maximum() ? 120 : -120;
        UiInput::turnAt(&d, control->mapToGlobal(control->rect().center()), delta);
        QApplication::processEvents();
    };
    QList<QWidget*> const controls = {d.sharpenView->typeBox, d.sharpenView->amountBox, d.sizeView->unitCombo,
                                      d.sharpenEdges->slider, d.sharpenEdges->field};
    for (QWidget* control : controls)
    {
        SCOPED_TRACE(control->metaObject()->className());
        d.controlsPage->ensureWidgetVisible(control);
        QApplication::processEvents();
        QTest::qWait(100);
        QVariant const before = value(control);
        int const scrolled = bar->value();
        turnOver(control);
        EXPECT_EQ(value(control), before);
        EXPECT_NE(bar->value(), scrolled);
        EXPECT_FALSE(control->hasFocus());
    }

    QComboBox* device = d.sharpenView->typeBox;
    d.controlsPage->ensureWidgetVisible(device);
    QApplication::processEvents();
    QTest::qWait(WheelGuard::RestMilliseconds + 100);
    device->setFocus(Qt::TabFocusReason);
    int const index = device->currentIndex();
    int const scrolled = bar->value();
    UiInput::turnAt(&d, device->mapToGlobal(device->rect().center()), index + 1 < device->count() ? -120 : 120);
    QApplication::processEvents();
    EXPECT_NE(device->currentIndex(), index);
    EXPECT_EQ(bar->value(), scrolled);
}

// Cropping to a fixed square on two photographs of other proportions: the
// other one, whose size is known, gets a square crop of its own; both
// files come out square.
TEST_F(StandaloneFlowTest, AFixedSizePastedOntoAnotherPhotographRefitsItsCrop)
{
    QString const second = dir.filePath("second.jpg");
    RunTool("convert", {"-size", "200x100", "plasma:", second});
    StandaloneRun run({photo, second});
    AmplonDialog& d = *run.dialog;
    // The second is seen (its size known), then both are selected again
    // with it shown.
    QListWidgetItem* item = d.imageList->item(1);
    QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {}, d.imageList->visualItemRect(item).center());
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    QListWidgetItem* first = d.imageList->item(0);
    QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      d.imageList->visualItemRect(first).center());
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    ASSERT_EQ(d.imageList->selectedItems().size(), 2);
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "600");
    TypeInto(d.sizeView->heightField, "600");
    int const shown = run.adapter.currentImageID();
    int const other = d.imageList->item(0)->data(Qt::UserRole).toInt() == shown
                          ? d.imageList->item(1)->data(Qt::UserRole).toInt()
                          : d.imageList->item(0)->data(Qt::UserRole).toInt();
    FilterParameters const pasted = run.adapter.imageParameters(other);
    int const W0 = parameterAsInt(pasted, keys::OriginalWidth), H0 = parameterAsInt(pasted, keys::OriginalHeight);
    ASSERT_GT(W0, 0);
    double const w = (pasted.value(keys::CropRight).toDouble() - pasted.value(keys::CropLeft).toDouble()) * W0;
    double const h = (pasted.value(keys::CropBottom).toDouble() - pasted.value(keys::CropTop).toDouble()) * H0;
    EXPECT_NEAR(w / h, 1.0, 0.01) << w << " x " << h << " of " << W0 << " x " << H0;
    EXPECT_DOUBLE_EQ(parameterAsDouble(pasted, keys::Width), 600.0);
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("600 600"));
    EXPECT_EQ(ToolTag(dir.filePath("second_enlarged.jpg"), "-ImageSize"), QStringLiteral("600 600"));
}

namespace {

// The sides of a crop in pixels of an image of W0 x H0.
QSizeF CropPixels(FilterParameters const& p)
{
    double const W0 = parameterAsDouble(p, keys::OriginalWidth), H0 = parameterAsDouble(p, keys::OriginalHeight);
    return QSizeF((parameterAsDouble(p, keys::CropRight) - parameterAsDouble(p, keys::CropLeft)) * W0,
                  (parameterAsDouble(p, keys::CropBottom) - parameterAsDouble(p, keys::CropTop)) * H0);
}

int IdOfRow(AmplonDialog const& d, int row)
{
    return d.imageList->item(row)->data(Qt::UserRole).toInt();
}

} // namespace

// Four photographs of other sizes and formats, none but the first shown: a
// fixed square typed in the crop mode reaches each with a square crop of
// its own once its size has been read off the GUI thread, and every file
// comes out square.
TEST_F(StandaloneFlowTest, PhotographsNotShownYetGetTheFixedSizeWithACropOfItsProportions)
{
    struct Other
    {
        char const* name;
        int w, h;
    } const others[] = {{"wide.jpg", 400, 100}, {"tall.tif", 100, 300}, {"large.jpg", 1600, 1200}};
    QStringList files{photo};
    for (Other const& o : others)
    {
        files << dir.filePath(o.name);
        RunTool("convert", {"-size", QStringLiteral("%1x%2").arg(o.w).arg(o.h), "plasma:", "-type", "TrueColor",
                            files.last()});
    }
    StandaloneRun run(files);
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->selectedItems().size(), 4);
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "600");
    TypeInto(d.sizeView->heightField, "600");
    for (int row = 1; row < 4; ++row)
    {
        Other const& o = others[row - 1];
        int const id = IdOfRow(d, row);
        ASSERT_TRUE(UiWait([&] { return parameterAsInt(run.adapter.imageParameters(id), keys::OriginalWidth) > 0; }))
            << o.name;
        FilterParameters const p = run.adapter.imageParameters(id);
        EXPECT_EQ(parameterAsInt(p, keys::OriginalWidth), o.w) << o.name;
        EXPECT_EQ(parameterAsInt(p, keys::OriginalHeight), o.h) << o.name;
        EXPECT_EQ(d.originalSizeCache.value(id), QSize(o.w, o.h)) << o.name;
        EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Width), 600.0) << o.name;
        EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Height), 600.0) << o.name;
        // The largest square of the image, around its own centre.
        QSizeF const crop = CropPixels(p);
        EXPECT_NEAR(crop.width(), std::min(o.w, o.h), 0.5) << o.name;
        EXPECT_NEAR(crop.height(), std::min(o.w, o.h), 0.5) << o.name;
        EXPECT_GE(parameterAsDouble(p, keys::SmartCropCenterX), 0.0) << o.name;
    }
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(run.result, 0);
    for (QString const name : {"photo", "wide", "tall", "large"})
    {
        QString const suffix = name == QStringLiteral("tall") ? ".tif" : ".jpg";
        EXPECT_EQ(ToolTag(dir.filePath(name + "_enlarged" + suffix), "-ImageSize"), QStringLiteral("600 600")) << name.toStdString();
    }
}

// Photographs added to the run are sized by the change that reaches them:
// their files are read on the pool while the window goes on, and each
// comes back with its own size, not another's.
TEST_F(StandaloneFlowTest, PhotographsAddedAreSizedOnThePoolEachWithItsOwnSize)
{
    struct Other
    {
        char const* name;
        int w, h;
    } const others[] = {{"flat.jpg", 320, 80}, {"upright.png", 90, 270}, {"big.jpg", 500, 400}};
    QStringList added;
    for (Other const& o : others)
    {
        added << dir.filePath(o.name);
        RunTool("convert", {"-size", QStringLiteral("%1x%2").arg(o.w).arg(o.h), "plasma:", "-type", "TrueColor",
                            added.last()});
    }
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    auto originalWidth = [&](int row) { return parameterAsInt(run.adapter.imageParameters(IdOfRow(d, row)), keys::OriginalWidth); };
    {
        HeldThreadPool pool;
        run.adapter.addFiles(added);
        ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 4; }));
        ASSERT_EQ(d.imageList->selectedItems().size(), 4);
        TypeInto(d.sizeView->widthField, "600");
        bool turned = false;
        QTimer::singleShot(50, [&] { turned = true; });
        ASSERT_TRUE(UiWait([&] { return turned; }));
        for (int row = 1; row < 4; ++row)
            EXPECT_LE(originalWidth(row), 0) << others[row - 1].name;
    }
    for (int row = 1; row < 4; ++row)
    {
        Other const& o = others[row - 1];
        ASSERT_TRUE(UiWait([&] { return originalWidth(row) > 0; })) << o.name;
        FilterParameters const p = run.adapter.imageParameters(IdOfRow(d, row));
        EXPECT_EQ(parameterAsInt(p, keys::OriginalWidth), o.w) << o.name;
        EXPECT_EQ(parameterAsInt(p, keys::OriginalHeight), o.h) << o.name;
        EXPECT_EQ(d.originalSizeCache.value(IdOfRow(d, row)), QSize(o.w, o.h)) << o.name;
    }
}

// Files opened a while after the last ones bring the first of them into
// view; the batch keeps them all selected.
TEST_F(StandaloneFlowTest, FilesOpenedLaterShowTheFirstOfThem)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    int const first = run.adapter.currentImageID();
    // The row already there stays as it is; the new file's row comes after.
    int const marker = Qt::UserRole + 77;
    d.imageList->item(0)->setData(marker, true);
    // Past the burst of the images the window opened with.
    QTest::qWait(AmplonDialog::BatchLoadBurstMs + 200);
    run.adapter.addFiles({SecondPhoto()});
    ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 2; }));
    EXPECT_TRUE(d.imageList->item(0)->data(marker).toBool());
    EXPECT_EQ(IdOfRow(d, 0), first);
    EXPECT_EQ(d.imageList->currentRow(), 1);
    ASSERT_TRUE(UiWait([&] { return run.adapter.currentImageID() == IdOfRow(d, 1); }));
    EXPECT_NE(run.adapter.currentImageID(), first);
    EXPECT_EQ(d.imageList->selectedItems().size(), 2);
}

// A square size chosen while stretching: back in Crop & Resize the crop
// already has the output's square shape.
TEST_F(StandaloneFlowTest, ASizeChosenInAnotherModeShapesTheCropForCropAndResize)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "400");
    TypeInto(d.sizeView->heightField, "400");
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    FilterParameters const& p = run.filter->currentParameters;
    ASSERT_EQ(parameterAsInt(p, keys::RetargetMethod), keys::RetargetCrop);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Width), 400.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Height), 400.0);
    QSizeF const crop = CropPixels(p);
    EXPECT_NEAR(crop.width(), crop.height(), 1.0) << crop.width() << " x " << crop.height();
    EXPECT_NEAR(crop.height(), 200.0, 1.0);
}

// Nothing changed of "Original Size": every photograph keeps its own size,
// named so, even after another change (the mode) reached it; the files come out at
// their own sizes (they came out at the shown one's before).
TEST_F(StandaloneFlowTest, AtOriginalSizeEveryPhotographKeepsItsOwnSize)
{
    QString const wide = dir.filePath("wide.jpg");
    RunTool("convert", {"-size", "400x100", "plasma:", wide});
    QString const tall = dir.filePath("tall.jpg");
    RunTool("convert", {"-size", "100x300", "plasma:", tall});
    StandaloneRun run({photo, wide, tall});
    AmplonDialog& d = *run.dialog;
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    for (int row = 1; row < 3; ++row)
    {
        int const id = IdOfRow(d, row);
        ASSERT_TRUE(UiWait([&] { return parameterAsInt(run.adapter.imageParameters(id), keys::OriginalWidth) > 0; }));
        FilterParameters const p = run.adapter.imageParameters(id);
        EXPECT_EQ(p.value(keys::SettingName).toString(), QStringLiteral("Original Size"));
        EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Width), parameterAsDouble(p, keys::OriginalWidth));
        EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Height), parameterAsDouble(p, keys::OriginalHeight));
        EXPECT_EQ(parameterAsInt(p, keys::RetargetMethod), keys::RetargetStretch);
        EXPECT_EQ(CropPixels(p), QSizeF(parameterAsDouble(p, keys::OriginalWidth), parameterAsDouble(p, keys::OriginalHeight)));
    }
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("300 200"));
    EXPECT_EQ(ToolTag(dir.filePath("wide_enlarged.jpg"), "-ImageSize"), QStringLiteral("400 100"));
    EXPECT_EQ(ToolTag(dir.filePath("tall_enlarged.jpg"), "-ImageSize"), QStringLiteral("100 300"));
}

// A built-in setting of 600 x 400 pixels that turns with the photograph:
// the landscape one gets 600 x 400, the portrait one, never shown, 400 x 600
// with a crop of those proportions.
TEST_F(StandaloneFlowTest, ASizeThatTurnsWithThePhotographIsExchangedOnAPortrait)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallSoftSetting(system, {{keys::ResizeUnit, 0},
                                            {keys::Width, 600.0},
                                            {keys::Height, 400.0},
                                            {keys::AutoRotate, true},
                                            {keys::RetargetMethod, keys::RetargetCrop}}));
    QSettings().setValue("FilterDialog/Crop Mode", 1);
    QString const portrait = dir.filePath("portrait.jpg");
    RunTool("convert", {"-size", "200x400", "plasma:", portrait});
    StandaloneRun run({photo, portrait});
    AmplonDialog& d = *run.dialog;
    QTreeWidgetItem* item = d.factorySettings->findSettingItem("Soft", "Portraits");
    ASSERT_TRUE(item);
    d.factorySettings->scrollToItem(item);
    d.factorySettings->scrollToItem(item);
    d.factorySettings->setCurrentItem(item);
    EXPECT_EQ(Output(d), QStringLiteral("600 x 400 pixels (from 300 x 200)"));
    int const id = IdOfRow(d, 1);
    ASSERT_TRUE(UiWait([&] { return parameterAsInt(run.adapter.imageParameters(id), keys::OriginalWidth) > 0; }));
    FilterParameters const p = run.adapter.imageParameters(id);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Width), 400.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::Height), 600.0);
    // 2 : 3 on 200 x 400: the whole width, three quarters of the height,
    // in the middle with "Center Crop".
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::CropTop), 0.125);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::CropBottom), 0.875);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::CropRight), 1.0);
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("600 400"));
    EXPECT_EQ(ToolTag(dir.filePath("portrait_enlarged.jpg"), "-ImageSize"), QStringLiteral("400 600"));
    QSettings().remove("FilterDialog/Crop Mode");
    qunsetenv("XDG_DATA_DIRS");
}

// A setting of the user's own of fixed pixels refits the crop to its
// proportions, here and on the other selected photograph, and is not
// "modified" for it; one in percent follows the crop, which stays.
TEST_F(StandaloneFlowTest, AUserSettingOfFixedPixelsRefitsTheCropAndStaysUnmodified)
{
    QSettings().setValue("FilterDialog/Crop Mode", 1);
    StandaloneRun run({photo, SecondPhoto()});
    AmplonDialog& d = *run.dialog;
    QString const folder = run.filter->userSettingsFolder() + "/Amplon";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto install = [&](QString const& name, FilterParameters const& values) {
        FilterParameters p = emptySettingParameters();
        SettingFiles::setSettingTexts(p, name, "", "");
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            p.insert(it.key(), it.value());
        return SettingsFile::writeSettingsFile(folder + "/" + name + ".r1o", p, "Amplon");
    };
    ASSERT_TRUE(install("Square", {{keys::ResizeUnit, 0}, {keys::Width, 600.0}, {keys::Height, 600.0},
                                   {keys::RetargetMethod, keys::RetargetCrop}}));
    ASSERT_TRUE(install("Doubled", {{keys::ResizeUnit, 1}, {keys::WidthPercentage, 200.0},
                                    {keys::HeightPercentage, 200.0}, {keys::RetargetMethod, keys::RetargetCrop}}));
    ASSERT_TRUE(install("Banner", {{keys::ResizeUnit, 0}, {keys::Width, 600.0}, {keys::Height, 300.0},
                                   {keys::RetargetMethod, keys::RetargetStretch}}));
    d.userSettings->PopulateList();
    // The folder is listed on the pool.
    ASSERT_TRUE(UiWait([&] { return !d.userSettings->isListing(); }));
    auto pick = [&](QString const& name) {
        QTreeWidgetItem* item = d.userSettings->findSettingItem(name, "");
        if (!item)
            return false;
        d.userSettings->scrollToItem(item);
        QTest::mouseClick(d.userSettings->viewport(), Qt::LeftButton, {}, d.userSettings->visualItemRect(item).center());
        return d.userSettings->currentItem() == item;
    };

    ASSERT_TRUE(pick("Square"));
    InPreviewCropRectangle::Fractions const square = d.cropPreview->cropItem()->cropRect();
    EXPECT_NEAR(square.left, 1.0 / 6.0, 1e-9);
    EXPECT_NEAR(square.width, 2.0 / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(square.height, 1.0);
    EXPECT_EQ(Output(d), QStringLiteral("600 x 600 pixels (from 200 x 200)"));
    EXPECT_FALSE(d.windowTitle().contains("(modified)")) << d.windowTitle().toStdString();
    EXPECT_FALSE(parameterAsBool(run.filter->currentParameters, keys::SettingModified));
    int const other = IdOfRow(d, 1);
    ASSERT_TRUE(UiWait([&] { return CropPixels(run.adapter.imageParameters(other)) == QSizeF(100, 100); }))
        << CropPixels(run.adapter.imageParameters(other)).width();

    ASSERT_TRUE(pick("Doubled"));
    InPreviewCropRectangle::Fractions const kept = d.cropPreview->cropItem()->cropRect();
    EXPECT_EQ(Output(d), QStringLiteral("%1 x %2 pixels (from %3 x %4)")
                             .arg(2 * qRound(kept.width * 300))
                             .arg(2 * qRound(kept.height * 200))
                             .arg(qRound(kept.width * 300))
                             .arg(qRound(kept.height * 200)));
    EXPECT_FALSE(d.windowTitle().contains("(modified)")) << d.windowTitle().toStdString();

    // In Stretch the crop is unused, and still takes the setting's shape
    // for Crop & Resize chosen later.
    ASSERT_TRUE(pick("Banner"));
    EXPECT_EQ(parameterAsInt(run.filter->currentParameters, keys::RetargetMethod), keys::RetargetStretch);
    EXPECT_EQ(CropPixels(run.filter->currentParameters), QSizeF(300, 150));
    EXPECT_FALSE(d.windowTitle().contains("(modified)")) << d.windowTitle().toStdString();
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    QFile::remove(folder + "/Square.r1o");
    QFile::remove(folder + "/Doubled.r1o");
    QFile::remove(folder + "/Banner.r1o");
    QSettings().remove("FilterDialog/Crop Mode");
}

// A user setting whose size follows the photograph's proportions (Resize)
// still refits a crop of other proportions left by an earlier setting.
TEST_F(StandaloneFlowTest, AUserSettingOfLinkedSidesRefitsACropOfOtherProportions)
{
    QSettings().setValue("FilterDialog/Crop Mode", 1);
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    QString const folder = run.filter->userSettingsFolder() + "/Amplon";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto install = [&](QString const& name, FilterParameters const& values) {
        FilterParameters p = emptySettingParameters();
        SettingFiles::setSettingTexts(p, name, "", "");
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            p.insert(it.key(), it.value());
        return SettingsFile::writeSettingsFile(folder + "/" + name + ".r1o", p, "Amplon");
    };
    ASSERT_TRUE(install("Square", {{keys::ResizeUnit, 0}, {keys::Width, 600.0}, {keys::Height, 600.0},
                                   {keys::RetargetMethod, keys::RetargetCrop}}));
    ASSERT_TRUE(install("Wide", {{keys::ResizeUnit, 0}, {keys::Width, 900.0}, {keys::Height, 600.0},
                                 {keys::RetargetMethod, keys::RetargetWhole}}));
    d.userSettings->PopulateList();
    ASSERT_TRUE(UiWait([&] { return !d.userSettings->isListing(); }));
    auto pick = [&](QString const& name) {
        QTreeWidgetItem* item = d.userSettings->findSettingItem(name, "");
        if (!item)
            return false;
        d.userSettings->scrollToItem(item);
        QTest::mouseClick(d.userSettings->viewport(), Qt::LeftButton, {}, d.userSettings->visualItemRect(item).center());
        return d.userSettings->currentItem() == item;
    };
    ASSERT_TRUE(pick("Square"));
    ASSERT_EQ(CropPixels(run.filter->currentParameters), QSizeF(200, 200));
    ASSERT_TRUE(pick("Wide"));
    EXPECT_EQ(parameterAsInt(run.filter->currentParameters, keys::RetargetMethod), keys::RetargetWhole);
    EXPECT_EQ(CropPixels(run.filter->currentParameters), QSizeF(300, 200));
    InPreviewCropRectangle::Fractions const crop = d.cropPreview->cropItem()->cropRect();
    EXPECT_NEAR(crop.left, 0.0, 1e-9);
    EXPECT_NEAR(crop.width, 1.0, 1e-9);
    QFile::remove(folder + "/Square.r1o");
    QFile::remove(folder + "/Wide.r1o");
    QSettings().remove("FilterDialog/Crop Mode");
}

// The shown photograph's pixels do not read for its centre of interest:
// the crop is placed around the middle, and later size edits do not ask
// for them again.
TEST_F(StandaloneFlowTest, ACentreThatCannotBeReadIsNotAskedForAtEachSizeEdit)
{
    StandaloneRun run({photo}, [](RunAdapter& adapter) { adapter.failWholeReads = true; });
    AmplonDialog& d = *run.dialog;
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "600");
    int const asked = run.adapter.wholeReads;
    EXPECT_GT(asked, 0);
    TypeInto(d.sizeView->widthField, "900");
    TypeInto(d.sizeView->heightField, "450");
    EXPECT_EQ(run.adapter.wholeReads, asked);
    InPreviewCropRectangle::Fractions const crop = d.cropPreview->cropItem()->cropRect();
    // 300 x 200 cropped to 2:1 around the middle: 300 x 150, centred.
    EXPECT_NEAR(crop.top, 0.125, 1e-9);
    EXPECT_NEAR(crop.height, 0.75, 1e-9);
}

// Outside Crop & Resize the crop still waits in the output's shape: the
// centre of interest, once measured, places it as it does in Crop & Resize.
TEST_F(StandaloneFlowTest, TheMeasuredCentrePlacesTheWaitingCropInEveryMode)
{
    QString const detail = dir.filePath("detail.tif");
    RunTool("convert", {"-size", "300x200", "xc:black", "-fill", "white", "-draw", "rectangle 250,20 299,180", "-type",
                        "TrueColor", "-depth", "8", detail});
    StandaloneRun run({detail});
    AmplonDialog& d = *run.dialog;
    FilterParameters& current = run.filter->currentParameters;
    int const id = IdOfRow(d, 0);
    auto centreKnown = [&] { return current.value(keys::SmartCropCenterX, -1.0).toDouble() >= 0.0; };
    ASSERT_TRUE(UiWait(centreKnown, 20000));
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    ASSERT_EQ(parameterAsInt(current, keys::RetargetMethod), keys::RetargetStretch);
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    current.remove(keys::SmartCropCenterX);
    current.remove(keys::SmartCropCenterY);
    TypeInto(d.sizeView->widthField, "300");
    TypeInto(d.sizeView->heightField, "600");
    auto cropLeft = [&] { return d.cropPreview->cropItem()->cropRect().left; };
    ASSERT_TRUE(UiWait([&] { return std::fabs(cropLeft() - 2.0 / 3.0) < 1e-6; }, 20000)) << cropLeft();
    EXPECT_NEAR(current.value(keys::CropLeft).toDouble(), 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(run.adapter.imageParameters(id).value(keys::CropLeft).toDouble(), 2.0 / 3.0, 1e-6);
}

// Pasted onto an image whose size is unknown and cannot be found, the
// setting's output size and crop arrive as they are, named "Original
// Size", with the image's own centre and original size.
TEST_F(StandaloneFlowTest, APasteOntoAnImageOfUnknownSizeTakesTheSourcesSizeAndCrop)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    FilterParameters source = run.filter->currentParameters;
    source.insert(keys::Width, 900.0);
    source.insert(keys::Height, 450.0);
    source.insert(keys::CropLeft, 0.0);
    source.insert(keys::CropTop, 0.125);
    source.insert(keys::CropRight, 1.0);
    source.insert(keys::CropBottom, 0.875);
    FilterParameters target{{keys::OriginalWidth, -1}, {keys::OriginalHeight, -1},
                            {keys::SmartCropCenterX, 0.3}, {keys::SmartCropCenterY, 0.6},
                            {keys::CropLeft, 0.2}, {keys::CropTop, 0.0}, {keys::CropRight, 0.7}, {keys::CropBottom, 1.0}};
    // No image of the run: nothing to load its size from.
    int const absent = 9999;
    d.CopyParametersToImage(source, target, absent);
    EXPECT_EQ(target.value(keys::SettingName).toString(), QStringLiteral("Original Size"));
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::Width), 900.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::Height), 450.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::CropLeft), 0.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::CropTop), 0.125);
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::CropRight), 1.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::CropBottom), 0.875);
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::SmartCropCenterX), 0.3);
    EXPECT_DOUBLE_EQ(parameterAsDouble(target, keys::SmartCropCenterY), 0.6);
    EXPECT_EQ(parameterAsInt(target, keys::OriginalWidth), -1);
    EXPECT_EQ(parameterAsInt(target, keys::OriginalHeight), -1);
}

// The shown photograph's centre of interest is measured on the pool: asked
// for, the middle stands for it and nothing is measured on the GUI thread.
// When it arrives a crop still where the wait placed it goes around it; a
// crop placed since stays. A window gone meanwhile takes no result.
TEST_F(StandaloneFlowTest, TheShownPhotographsCentreIsMeasuredOnThePoolAndPlacesAWaitingCrop)
{
    // The detail lies at the right: its centre is far right of the middle.
    QString const detail = dir.filePath("detail.tif");
    RunTool("convert", {"-size", "300x200", "xc:black", "-fill", "white", "-draw", "rectangle 250,20 299,180", "-type", "TrueColor", "-depth", "8", detail});
    LowPriorityAbort never;
    Vector2<double> const own = ImageMeasure::Of(detail, true, never).centre;
    ASSERT_GT(own.x, 0.8);
    StandaloneRun run({detail});
    AmplonDialog& d = *run.dialog;
    FilterParameters& current = run.filter->currentParameters;
    int const id = IdOfRow(d, 0);
    auto centreKnown = [&] { return current.value(keys::SmartCropCenterX, -1.0).toDouble() >= 0.0; };
    ASSERT_TRUE(UiWait(centreKnown, 20000));
    EXPECT_NEAR(current.value(keys::SmartCropCenterX).toDouble(), own.x, 1e-6);
    EXPECT_NEAR(current.value(keys::SmartCropCenterY).toDouble(), own.y, 1e-6);

    auto forget = [&] {
        current.remove(keys::SmartCropCenterX);
        current.remove(keys::SmartCropCenterY);
    };
    forget();
    FilterParameters asked = current;
    Vector2<double> const waiting = d.smartCropCenter(id, asked);
    EXPECT_EQ(waiting.x, 0.5);
    EXPECT_EQ(waiting.y, 0.5);
    EXPECT_FALSE(asked.contains(keys::SmartCropCenterX));
    EXPECT_FALSE(centreKnown());
    ASSERT_TRUE(UiWait(centreKnown, 20000));
    EXPECT_NEAR(run.adapter.imageParameters(id).value(keys::SmartCropCenterX).toDouble(), own.x, 1e-6);

    // A portrait output, its centre unknown: placed around the middle
    // (left 1/3 of 300 x 200), then around the detail (left 2/3).
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    forget();
    TypeInto(d.sizeView->widthField, "300");
    TypeInto(d.sizeView->heightField, "600");
    auto cropLeft = [&] { return d.cropPreview->cropItem()->cropRect().left; };
    ASSERT_TRUE(UiWait([&] { return std::fabs(cropLeft() - 2.0 / 3.0) < 1e-6; }, 20000)) << cropLeft();
    EXPECT_NEAR(d.cropPreview->cropItem()->cropRect().width, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(current.value(keys::CropLeft).toDouble(), 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(run.adapter.imageParameters(id).value(keys::CropLeft).toDouble(), 2.0 / 3.0, 1e-6);

    // Not where the wait would place it: the centre arriving leaves it.
    forget();
    FilterParameters again = current;
    d.smartCropCenter(id, again);
    ASSERT_TRUE(UiWait(centreKnown, 20000));
    QApplication::processEvents();
    EXPECT_NEAR(cropLeft(), 2.0 / 3.0, 1e-6);

    // The window goes while the centre is measured: the result finds no one.
    forget();
    FilterParameters last = current;
    d.smartCropCenter(id, last);
    run.dialog.reset();
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens of one file, as the kernel reports them (its closes are watched
// too: the kernel folds repeated events that nothing came between).
class FileOpens
{
public:
    explicit FileOpens(QString const& path) : fd(inotify_init1(IN_NONBLOCK))
    {
        inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    }
    ~FileOpens() { close(fd); }
    // Those since the last call.
    int take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
        return opens;
    }

private:
    int fd;
};

// A TIFF beside the photograph shown is read whole once for both its strip
// thumbnail and its size and centre: the window opens the file as often as
// one read of it does.
TEST_F(StandaloneFlowTest, ATiffInTheStripIsReadOnceForItsThumbnailAndItsSize)
{
    QString const tiff = dir.filePath("second.tif");
    RunTool("convert", {"-size", "200x100", "gradient:red-blue", "-depth", "8", tiff});
    FileOpens opens(tiff);
    LowPriorityAbort never;
    ImageMeasure const own = ImageMeasure::Of(tiff, true, never);
    ASSERT_EQ(own.size, QSize(200, 100));
    int const oneRead = opens.take();
    ASSERT_GT(oneRead, 0);
    StandaloneRun run({photo, tiff}, [&](RunAdapter&) { opens.take(); });
    AmplonDialog& d = *run.dialog;
    int const id = IdOfRow(d, 1);
    TypeInto(d.sizeView->widthField, "600");
    ASSERT_TRUE(UiWait([&] {
        return !d.ThumbnailRender(id).drawn.isNull() &&
               parameterAsInt(run.adapter.imageParameters(id), keys::OriginalWidth) > 0;
    }));
    FilterParameters const p = run.adapter.imageParameters(id);
    EXPECT_EQ(parameterAsInt(p, keys::OriginalWidth), 200);
    EXPECT_EQ(parameterAsInt(p, keys::OriginalHeight), 100);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::SmartCropCenterX), own.centre.x);
    EXPECT_DOUBLE_EQ(parameterAsDouble(p, keys::SmartCropCenterY), own.centre.y);
    EXPECT_EQ(opens.take(), oneRead);
}

// "Center Crop": no centre of interest is measured, of the photograph shown
// or of one not shown, whose size is still read.
TEST_F(StandaloneFlowTest, CentreCropMeasuresNoCentreOfInterest)
{
    QSettings().setValue("FilterDialog/Crop Mode", 1);
    StandaloneRun run({photo, SecondPhoto()});
    AmplonDialog& d = *run.dialog;
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    int const id = IdOfRow(d, 1);
    ASSERT_TRUE(UiWait([&] { return d.originalSizeCache.contains(id); }));
    EXPECT_LT(run.adapter.imageParameters(id).value(keys::SmartCropCenterX, -1.0).toDouble(), 0.0);
    EXPECT_LT(run.filter->currentParameters.value(keys::SmartCropCenterX, -1.0).toDouble(), 0.0);
    QSettings().remove("FilterDialog/Crop Mode");
}

// Ctrl+L (the last setting of an OK) and Ctrl+R (the built-in "Factory
// Default") in the middle of a run bring the photograph's own size back,
// "Original Size" in the size box, whatever size the setting had.
TEST_F(StandaloneFlowTest, TheLastOrTheNeutralSettingBringsBackTheOriginalSize)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallFactorySetting(system, QString(), QStringLiteral("Factory Default"),
                                      {{keys::Width, 1200.0}, {keys::Height, 800.0}}));
    {
        StandaloneRun first({photo});
        TypeInto(first.dialog->sizeView->widthField, "600");
        QTest::mouseClick(first.dialog->okButton, Qt::LeftButton);
        ASSERT_TRUE(UiWait([&] { return first.rendered; }));
    }
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    QString const original = QStringLiteral("300 x 200 pixels (from 300 x 200)");
    EXPECT_EQ(Output(d), original);
    for (Qt::Key key : {Qt::Key_L, Qt::Key_R})
    {
        TypeInto(d.sizeView->widthField, "450");
        ASSERT_NE(Output(d), original);
        ASSERT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
        d.imageList->setFocus();
        QTest::keyClick(d.imageList, key, Qt::ControlModifier);
        EXPECT_EQ(Output(d), original) << char(key);
        EXPECT_DOUBLE_EQ(Shown(d.sizeView->widthField), 300.0) << char(key);
        EXPECT_NE(d.documentSizePresetBox->entry().kind, PresetEntry::Custom) << char(key);
        EXPECT_EQ(d.documentSizePresetBox->comboBox()->itemText(0), QStringLiteral("Original Size")) << char(key);
    }
    qunsetenv("XDG_DATA_DIRS");
}

// A first run loads the built-in "Factory Default" once its list came, at
// the photograph's own size: the title then names it "Original Size", as
// the parameters do. Ctrl+R later loads it again under the title of the
// list's entry, which stays selected.
TEST_F(StandaloneFlowTest, TheStartsTitleNamesTheNeutralSettingAsItsHookLeftIt)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallNeutralSetting(system));
    StandaloneRun run({photo});
    FilterParameters const& current = run.filter->currentParameters;
    ASSERT_TRUE(UiWait([&] { return parameterAsInt(current, keys::SharpenAmount) == 5; }));
    EXPECT_EQ(current.value(keys::SettingName).toString(), QStringLiteral("Original Size"));
    AmplonDialog& d = *run.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lumivane Software Amplon 3 | Amplon | Original Size"))
        << d.windowTitle().toStdString();

    TypeInto(d.sizeView->widthField, "450");
    ASSERT_TRUE(d.windowTitle().endsWith(" (modified)")) << d.windowTitle().toStdString();
    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lumivane Software Amplon 3 | Amplon | Factory Default"))
        << d.windowTitle().toStdString();
    ASSERT_TRUE(d.factorySettings->currentItem());
    EXPECT_EQ(d.factorySettings->currentItem()->text(0), QStringLiteral("Factory Default"));
    EXPECT_EQ(current.value(keys::SettingName).toString(), QStringLiteral("Original Size"));
    qunsetenv("XDG_DATA_DIRS");
}

// Ctrl+R while the built-in list is read again loads the neutral setting
// once the list came, unless a setting was loaded meanwhile: that one stays.
TEST_F(StandaloneFlowTest, TheNeutralSettingWaitingForItsListGivesWayToOneLoadedMeanwhile)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallNeutralSetting(system));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    FilterParameters const& current = run.filter->currentParameters;
    auto neutralWhileListing = [&](FilterParameters const* loadedMeanwhile) {
        HeldThreadPool pool;
        ASSERT_TRUE(d.factorySettings->PopulateList());
        ASSERT_TRUE(d.factorySettings->isListing());
        d.imageList->setFocus();
        QTest::keyClick(d.imageList, Qt::Key_R, Qt::ControlModifier);
        if (loadedMeanwhile)
            run.filter->loadSettingAndNotify(*loadedMeanwhile);
    };

    FilterParameters chosen = emptySettingParameters();
    SettingFiles::setSettingTexts(chosen, "Mine", "Prints", "");
    chosen.insert(keys::SharpenAmount, 40);
    run.filter->loadSettingAndNotify(chosen);
    ASSERT_EQ(current.value(keys::SettingName).toString(), QStringLiteral("Mine"));
    neutralWhileListing(nullptr);
    ASSERT_TRUE(UiWait([&] { return !d.factorySettings->isListing(); }));
    QApplication::processEvents();
    EXPECT_EQ(parameterAsInt(current, keys::SharpenAmount), 5);

    neutralWhileListing(&chosen);
    ASSERT_TRUE(UiWait([&] { return !d.factorySettings->isListing(); }));
    QApplication::processEvents();
    EXPECT_EQ(current.value(keys::SettingName).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(parameterAsInt(current, keys::SharpenAmount), 40);

    // Asked once the list is there, the neutral setting loads at once.
    QTest::keyClick(d.imageList, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(parameterAsInt(current, keys::SharpenAmount), 5);
    qunsetenv("XDG_DATA_DIRS");
}

// A setting loaded after the images came to the window and before the first
// is shown reaches that image with its own size, 300 x 200, not a size
// worked out before any image was there (it was 4 x 3, and the size panel
// stayed in Resize mode). Here Reset All Controls is pressed meanwhile, and
// the image's measure comes before its pixels, as on a loaded machine.
TEST_F(StandaloneFlowTest, ASettingLoadedWhileTheFirstImageIsReadLeavesItsOwnSize)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallNeutralSetting(system));
    UnshownRun run(photo);
    ASSERT_TRUE(run.listed());
    RunAdapter& adapter = run.adapter;
    AmplonDialog& d = *run.dialog;
    // One thread: what the pool was given runs in that order.
    PoolThreadCount oneThread(1);
    {
        HeldThreadPool pool;
        ASSERT_TRUE(run.showLoading());
        d.imageList->setFocus();
        QTest::keyClick(d.imageList, Qt::Key_R, Qt::ControlModifier);
        // The pixels asked for again, after the measure.
        adapter.requestCurrentImage(adapter.imageIDs().first());
    }
    bool const shown = UiWait([&] { return !d.isLoadingImage(); });
    oneThread.restore();
    ASSERT_TRUE(shown);
    QApplication::processEvents();
    EXPECT_EQ(parameterAsInt(run.filter->currentParameters, keys::SharpenAmount), 5);
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("300"));
    qunsetenv("XDG_DATA_DIRS");
}

// Reset All Controls (Ctrl+R) while the built-in list is read again waits
// for the list; a size preset picked meanwhile is the later choice and
// stays, its crop with it.
TEST_F(StandaloneFlowTest, TheNeutralSettingWaitingForItsListGivesWayToAPresetPickedMeanwhile)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallNeutralSetting(system));
    ASSERT_TRUE(InstallCentredSquarePreset(system));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    {
        HeldThreadPool pool;
        ASSERT_TRUE(d.factorySettings->PopulateList());
        d.imageList->setFocus();
        QTest::keyClick(d.imageList, Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(PickPreset(d, QStringLiteral("Square")));
    }
    ASSERT_TRUE(UiWait([&] { return !d.factorySettings->isListing(); }));
    QApplication::processEvents();
    EXPECT_EQ(Output(d), QStringLiteral("600 x 600 pixels (from 200 x 200)"));
    EXPECT_NEAR(d.cropPreview->cropItem()->cropRect().left, 1.0 / 6.0, 1e-6);
    FilterParameters const stored = run.adapter.imageParameters(run.adapter.currentImageID());
    EXPECT_EQ(stored.value(keys::SettingName).toString(), QStringLiteral("Square"));
    EXPECT_EQ(d.documentSizePresetBox->comboBox()->itemText(0), QStringLiteral("Square"));
    qunsetenv("XDG_DATA_DIRS");
}

// A setting of fixed pixels loaded before the first image is shown: its
// size is the user's choice, the latest one, and the image takes it, not
// its own size.
TEST_F(StandaloneFlowTest, AFixedSizeSettingLoadedBeforeTheFirstImageKeepsItsSize)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallSoftSetting(system, {{keys::ResizeUnit, 0}, {keys::Width, 600.0}, {keys::Height, 400.0}}));
    UnshownRun run(photo);
    ASSERT_TRUE(run.listed());
    RunAdapter& adapter = run.adapter;
    AmplonDialog& d = *run.dialog;
    {
        HeldThreadPool pool;
        ASSERT_TRUE(run.showLoading());
        QTreeWidgetItem* item = d.factorySettings->findSettingItem("Soft", "Portraits");
        ASSERT_TRUE(item);
        d.factorySettings->scrollToItem(item);
        d.factorySettings->setCurrentItem(item);
    }
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage(); }));
    QApplication::processEvents();
    EXPECT_EQ(Output(d), QStringLiteral("600 x 400 pixels (from 300 x 200)"));
    FilterParameters const stored = adapter.imageParameters(adapter.currentImageID());
    EXPECT_DOUBLE_EQ(parameterAsDouble(stored, keys::Width), 600.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(stored, keys::Height), 400.0);
    qunsetenv("XDG_DATA_DIRS");
}

// The other order: a size preset picked before the first image is shown,
// then Reset All Controls while the built-in list is read again. The
// Reset is the later choice: the preset, replayed as the image comes, does
// not make it give way, and the image keeps its own size.
TEST_F(StandaloneFlowTest, AResetAfterAPresetPickedBeforeTheFirstImageWins)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallNeutralSetting(system));
    ASSERT_TRUE(InstallCentredSquarePreset(system));
    UnshownRun run(photo);
    ASSERT_TRUE(run.listed());
    AmplonDialog& d = *run.dialog;
    // One thread: the image is read before the list.
    PoolThreadCount oneThread(1);
    {
        HeldThreadPool pool;
        ASSERT_TRUE(run.showLoading());
        ASSERT_TRUE(PickPreset(d, QStringLiteral("Square")));
        ASSERT_TRUE(d.factorySettings->PopulateList());
        d.imageList->setFocus();
        QTest::keyClick(d.imageList, Qt::Key_R, Qt::ControlModifier);
    }
    bool const settled = UiWait([&] { return !d.isLoadingImage() && !d.factorySettings->isListing(); });
    oneThread.restore();
    ASSERT_TRUE(settled);
    QApplication::processEvents();
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    EXPECT_EQ(parameterAsInt(run.filter->currentParameters, keys::SharpenAmount), 5);
    EXPECT_EQ(d.documentSizePresetBox->comboBox()->itemText(0), QStringLiteral("Original Size"));
    qunsetenv("XDG_DATA_DIRS");
}

// In inches, a resolution typed keeps the print size and changes the
// pixels: the size box stays on its preset's name, marked as changed.
TEST_F(StandaloneFlowTest, AResolutionChangeOfAPrintSizeMakesTheBoxCustomKeepingItsName)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallPosterPreset(system));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    d.sizeView->unitCombo->setFocus();
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Inches));
    ASSERT_TRUE(PickPreset(d, QStringLiteral("Poster")));
    ASSERT_NE(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    ASSERT_EQ(d.sizeView->unitCombo->currentIndex(), int(SizeChoice::Inches));
    TypeInto(d.sizeView->resolutionField, "150");
    EXPECT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Custom);
    EXPECT_EQ(d.documentSizePresetBox->comboBox()->itemText(0), QStringLiteral("Poster*"));
    qunsetenv("XDG_DATA_DIRS");
}

// A registered control's change is the shown image's value, marks the
// setting modified and reaches the other selected photograph at once; the
// window's values pushed back into the controls are no change: no mark, no
// undo step.
TEST_F(StandaloneFlowTest, ARegisteredControlsChangeReachesTheSelectionAndAPushIsNoChange)
{
    StandaloneRun run({photo, SecondPhoto()});
    AmplonDialog& d = *run.dialog;
    TypeInto(d.sizeView->widthField, "600");
    ASSERT_TRUE(d.addGrain->isEnabled());
    int const steps = d.undoSize();
    TypeInto(d.addGrain->spinBox, "30");
    EXPECT_EQ(parameterAsInt(run.filter->currentParameters, keys::GrainAmount), 30);
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(IdOfRow(d, 1)), keys::GrainAmount), 30);
    EXPECT_TRUE(d.windowTitle().contains("(modified)")) << d.windowTitle().toStdString();
    EXPECT_EQ(d.undoSize(), steps + 1);

    run.filter->currentParameters.insert(keys::GrainAmount, 55);
    run.filter->currentParameters.insert(keys::SettingModified, false);
    d.CopyCurrentParametersToControls();
    EXPECT_EQ(d.addGrain->spinBox->value(), 55);
    EXPECT_FALSE(parameterAsBool(run.filter->currentParameters, keys::SettingModified));
    EXPECT_EQ(d.undoSize(), steps + 1);
}

// The mode switch and the crop are registered controls: a click or a drag is
// the shown image's value at once, and a loaded setting, its undo and its
// redo (Ctrl+Z, Ctrl+Y) move both as they move every other control.
TEST_F(StandaloneFlowTest, TheModeAndTheCropFollowALoadedSettingItsUndoAndItsRedo)
{
    QTemporaryDir system;
    // Of the crop's proportions (180 x 140 of 300 x 200, doubled), the
    // loaded crop stays as the setting has it.
    FilterParameters soft{{keys::RetargetMethod, keys::RetargetCrop},
                      {keys::ResizeUnit, 0},
                      {keys::Width, 360.0},
                      {keys::Height, 280.0},
                      {keys::CropLeft, 0.1},
                      {keys::CropTop, 0.2},
                      {keys::CropRight, 0.7},
                      {keys::CropBottom, 0.9}};
    ASSERT_TRUE(InstallSoftSetting(system, soft));
    FilterParameters neutral = emptySettingParameters();
    SettingFiles::setSettingTexts(neutral, "Factory Default", "", "");
    neutral.insert(keys::RetargetMethod, keys::RetargetStretch);
    ASSERT_TRUE(SettingsFile::writeSettingsFile(system.filePath("Brackenfold/Amplon 3/Amplon/") +
                                                    SettingFiles::settingFileName("", "Factory Default"),
                                                neutral, "Amplon"));
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    InPreviewCropRectangle* crop = d.cropPreview->cropItem();
    EXPECT_EQ(d.controlsByKey.value(keys::RetargetMethod), d.modeSwitch);
    for (int key : {keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom})
        EXPECT_EQ(d.controlsByKey.value(key), crop);

    int const id = run.adapter.currentImageID();
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(id), keys::RetargetMethod), keys::RetargetWhole);
    EXPECT_FALSE(crop->isVisible());

    QTreeWidgetItem* item = d.factorySettings->findSettingItem("Soft", "Portraits");
    ASSERT_TRUE(item);
    d.factorySettings->scrollToItem(item);
    d.factorySettings->setCurrentItem(item);
    auto shows = [&](int mode, double left, double top, double width, double height) {
        InPreviewCropRectangle::Fractions const r = crop->cropRect();
        return d.modeSwitch->mode() == mode && d.modeSwitch->button(mode)->isChecked() &&
               crop->isVisible() == (mode == keys::RetargetCrop) && std::fabs(r.left - left) < 1e-9 &&
               std::fabs(r.top - top) < 1e-9 && std::fabs(r.width - width) < 1e-9 &&
               std::fabs(r.height - height) < 1e-9;
    };
    EXPECT_TRUE(shows(keys::RetargetCrop, 0.1, 0.2, 0.6, 0.7));

    d.activateWindow();
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(shows(keys::RetargetWhole, 0.0, 0.0, 1.0, 1.0));
    QTest::keyClick(d.imageList, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(shows(keys::RetargetCrop, 0.1, 0.2, 0.6, 0.7));

    // A drag's edges are the image's own at its release.
    CropPreview& view = *d.cropPreview;
    QRectF const scene = view.scene()->sceneRect();
    QPoint const from = view.viewPointOf(QPointF(scene.width() * 0.4, scene.height() * 0.55));
    QPoint const to = view.viewPointOf(QPointF(scene.width() * 0.5, scene.height() * 0.55));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    double const left = crop->cropRect().left;
    EXPECT_NEAR(left, 0.2, 0.01);
    EXPECT_DOUBLE_EQ(parameterAsDouble(run.adapter.imageParameters(id), keys::CropLeft), left);

    // Ctrl+R resets to the neutral setting: its mode, and the whole image.
    QTest::keyClick(d.imageList, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(shows(keys::RetargetStretch, 0.0, 0.0, 1.0, 1.0));
    QTest::keyClick(d.imageList, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(shows(keys::RetargetCrop, left, 0.2, 0.6, 0.7));
    qunsetenv("XDG_DATA_DIRS");
}

// Every image of the run starts from the current setting with its size
// unknown (no original or output width and height), until its pixels are
// read: then its own whole size, never a thumbnail's, is its original size.
TEST_F(StandaloneFlowTest, AnImageAddedStartsWithItsSizeUnknownUntilItsPixelsAreRead)
{
    FilterParameters sized{{keys::OriginalWidth, 300}, {keys::OriginalHeight, 200}, {keys::Width, 450.0},
                       {keys::Height, 300.0}, {keys::SharpenAmount, 40}};
    AmplonDialog::clearImageSizeParameters(sized);
    for (int key : {keys::OriginalWidth, keys::OriginalHeight})
        EXPECT_EQ(sized.value(key), QVariant(int(-1)));
    for (int key : {keys::Width, keys::Height})
        EXPECT_EQ(sized.value(key), QVariant(-1.0));
    EXPECT_EQ(sized.value(keys::SharpenAmount), QVariant(40));

    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    int const first = run.adapter.currentImageID();
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(first), keys::OriginalWidth), 300);
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(first), keys::OriginalHeight), 200);
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);

    run.adapter.addFiles({SecondPhoto()});
    ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 2; }));
    int const added = IdOfRow(d, 1);
    FilterParameters const fresh = run.adapter.imageParameters(added);
    EXPECT_EQ(parameterAsInt(fresh, keys::RetargetMethod), keys::RetargetWhole);
    EXPECT_EQ(fresh.value(keys::Width), QVariant(-1.0));
    EXPECT_EQ(fresh.value(keys::CropRight), QVariant(1.0));
    EXPECT_LT(parameterAsDouble(fresh, keys::SmartCropCenterX), 0.0);

    // A change reaches it; its size is read off the GUI thread.
    TypeInto(d.sizeView->widthField, "600");
    ASSERT_TRUE(UiWait([&] { return parameterAsInt(run.adapter.imageParameters(added), keys::OriginalWidth) > 0; }));
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(added), keys::OriginalWidth), 200);
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(added), keys::OriginalHeight), 100);
    EXPECT_EQ(d.originalSizeCache.value(added), QSize(200, 100));
}

// In a host's run whose stored parameters are valid and not a re-run, the
// dialog starts from them, and the size box shows "Original Size". A stored
// setting they name is read from its file inside the user's settings
// folder; a name that leads out of it is refused and the last setting used.
TEST_F(StandaloneFlowTest, AHostsStoredSettingIsReadOnlyFromInsideItsFolder)
{
    QTemporaryDir outside;
    FilterParameters evil = emptySettingParameters();
    SettingFiles::setSettingTexts(evil, "Evil", "", "");
    evil.insert(keys::SharpenAmount, 77);
    QString const evilFile = outside.filePath("Evil.r1o");
    ASSERT_TRUE(SettingsFile::writeSettingsFile(evilFile, evil, "Amplon"));
    QByteArray const evilBytes = FileBytes(evilFile);
    auto named = [](QString const& name) {
        return FilterParameters{{keys::SettingCategory, QString()},
                            {keys::SettingUserMade, true},
                            {keys::SettingName, name},
                            {keys::ValidScriptParameters, true}};
    };

    struct Case
    {
        char const* what;
        FilterParameters stored;
        int sharpen; // at the start; the filter's default is 25
    };
    Case const cases[] = {
        {"stored values", {{keys::ValidScriptParameters, true}, {keys::SharpenAmount, 60}}, 60},
        {"a re-run", {{keys::ValidScriptParameters, true}, {keys::RenderRun, true}, {keys::SharpenAmount, 60}}, 25},
        {"not valid", {{keys::SharpenAmount, 60}}, 25},
        {"a setting in the folder", named("Soft"), 55},
        {"a setting outside it", named("../../../../../../../../../.." + outside.filePath("Evil")), 25},
        {"an absent setting", named("Nowhere"), 25},
    };
    QString softFile;
    for (Case const& c : cases)
    {
        QSettings().remove("FilterDialog");
        int sharpenAtStart = -1;
        QString boxAtStart;
        StandaloneRun run(
            {photo},
            [&](RunAdapter& host) {
                QString const folder = GeneralFilter::instance()->userSettingsFolder() + "/Amplon";
                FilterParameters soft = emptySettingParameters();
                SettingFiles::setSettingTexts(soft, "Soft", "", "");
                soft.insert(keys::SharpenAmount, 55);
                softFile = folder + "/" + SettingFiles::settingFileName("", "Soft");
                ASSERT_TRUE(QDir().mkpath(folder));
                ASSERT_TRUE(SettingsFile::writeSettingsFile(softFile, soft, "Amplon"));
                // A host's run has its image current from the start.
                host.standalone = false;
                ASSERT_TRUE(host.setCurrentImage(host.imageIDs().first(), true));
                host.setImageParameters(host.currentImageID(), c.stored);
            },
            [&](AmplonDialog& d) {
                sharpenAtStart = d.sharpenEdges->spinBox->value();
                boxAtStart = d.documentSizePresetBox->entry().displayName;
            });
        EXPECT_EQ(sharpenAtStart, c.sharpen) << c.what;
        if (c.sharpen != 25)
        {
            EXPECT_EQ(boxAtStart, QStringLiteral("Original Size")) << c.what;
        }
        EXPECT_NE(run.dialog->documentSizePresetBox->entry().kind, PresetEntry::Custom) << c.what;
    }
    EXPECT_EQ(FileBytes(evilFile), evilBytes);
    QFile::remove(softFile);
}

namespace {

// Resize mode, 200 % typed as the width (the height follows), OK; returns
// once the batch has run. The size handed to the render, when given, is
// checked before OK.
void EnlargeTwiceAndOk(StandaloneRun& run, QString const& expectedOutput = QString())
{
    AmplonDialog& d = *run.dialog;
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    d.sizeView->unitCombo->setFocus();
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Percent));
    TypeInto(d.sizeView->widthField, "200");
    EXPECT_DOUBLE_EQ(Shown(d.sizeView->heightField), 200.0);
    if (!expectedOutput.isEmpty())
    {
        EXPECT_EQ(Output(d), expectedOutput);
    }
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    EXPECT_TRUE(UiWait([&] { return run.rendered; }, 60000));
}

} // namespace

// Grey and CMYK files of 8 and 16 bits (with a profile or without), TIFFs
// and JPEGs made by ImageMagick, in one batch with RGB ones: each grey and
// CMYK one leaves the batch as it comes, before any render, with a notice
// naming what it is; the RGB files then come out twice the size in their
// depth with no report, and the others get no file and stay as they were.
TEST_F(StandaloneFlowTest, GreyAndCmykFilesOfABatchAreRefusedAsTheyComeAndTheRgbOnesEnlarge)
{
    WriteBytes(dir.filePath("grey.icc"), GreyProfile(2.2));
    WriteBytes(dir.filePath("ink.icc"), InkRelationProfile::Make(1.0));
    struct Case
    {
        char const* name;
        char const* space;
        int depth;
        char const* profile;  // a file in dir, or none
        char const* refusal;  // what it is said to be, or none
    } const cases[] = {
        {"rgb8.tif", "sRGB", 8, nullptr, nullptr},        {"grey8.tif", "Gray", 8, "grey.icc", "greyscale"},
        {"grey16.tif", "Gray", 16, nullptr, "greyscale"}, {"cmyk8.tif", "CMYK", 8, nullptr, "CMYK"},
        {"cmyk16.tif", "CMYK", 16, "ink.icc", "CMYK"},    {"rgb16.tif", "sRGB", 16, nullptr, nullptr},
        {"grey.jpg", "Gray", 8, nullptr, "greyscale"},    {"cmyk.jpg", "CMYK", 8, "ink.icc", "CMYK"},
        {"rgb.jpg", "sRGB", 8, nullptr, nullptr},
    };
    QStringList files;
    std::map<QString, QByteArray> before;
    for (Case const& c : cases)
    {
        QString const path = dir.filePath(c.name);
        QStringList arguments{"-size", "40x60", "xc:rgb(255,0,0)", "xc:rgb(0,128,255)", "+append", "-colorspace",
                              c.space, "-depth", QString::number(c.depth)};
        if (c.profile)
            arguments << "-profile" << dir.filePath(c.profile);
        RunTool("convert", arguments << path);
        // Written a while ago: no writer is still at it.
        AgeFile(path);
        before[path] = FileBytes(path);
        files << path;
    }

    StandaloneRun run(files);
    AmplonDialog& d = *run.dialog;
    ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 3 && messages.size() == 6; }, 30000))
        << d.imageList->count() << " " << messages.join('|').toStdString();
    for (Case const& c : cases)
        if (c.refusal)
        {
            QString const path = dir.filePath(c.name);
            EXPECT_EQ(messages.filter(path).join('|').toStdString(),
                      ("Unable to load '" + path + "': Unsupported image format. It is a " + c.refusal +
                       " image; only RGB images can be enlarged.")
                          .toStdString());
        }
    EXPECT_EQ(kinds.count(ShellMessages::Notice), 6);
    EnlargeTwiceAndOk(run, QStringLiteral("160 x 120 pixels (from 80 x 60)"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(messages.size(), 6) << messages.join('|').toStdString();

    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString const path = dir.filePath(c.name);
        QString const out = QString(path).replace(".", "_enlarged.");
        EXPECT_EQ(FileBytes(path), before[path]);
        if (c.refusal)
        {
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        EXPECT_EQ(QString::fromUtf8(RunTool("identify", {"-format", "%w %h %z %[colorspace]", out})),
                  QStringLiteral("160 120 %1 sRGB").arg(c.depth));
    }
}

// A grey TIFF beside an RGB one, shown from the strip before the strip has
// judged it (it was written a moment ago): it is refused when shown, with
// "Unable to load '...': Unsupported image format." naming what it is,
// leaves the strip, and the RGB photograph stays shown; OK enlarges the RGB
// one alone, reporting nothing more, and leaves the grey file as it was.
TEST_F(StandaloneFlowTest, AGreyTiffBesideAnRgbOneIsRefusedWhenShownAndLeavesTheBatch)
{
    QString const rgb = dir.filePath("rgb.tif"), grey = dir.filePath("grey.tif");
    RunTool("convert", {"-size", "80x60", "gradient:red-blue", "-depth", "8", rgb});
    RunTool("convert", {"-size", "90x50", "gradient:white-black", "-colorspace", "Gray", "-depth", "8", grey});
    QByteArray const greyBytes = FileBytes(grey);
    StandaloneRun run({rgb, grey});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->count(), 2);
    EXPECT_EQ(run.adapter.currentImageName(), QStringLiteral("rgb.tif"));

    QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {}, d.imageList->visualItemRect(d.imageList->item(1)).center());
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage() && !messages.isEmpty(); }));
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], "Unable to load '" + grey +
                               "': Unsupported image format. It is a greyscale image; only RGB images can be enlarged.");
    EXPECT_EQ(d.imageList->count(), 1);
    EXPECT_EQ(run.adapter.imageCount(), 1);
    EXPECT_EQ(run.adapter.currentImageName(), QStringLiteral("rgb.tif"));

    EnlargeTwiceAndOk(run, QStringLiteral("160 x 120 pixels (from 80 x 60)"));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(ToolTag(dir.filePath("rgb_enlarged.tif"), "-ImageSize"), QStringLiteral("160 120"));
    EXPECT_FALSE(QFile::exists(dir.filePath("grey_enlarged.tif")));
    EXPECT_EQ(FileBytes(grey), greyBytes);
}

// The batch area: with one photograph its list, its toggle and the batch
// buttons stay hidden whatever the kept choice, and OK reads "OK"; with two
// OK reads "Finish Batch", and the toggle folds the list and keeps that for
// the next window.
TEST_F(StandaloneFlowTest, TheBatchAreaFoldsAndOkFinishesTheBatch)
{
    QString const second = SecondPhoto();
    {
        StandaloneRun run({photo});
        AmplonDialog& d = *run.dialog;
        EXPECT_FALSE(d.imageList->isVisible());
        EXPECT_FALSE(d.batchToggle->isVisible());
        for (QWidget* button : {d.previousButton, d.selectAllButton, d.nextButton})
            EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(d.okButton->text().remove('&'), QStringLiteral("OK"));
        EXPECT_EQ(d.okButton->toolTip(), QStringLiteral("Applies the filter with the current setting"));
        EXPECT_EQ(d.cancelButton->toolTip(), QStringLiteral("Cancels the filter and closes the preview window"));
        // Nothing else to type into: the width has the keys.
        EXPECT_EQ(QApplication::focusWidget(), d.sizeView->widthField);
        d.close();
    }
    {
        StandaloneRun run({photo, second});
        AmplonDialog& d = *run.dialog;
        EXPECT_TRUE(d.imageList->isVisible());
        ASSERT_TRUE(d.batchToggle->isVisible());
        EXPECT_EQ(d.batchToggle->toolTip(), QStringLiteral("Show or hide the batch area"));
        for (QWidget* button : {d.previousButton, d.selectAllButton, d.nextButton})
            EXPECT_TRUE(button->isVisible());
        // The batch buttons and the upload are pictures, not words.
        for (QToolButton* button : {d.previousButton, d.selectAllButton, d.nextButton, d.uploadButton})
        {
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
            EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
        }
        // Next and Previous stop at the ends of the batch.
        ASSERT_EQ(d.imageList->currentRow(), 0);
        EXPECT_FALSE(d.previousButton->isEnabled());
        EXPECT_TRUE(d.nextButton->isEnabled());
        QTest::mouseClick(d.nextButton, Qt::LeftButton);
        EXPECT_EQ(d.imageList->currentRow(), 1);
        EXPECT_TRUE(d.previousButton->isEnabled());
        EXPECT_FALSE(d.nextButton->isEnabled());
        QTest::mouseClick(d.previousButton, Qt::LeftButton);
        EXPECT_EQ(d.imageList->currentRow(), 0);
        EXPECT_EQ(d.okButton->text().remove('&'), QStringLiteral("Finish Batch"));
        EXPECT_EQ(d.okButton->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
        EXPECT_EQ(d.okButton->toolTip(), QStringLiteral("Finish the batch session. The current setting will be "
                                                        "applied to any unmodified images in the batch list."));
        EXPECT_EQ(d.cancelButton->toolTip(),
                  QStringLiteral("Cancels the filter and closes the preview window.  All previous work will be lost."));
        // Below the rest, in the main splitter, which never squeezes it away.
        EXPECT_EQ(d.imageList->parentWidget(), d.mainSplit);
        EXPECT_FALSE(d.mainSplit->isCollapsible(d.mainSplit->indexOf(d.imageList)));
        QString const shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            d.grab().save(shots + QStringLiteral("/amplon-dialog-batch.png"));
        QTest::mouseClick(d.batchToggle, Qt::LeftButton);
        EXPECT_FALSE(d.imageList->isVisible());
        EXPECT_EQ(QSettings().value("FilterDialog/BatchWidget Visible").toBool(), false);
        // Folded, the buttons still step through the batch.
        EXPECT_TRUE(d.nextButton->isVisible());
        QTest::mouseClick(d.batchToggle, Qt::LeftButton);
        EXPECT_TRUE(d.imageList->isVisible());
        EXPECT_EQ(QSettings().value("FilterDialog/BatchWidget Visible").toBool(), true);
        QTest::mouseClick(d.batchToggle, Qt::LeftButton);
        d.close();
    }
    {
        StandaloneRun run({photo, second});
        EXPECT_FALSE(run.dialog->imageList->isVisible()) << "folded last time";
        EXPECT_TRUE(run.dialog->batchToggle->isVisible());
        run.dialog->close();
    }
}

// The settings pane is 255 px wide and shows only the user's list, the
// built-in settings coming through the size box and Reset All Controls;
// the split above the batch comes back in the next window.
TEST_F(StandaloneFlowTest, TheSettingsPaneShowsTheUserListAndTheSplitterKeepsItsPlace)
{
    QString const second = SecondPhoto();
    QList<int> main;
    {
        StandaloneRun run({photo, second});
        AmplonDialog& d = *run.dialog;
        EXPECT_EQ(d.leftPane->width(), 255);
        // Only the user's list is shown, over the whole pane.
        EXPECT_TRUE(d.userSettings->isVisible());
        EXPECT_FALSE(d.factorySettings->isVisible());
        // The window's splitter of the two lists is there, hidden.
        ASSERT_TRUE(d.settingsListsSplitter);
        EXPECT_FALSE(d.settingsListsSplitter->isVisible());
        EXPECT_FALSE(d.settingsListsSplitter->isAncestorOf(d.userSettings));
        EXPECT_EQ(d.settingsListsSplitter->parentWidget(), d.leftPane);
        // The pane's layout is a column of the list alone, with the margins
        // the window gives the pane; no label over it.
        auto* column = qobject_cast<QVBoxLayout*>(d.leftPane->layout());
        ASSERT_TRUE(column);
        ASSERT_EQ(column->count(), 1);
        EXPECT_EQ(column->itemAt(0)->widget(), d.userSettings);
        EXPECT_EQ(column->contentsMargins(), QMargins(0, 0, 0, 0));
        EXPECT_EQ(d.userSettings->geometry(), d.leftPane->rect());
        EXPECT_TRUE(d.leftPane->findChildren<QLabel*>().isEmpty());
        // Alt+Y still reaches the list from the keyboard.
        QApplication::setActiveWindow(&d);
        d.imageList->setFocus();
        QTest::keyClick(&d, Qt::Key_Y, Qt::AltModifier);
        EXPECT_TRUE(d.userSettings->hasFocus());
        EXPECT_GT(d.userSettings->height(), d.leftPane->height() / 2);
        ASSERT_TRUE(d.mainSplit);
        QList<int> const sizes = d.mainSplit->sizes();
        d.mainSplit->setSizes({sizes[0] - 40, sizes[1] + 40});
        QApplication::processEvents();
        main = d.mainSplit->sizes();
        d.grab().save(UiGrab::keptPath(QStringLiteral("amplon-settings-pane")));
        QTest::mouseClick(d.cancelButton, Qt::LeftButton);
        ASSERT_TRUE(UiWait([&] { return run.closed; }));
    }
    StandaloneRun run({photo, second});
    QApplication::processEvents();
    EXPECT_EQ(run.dialog->mainSplit->sizes(), main);
    run.dialog->close();
}

// Back on a photograph, the list shows the setting it has; on one without
// a setting of the lists none stays selected.
TEST_F(StandaloneFlowTest, EachPhotographSelectsItsOwnSettingInTheList)
{
    QTemporaryDir system;
    ASSERT_TRUE(InstallSoftSetting(system, {{keys::SharpenAmount, 70}}));
    QString const second = SecondPhoto();
    StandaloneRun run({photo, second});
    AmplonDialog& d = *run.dialog;
    d.factorySettings->expandAll();
    // Until the photograph clicked is the one shown: the read may not have
    // begun when the click returns.
    auto show = [&](int row) {
        QListWidgetItem* item = d.imageList->item(row);
        QTest::mouseClick(d.imageList->viewport(), Qt::LeftButton, {}, d.imageList->visualItemRect(item).center());
        ASSERT_TRUE(UiWait([&] {
            return !d.isLoadingImage() && run.adapter.currentImageID() == d.imageList->fileIndexAt(row);
        }));
    };
    show(1);
    QTreeWidgetItem* soft = d.factorySettings->findSettingItem("Soft", "Portraits");
    ASSERT_TRUE(soft);
    d.factorySettings->setCurrentItem(soft);
    ASSERT_EQ(run.filter->currentParameters.value(keys::SharpenAmount).toInt(), 70);
    show(0);
    EXPECT_EQ(d.factorySettings->currentItem(), nullptr);
    EXPECT_TRUE(d.factorySettings->selectedItems().isEmpty());
    EXPECT_NE(run.filter->currentParameters.value(keys::SharpenAmount).toInt(), 70);
    show(1);
    EXPECT_EQ(d.factorySettings->currentItem(), d.factorySettings->findSettingItem("Soft", "Portraits"));
    EXPECT_EQ(run.filter->currentParameters.value(keys::SharpenAmount).toInt(), 70);
    qunsetenv("XDG_DATA_DIRS");
}

// The lists are made before the controls, and both before the last setting
// loads: its values reach every control, which is registered under its keys.
TEST_F(StandaloneFlowTest, TheControlsAreRegisteredBeforeTheLastSettingLoads)
{
    StandaloneRun run({photo}, [](RunAdapter&) {
        GeneralFilter* general = GeneralFilter::instance();
        FilterParameters last = general->currentParameters;
        last.insert(keys::SharpenAmount, 37);
        last.insert(keys::GrainAmount, 12);
        QSettings().setValue(QStringLiteral("FilterDialog/%1/last used").arg(general->filter->filterName()),
                             SettingsFile::writeSettingsXmlText(last));
    });
    AmplonDialog& d = *run.dialog;
    EXPECT_EQ(d.sharpenEdges->spinBox->value(), 37);
    EXPECT_EQ(d.addGrain->spinBox->value(), 12);
    EXPECT_EQ(d.controlsByKey.value(keys::SharpenAmount), d.sharpenEdges);
    EXPECT_EQ(d.controlsByKey.value(keys::RetargetMethod), d.modeSwitch);
    EXPECT_EQ(d.controlsByKey.value(keys::CropBottom), d.cropPreview->cropItem());
    EXPECT_EQ(d.factorySettings->toolTip(), QStringLiteral("Built-in settings for the current filter"));
    EXPECT_EQ(d.userSettings->toolTip(), QStringLiteral("Custom settings you have saved"));
    EXPECT_TRUE(d.leftPane->isAncestorOf(d.factorySettings));
    EXPECT_TRUE(d.controlLayout->isAncestorOf(d.sharpenEdges));
    // The dialog wants no splitter between its settings and the batch.
    EXPECT_EQ(d.filterAreaVsBatchSplitter, nullptr);
    d.close();
    EXPECT_FALSE(QSettings().contains(QStringLiteral("FilterDialog/FilterAreaVsBatchSplitter")));
}

// A thumbnail's geometry in a 50 px item: the output's shape in nine
// tenths of it, read from the source at the same scale; the output is that
// of the image's own size, brought to the source's.
TEST_F(StandaloneFlowTest, AThumbnailsGeometryFollowsTheOutputsShape)
{
    StandaloneRun run({photo});
    Filter const& filter = *run.filter->filter;
    struct Case
    {
        char const* what;
        QSize source;
        FilterParameters p;
        QRect sourceArea;
        QRect destinationArea;
        double scale;
    };
    FilterParameters doubled{{keys::OriginalWidth, 1200}, {keys::OriginalHeight, 800}, {keys::Width, 2400.0},
                         {keys::Height, 1600.0}};
    FilterParameters square{{keys::OriginalWidth, 1200}, {keys::OriginalHeight, 800}, {keys::Width, 1600.0},
                        {keys::Height, 1600.0}};
    Case const cases[] = {
        // 45 / 240: not the 45 / 2400 that would leave a 2 x 2 source.
        {"twice the size", QSize(120, 80), doubled, QRect(0, 0, 23, 15), QRect(0, 0, 45, 30), 0.1875},
        {"a square output", QSize(120, 80), square, QRect(0, 0, 34, 23), QRect(0, 0, 45, 45), 0.28125},
        {"no size stored", QSize(100, 50), {}, QRect(0, 0, 45, 23), QRect(0, 0, 45, 23), 0.45},
        {"a small source is not enlarged", QSize(20, 10), {}, QRect(0, 0, 20, 10), QRect(0, 0, 45, 23), 1.0},
    };
    for (Case const& c : cases)
    {
        QRect source, destination;
        double scale = 0;
        FilterWindow::ComputeThumbnailGeometry(filter, c.source, 50, c.p, source, destination, scale);
        EXPECT_EQ(source, c.sourceArea) << c.what;
        EXPECT_EQ(destination, c.destinationArea) << c.what;
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.what;
    }
}

// Waits for the strip thumbnails of both images.
bool BothThumbnailsDrawn(AmplonDialog const& d, int first, int second)
{
    return UiWait([&] { return !d.ThumbnailRender(first).drawn.isNull() && !d.ThumbnailRender(second).drawn.isNull(); },
                  20000);
}

// Filled again when files arrive, the strip keeps the shown photograph
// current and, as it lay past the strip's edge, brings it to the middle.
TEST_F(StandaloneFlowTest, TheStripFilledAgainBringsTheShownPhotographToItsMiddle)
{
    QStringList files{photo};
    int visible = 0;
    {
        StandaloneRun probe(files);
        MultipleThumbnailsWidget const& strip = *probe.dialog->imageList;
        visible = strip.viewport()->width() / std::max(1, strip.visualItemRect(strip.item(0)).width());
    }
    ASSERT_GT(visible, 2);
    // Past the right edge, with room after it to be centred.
    int const row = visible + 2;
    for (int i = 1; i < row + visible; ++i)
    {
        files << dir.filePath(QStringLiteral("copy%1.jpg").arg(i));
        ASSERT_TRUE(QFile::copy(photo, files.last()));
    }
    StandaloneRun run(files);
    AmplonDialog& d = *run.dialog;
    int const id = d.imageList->fileIndexAt(row);
    // Gone to as the strip's keys and clicks go, telling the window.
    d.imageList->setCurrentRowSelecting(row, QItemSelectionModel::ClearAndSelect, true, true);
    ASSERT_TRUE(UiWait([&] { return !d.isLoadingImage() && run.adapter.currentImageID() == id; }));
    d.imageList->horizontalScrollBar()->setValue(0);

    QString const more = dir.filePath(QStringLiteral("more.jpg"));
    ASSERT_TRUE(QFile::copy(photo, more));
    run.adapter.addFiles({more});
    ASSERT_EQ(d.imageList->count(), files.size() + 1);
    ASSERT_EQ(d.imageList->currentRow(), row);
    int const offCentre =
        d.imageList->visualItemRect(d.imageList->currentItem()).center().x() - d.imageList->viewport()->width() / 2;
    EXPECT_LE(std::abs(offCentre), 1);
}

// Strip thumbnails are renders of the enlargement: by a filter of their
// own, not the one the window edits, with each image's parameters.
TEST_F(StandaloneFlowTest, StripThumbnailsRenderWithAFilterOfTheirOwn)
{
    StandaloneRun run({photo, SecondPhoto()});
    AmplonDialog& d = *run.dialog;
    int const first = d.imageList->fileIndexAt(0);
    int const second = d.imageList->fileIndexAt(1);
    ASSERT_TRUE(BothThumbnailsDrawn(d, first, second));
    Filter const* own = d.thumbnailsFilter();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, run.filter->filter.get());
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    TypeInto(d.sizeView->widthField, "900");
    // Read on the GUI thread, where each finished render is recorded.
    ASSERT_TRUE(UiWait(
        [&] {
            FilterParameters const p = d.ThumbnailRender(first).drawnWith;
            return parameterAsInt(p, keys::RetargetMethod) == keys::RetargetStretch &&
                   parameterAsDouble(p, keys::Width) == 900.0;
        },
        20000));
    EXPECT_EQ(d.thumbnailsFilter(), own);
    // The window's filter renders nothing for the strip.
    EXPECT_FALSE(run.filter->filter->Rendering());
    FilterWindow::ThumbnailRenderState const state = d.ThumbnailRender(first);
    EXPECT_EQ(state.drawn.size(), state.destinationArea.size());
    d.imageList->grab().save(UiGrab::keptPath(QStringLiteral("amplon-strip-thumbnails")));
}

// Two copies of one photograph draw alike until grain is added: then each
// thumbnail has the grain of its own image.
TEST_F(StandaloneFlowTest, AStripThumbnailsGrainIsItsOwnImages)
{
    QString const copy = dir.filePath(QStringLiteral("copy.jpg"));
    ASSERT_TRUE(QFile::copy(photo, copy));
    StandaloneRun run({photo, copy});
    AmplonDialog& d = *run.dialog;
    int const first = d.imageList->fileIndexAt(0);
    int const second = d.imageList->fileIndexAt(1);
    ASSERT_NE(run.adapter.imageProperty(first), run.adapter.imageProperty(second));
    // Each is drawn from its own 300 x 200 once that is known: the copy is
    // measured on the pool, and the shown one may be drawn before it is read.
    auto drawnAtItsSize = [&d](int id) {
        FilterWindow::ThumbnailRenderState const state = d.ThumbnailRender(id);
        return !state.drawn.isNull() && parameterAsInt(state.drawnWith, keys::OriginalWidth) == 300 &&
               parameterAsInt(state.drawnWith, keys::OriginalHeight) == 200;
    };
    ASSERT_TRUE(UiWait([&] { return drawnAtItsSize(first) && drawnAtItsSize(second); }, 20000));
    EXPECT_EQ(d.ThumbnailRender(first).drawn, d.ThumbnailRender(second).drawn);

    // Grain is added to an enlargement.
    TypeInto(d.sizeView->widthField, "600");
    ASSERT_TRUE(d.addGrain->isEnabled());
    TypeInto(d.addGrain->spinBox, "100");
    ASSERT_EQ(parameterAsInt(run.adapter.imageParameters(second), keys::GrainAmount), 100);
    ASSERT_TRUE(UiWait(
        [&] {
            return parameterAsInt(d.ThumbnailRender(first).drawnWith, keys::GrainAmount) == 100 &&
                   parameterAsInt(d.ThumbnailRender(second).drawnWith, keys::GrainAmount) == 100;
        },
        20000));
    QImage const one = d.ThumbnailRender(first).drawn, other = d.ThumbnailRender(second).drawn;
    ASSERT_EQ(one.size(), other.size());
    EXPECT_NE(one, other);
}

// A change that leaves a thumbnail's picture as it was draws nothing; one
// that gives the output another shape draws it again in that shape.
TEST_F(StandaloneFlowTest, AStripThumbnailIsDrawnAgainOnlyWhenItsPictureChanges)
{
    StandaloneRun run({photo, SecondPhoto()});
    AmplonDialog& d = *run.dialog;
    int const first = d.imageList->fileIndexAt(0);
    int const second = d.imageList->fileIndexAt(1);
    ASSERT_TRUE(BothThumbnailsDrawn(d, first, second));
    QSignalSpy drawn(&d, &AmplonDialog::thumbnailDrawn);
    // The second photograph is measured off the GUI thread, which may give
    // its thumbnail its own shape: the strip is let settle first.
    auto settle = [&] {
        int seen = -1;
        while (seen != drawn.count())
        {
            seen = drawn.count();
            QTest::qWait(300);
        }
    };
    ASSERT_TRUE(UiWait([&] { return d.imageList->pendingCount() == 0; }));
    settle();
    auto drawsOf = [&](int id) {
        int n = 0;
        for (QVariantList const& args : drawn)
            n += args.at(0).toInt() == id;
        return n;
    };
    int const firstDraws = drawsOf(first);
    qint64 const firstIcon = d.imageList->item(0)->icon().cacheKey();

    // At the original size the whole of the shown photograph is kept in
    // either mode.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return d.imageList->pendingCount() == 0; }));
    settle();
    EXPECT_EQ(drawsOf(first), firstDraws);
    EXPECT_EQ(d.imageList->item(0)->icon().cacheKey(), firstIcon);

    // Stretched to 900 x 200, the shown photograph's output is 4.5 times as
    // wide as high.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    d.sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    TypeInto(d.sizeView->widthField, "900");
    ASSERT_EQ(Output(d), QStringLiteral("900 x 200 pixels (from 300 x 200)"));
    int const n = d.imageList->maximumItemSize();
    // The source at thumbnail size is n wide: the output 3 n by its height.
    // The widths typed on the way ("9", "90") may be drawn first.
    auto expectedArea = [&] {
        return QRect(0, 0, int(std::lround(0.9 * n)), int(std::lround(0.3 * d.ThumbnailRender(first).source.height())));
    };
    ASSERT_TRUE(UiWait([&] {
        FilterWindow::ThumbnailRenderState const now = d.ThumbnailRender(first);
        return drawsOf(first) > firstDraws && now.destinationArea == expectedArea() &&
               now.drawn.size() == expectedArea().size();
    }));
    FilterWindow::ThumbnailRenderState const state = d.ThumbnailRender(first);
    ASSERT_EQ(state.source.width(), n);
    QRect const expected = expectedArea();
    EXPECT_EQ(state.destinationArea, expected);
    EXPECT_EQ(state.drawn.size(), expected.size());
    EXPECT_NE(d.imageList->item(0)->icon().cacheKey(), firstIcon);

    // More grain changes the picture but not its shape: it is drawn again.
    ASSERT_TRUE(d.addGrain->isEnabled());
    TypeInto(d.addGrain->spinBox, "80");
    ASSERT_TRUE(UiWait([&] { return parameterAsInt(d.ThumbnailRender(first).drawnWith, keys::GrainAmount) == 80; }));
    EXPECT_EQ(d.ThumbnailRender(first).destinationArea, expected);
    d.close();
}

// The transparency style shows the checkerboard's group for "None" and the
// matte colour's for "Custom Matte"; each style's icon is drawn from the
// colours shown; Reset brings back the factory checkerboard, and OK stores
// what is shown. A stored style below the range is held at "None".
TEST_F(StandaloneFlowTest, TheTransparencyStyleShowsItsGroupAndOkStoresIt)
{
    QSettings().setValue("FilterDialog/Preview Matte", -3);
    QSettings().setValue("FilterDialog/Preview Checkerboard Color 1", "RGB: 10 20 30 ");
    QSettings().setValue("FilterDialog/Preview Checkerboard Size", 20);
    PreferencesDialog prefs(nullptr);
    prefs.LoadSettings();
    prefs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
    auto icon = [&](int style) { return prefs.styleBox->itemIcon(style).pixmap(16, 16).toImage(); };
    auto rgb = [](QImage const& image, int x, int y) { return QColor(image.pixel(x, y)).name(); };
    EXPECT_EQ(prefs.styleBox->currentIndex(), 0);
    EXPECT_TRUE(prefs.checkerboardGroup->isVisible());
    EXPECT_FALSE(prefs.matteGroup->isVisible());
    EXPECT_EQ(prefs.checkerSizeBox->value(), 20);
    // Black edge, white ring, then colour 2 (white) over colour 1 in two of
    // the four squares.
    QImage const none = icon(0);
    EXPECT_EQ(rgb(none, 0, 0), "#000000");
    EXPECT_EQ(rgb(none, 1, 1), "#ffffff");
    EXPECT_EQ(rgb(none, 4, 4), "#ffffff");
    EXPECT_EQ(rgb(none, 10, 4), "#0a141e");
    EXPECT_EQ(rgb(none, 10, 10), "#ffffff");
    EXPECT_EQ(rgb(icon(1), 8, 8), "#000000");
    EXPECT_EQ(rgb(icon(2), 8, 8), QColor(Qt::gray).name());
    EXPECT_EQ(rgb(icon(3), 8, 8), "#ffffff");
    EXPECT_EQ(rgb(icon(4), 8, 8), "#00ffff");

    prefs.styleBox->setFocus();
    // A black, grey or white matte has nothing to choose.
    for (int style = 1; style <= 3; ++style)
    {
        QTest::keyClick(prefs.styleBox, Qt::Key_Down);
        EXPECT_EQ(prefs.styleBox->currentIndex(), style);
        EXPECT_FALSE(prefs.checkerboardGroup->isVisible()) << style;
        EXPECT_FALSE(prefs.matteGroup->isVisible()) << style;
    }
    QTest::keyClick(prefs.styleBox, Qt::Key_End);
    EXPECT_EQ(prefs.styleBox->currentIndex(), 4);
    EXPECT_TRUE(prefs.matteGroup->isVisible());
    EXPECT_FALSE(prefs.checkerboardGroup->isVisible());
    QTest::keyClick(prefs.styleBox, Qt::Key_Home);
    ASSERT_TRUE(prefs.checkerboardGroup->isVisible());
    QTest::mouseClick(prefs.resetCheckerboardButton, Qt::LeftButton);
    EXPECT_EQ(prefs.checkerSizeBox->value(), 8);
    EXPECT_EQ(rgb(icon(0), 10, 4), "#cccccc");
    // Nothing is stored before OK.
    EXPECT_EQ(QSettings().value("FilterDialog/Preview Checkerboard Size").toInt(), 20);
    QString const shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        prefs.grab().save(shots + QStringLiteral("/amplon-preferences-transparency.png"));
    {
        // Cancel keeps what was stored.
        PreferencesDialog cancelled(nullptr);
        cancelled.LoadSettings();
        cancelled.checkerSizeBox->setValue(3);
        cancelled.reject();
        EXPECT_EQ(QSettings().value("FilterDialog/Preview Checkerboard Size").toInt(), 20);
    }
    prefs.OnOk();
    QSettings settings;
    EXPECT_EQ(settings.value("FilterDialog/Preview Matte").toInt(), 0);
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Size").toInt(), 8);
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Color 1").toString(), "RGB: 204 204 204 ");
    EXPECT_EQ(settings.value("FilterDialog/Preview Checkerboard Color 2").toString(), "RGB: 255 255 255 ");
    EXPECT_EQ(settings.value("FilterDialog/Custom Matte Color").toString(), "RGB: 0 255 255 ");
}

// The previous version's settings come over by themselves once, a while
// after the first window opens: a good one becomes a custom setting in the
// list, one that does not read is named in the report as text. The Import
// button later writes nothing over what is there and says so.
TEST_F(StandaloneFlowTest, ThePreviousVersionsSettingsAreImportedOnceAndNeverOverwritten)
{
    QString old;
    FilterParameters crisp = emptySettingParameters();
    SettingFiles::setSettingTexts(crisp, "Crisp", "Old", "");
    QString report;
    WhenModalOpens([&](QWidget* modal) {
        auto* text = modal->findChild<QTextBrowser*>();
        report = text ? text->toPlainText().simplified() : QStringLiteral("(no report)");
        static_cast<QDialog*>(modal)->accept();
    });
    StandaloneRun run({photo}, [&](RunAdapter&) {
        old = GeneralFilter::instance()->filter->previousVersionFolder(QStringLiteral("Amplon"));
        ASSERT_TRUE(QDir().mkpath(old));
        // The previous version's form: name and category on the element,
        // each value under its key's number.
        QFile crispFile(old + "/Old__Crisp.r1o");
        ASSERT_TRUE(crispFile.open(QIODevice::WriteOnly));
        crispFile.write(QStringLiteral("<?xml version=\"1.0\"?>\n<setting name=\"Crisp\" category=\"Old\">"
                                       "<param keyid=\"%1\">30</param></setting>\n")
                            .arg(uint(keys::SharpenAmount))
                            .toUtf8());
        crispFile.close();
        QFile file(old + "/a<b>bad.r1o");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a setting");
    });
    AmplonDialog& d = *run.dialog;
    // The import marks itself done on the pool, before its report reaches
    // the window: the report is what is waited for.
    ASSERT_TRUE(UiWait([&] { return !report.isEmpty(); }, 20000));
    EXPECT_TRUE(QSettings().value("FilterDialog/User Settings Imported").toBool());
    EXPECT_TRUE(report.contains("Results for folder \"Amplon\":")) << report.toStdString();
    EXPECT_TRUE(report.contains("The automated settings upgrader failed on the following settings: a<b>bad.r1o Results"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("The following settings were automatically upgraded: Old__Crisp.r1o"))
        << report.toStdString();
    QString const imported =
        run.filter->userSettingsFolder() + "/Amplon/" + SettingFiles::settingFileName("Old", "Crisp");
    FilterParameters read;
    ASSERT_TRUE(SettingsFile::readSettingsFileParameters(imported, read));
    // The previous version's amounts count half: its 30 is 60 here.
    EXPECT_EQ(read.value(keys::SharpenAmount).toInt(), 60);
    // The list reads its folder again on the pool.
    EXPECT_TRUE(UiWait([&] { return d.userSettings->findSettingItem("Crisp", "Old") != nullptr; }));

    // Changed since: the button leaves it as it is.
    crisp.insert(keys::SharpenAmount, 5);
    ASSERT_TRUE(SettingsFile::writeSettingsFile(imported, crisp, "Amplon"));
    QByteArray const kept = FileBytes(imported);
    PreferencesDialog prefs(&d);
    prefs.LoadSettings();
    EXPECT_EQ(prefs.importStatusLabel->text(), QStringLiteral("Import user settings from the previous version."));
    report.clear();
    WhenModalOpens([&](QWidget* modal) {
        auto* text = modal->findChild<QTextBrowser*>();
        report = text ? text->toPlainText().simplified() : QStringLiteral("(no report)");
        static_cast<QDialog*>(modal)->accept();
    });
    QPushButton* importButton = prefs.findChild<QPushButton*>(QStringLiteral("importButton"));
    ASSERT_NE(importButton, nullptr);
    QTest::mouseClick(importButton, Qt::LeftButton);
    // The import runs on the pool; its report comes when it is done.
    ASSERT_TRUE(UiWait([&] { return !report.isEmpty(); }, 20000));
    EXPECT_TRUE(report.contains("The following settings could not be upgraded: a<b>bad.r1o")) << report.toStdString();
    EXPECT_TRUE(report.contains("No new settings were found.")) << report.toStdString();
    EXPECT_FALSE(report.contains("Crisp")) << report.toStdString();
    EXPECT_EQ(FileBytes(imported), kept);
    QDir(old).removeRecursively();
    QFile::remove(imported);
}

namespace {

// Files dropped at point of window as the platform delivers a drop: to the
// widget there, or the nearest of its parents that takes drops. True when
// the drop was taken.
bool DropOnto(QWidget& window, QPoint point, QStringList const& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (QString const& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    QWidget* target = window.childAt(point);
    if (!target)
        target = &window;
    while (target && !target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    if (!target || !target->acceptDrops())
        return false;
    QPoint const at = target->mapFrom(&window, point);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// Started without a file (the desktop's menu entry), the window has OK off
// and Open... in its tool bar: Ctrl+O offers a file chooser of JPEG and
// TIFF images, and the photograph chosen in it (typed, Return) joins the
// run, OK coming on. Files and a folder dropped onto the preview join it
// too (the folder's JPEG files); a file of another format is named.
TEST_F(StandaloneFlowTest, OpenAndDropBringImagesToARunStartedWithoutAny)
{
    StandaloneRun run({});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->count(), 0);
    EXPECT_FALSE(d.okButton->isEnabled());
    ASSERT_NE(d.openAction, nullptr);
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_O, Qt::ControlModifier);
    QFileDialog* chooser = nullptr;
    ASSERT_TRUE(UiWait([&] {
        chooser = d.findChild<QFileDialog*>(QStringLiteral("openImagesDialog"));
        return chooser && chooser->isVisible();
    }));
    EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFiles);
    ASSERT_GE(chooser->nameFilters().size(), 1);
    for (char const* pattern : {"*.jpg", "*.jpeg", "*.tif", "*.tiff"})
        EXPECT_TRUE(chooser->nameFilters().first().contains(pattern)) << chooser->nameFilters().first().toStdString();
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, photo);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 1 && d.okButton->isEnabled(); }));
    EXPECT_EQ(run.adapter.imageName(run.adapter.imageIDs().first()), photo);

    QString const second = SecondPhoto();
    QString const folder = dir.filePath("more");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(photo, folder + "/third.jpg"));
    QString const notes = dir.filePath("notes.png");
    RunTool("convert", {"-size", "8x8", "xc:blue", notes});
    QPoint const onPreview = d.previewWidget->mapTo(&d, d.previewWidget->rect().center());
    ASSERT_TRUE(DropOnto(d, onPreview, {second, folder, notes}));
    ASSERT_TRUE(UiWait([&] { return d.imageList->count() == 3; })) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].endsWith("wrong file format:\n\nnotes.png\n")) << messages[0].toStdString();
}

// Ctrl+Z typed while the zoom field has the focus undoes the window's last
// change, and Ctrl+Y redoes it; the field keeps its text.
TEST_F(StandaloneFlowTest, UndoAndRedoReachTheWindowFromTheZoomField)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    WideEnoughForTheToolBar(d);
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    TypeInto(d.sizeView->widthField, "450");
    ASSERT_EQ(Output(d), QStringLiteral("450 x 300 pixels (from 300 x 200)"));
    d.zoomField->setFocus();
    QString const shown = d.zoomField->text();
    // A step for each key typed.
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(d.zoomField, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Output(d), QStringLiteral("300 x 200 pixels (from 300 x 200)"));
    EXPECT_EQ(d.zoomField->text(), shown);
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(d.zoomField, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Output(d), QStringLiteral("450 x 300 pixels (from 300 x 200)"));
    EXPECT_TRUE(d.zoomField->hasFocus());
}

// A photograph of 1 x 1 pixel: the size panel and the Resized column show
// the smallest output, 4 pixels a side, and say that it is the smallest; OK
// writes that size.
TEST_F(StandaloneFlowTest, ATinyPhotographShowsAndGetsTheSmallestSize)
{
    QString const tiny = dir.filePath("tiny.jpg");
    RunTool("convert", {"-size", "1x1", "xc:red", tiny});
    StandaloneRun run({tiny});
    AmplonDialog& d = *run.dialog;
    ASSERT_TRUE(UiWait([&] { return d.report->outputWidth->text() == "4" && d.report->outputHeight->text() == "4"; }))
        << d.report->outputWidth->text().toStdString() << " x " << d.report->outputHeight->text().toStdString();
    EXPECT_EQ(d.report->sourceWidth->text(), QStringLiteral("1"));
    EXPECT_EQ(d.report->widthPercent->text(), QStringLiteral("400%"));
    auto* note = d.report->findChild<QLabel*>(QStringLiteral("smallestNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("The smallest output is 4 pixels on a side."));
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("tiny_enlarged.jpg"), "-ImageSize"), QStringLiteral("4 4"));
}

// Width 1 pixel in Resize mode on the 300 x 200 photograph: the smallest
// output keeps its proportions, 6 x 4 (the shorter side at 4 pixels); the
// Resized column says so with the note, the fields show it once the edit is
// done, and OK writes it.
TEST_F(StandaloneFlowTest, AWidthOfOnePixelGivesTheSmallestOutputInThePhotographsProportions)
{
    StandaloneRun run({photo});
    AmplonDialog& d = *run.dialog;
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    QLineEdit* const width = d.sizeView->widthField;
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, "1");
    // As typed while the edit goes on.
    EXPECT_EQ(width->text(), QStringLiteral("1"));
    EXPECT_EQ(d.sizeView->heightField->text(), QStringLiteral("4"));
    ASSERT_TRUE(UiWait([&] { return d.report->outputWidth->text() == "6" && d.report->outputHeight->text() == "4"; }))
        << d.report->outputWidth->text().toStdString() << " x " << d.report->outputHeight->text().toStdString();
    auto* note = d.report->findChild<QLabel*>(QStringLiteral("smallestNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    QTest::keyClick(width, Qt::Key_Tab);
    EXPECT_EQ(width->text(), QStringLiteral("6"));
    EXPECT_EQ(Output(d), QStringLiteral("6 x 4 pixels (from 300 x 200)"));
    UiGrab::of(*d.controlsColumn, "smallest");
    QTest::mouseClick(d.okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(ToolTag(dir.filePath("photo_enlarged.jpg"), "-ImageSize"), QStringLiteral("6 4"));
}

// The batch's report as a box shows it: its OK button first, right-aligned,
// the text under it; Return presses OK.
TEST_F(StandaloneFlowTest, TheReportBoxHasItsOkButtonAboveItsText)
{
    ShellMessages::setHandler(nullptr);
    QString const text = QStringLiteral("Unable to save '/photos/a_enlarged.jpg': The disk holding the folder "
                                        "'/photos' is full.\n");
    bool checked = false;
    WhenModalOpens([&](QWidget* box) {
        auto* view = box->findChild<QTextEdit*>();
        auto* ok = box->findChild<QPushButton*>(QStringLiteral("reportOk"));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(view->toPlainText(), text);
        EXPECT_LT(ok->geometry().bottom(), view->geometry().top());
        EXPECT_GT(ok->geometry().left(), view->geometry().center().x());
        EXPECT_GE(view->width(), 450);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Amplon"));
        UiGrab::of(*box);
        checked = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_TRUE(ShellMessages::report(nullptr, text));
    EXPECT_TRUE(checked);
}

// A size that the output's file cannot hold, or whose render needs more
// memory than is free, is refused as it is typed, key by key: the
// panel says why under the fields and OK stays off, by its button, Return
// or Alt+O alike, so that no run starts; a size that fits takes it back.
// JPEG holds 65,500 pixels a side, a TIFF 4 GB (8 or 16 bits a sample).
TEST_F(StandaloneFlowTest, ASizeItsFileOrTheMemoryCannotHoldIsRefusedAsItIsTypedAndNoRunStarts)
{
    QString const wide = dir.filePath("wide.jpg"), eight = dir.filePath("eight.tif"), sixteen = dir.filePath("deep.tif");
    QString const large = dir.filePath("large.jpg");
    // RGB pictures, as the program takes them.
    RunTool("convert", {"-size", "700x10", "xc:#806040", wide});
    RunTool("convert", {"-size", "800x600", "xc:#806040", large});
    RunTool("convert", {"-size", "800x600", "xc:#806040", "-depth", "8", eight});
    RunTool("convert", {"-size", "800x600", "xc:#806040", "-depth", "16", sixteen});
    struct Case
    {
        QString file;
        SizeChoice::Unit unit;
        QString refused;
        QString says;
        QString fits;
        uint64_t memory;
    } const cases[] = {
        {wide, SizeChoice::Pixels, "70000",
         "A JPEG file holds at most 65,500 pixels a side: 70,000 x 1,000 pixels is too large for it.", "65500", 0},
        {large, SizeChoice::Percent, "10000",
         "A JPEG file holds at most 65,500 pixels a side: 80,000 x 60,000 pixels is too large for it.", "8000", 0},
        {eight, SizeChoice::Percent, "6000",
         "A TIFF file holds at most 4 GB: 48,000 x 36,000 pixels at 8 bits is too large for it.", "5000", 0},
        {sixteen, SizeChoice::Pixels, "32000",
         "A TIFF file holds at most 4 GB: 32,000 x 24,000 pixels at 16 bits is too large for it.", "24000", 0},
        // 4 GB free: 45,000 x 30,000, 150 times the photograph, goes to
        // its file in bands of two working margins, which grow with the
        // enlargement, held with a margin above and below: about 5.5 GB
        // with the render's own half GB.
        {photo, SizeChoice::Pixels, "45000",
         "Not enough memory for an enlargement of 45,000 x 30,000 pixels: it needs about 5.5 GB, and 4.0 GB are "
         "free.",
         "30000", uint64_t(4) << 30},
    };
    // The machine's memory again however the test ends.
    struct Unlimited
    {
        ~Unlimited() { RenderMemory::LimitTo(0); }
    } const unlimited;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.file.toStdString() + " " + c.refused.toStdString());
        RenderMemory::LimitTo(c.memory);
        StandaloneRun run({c.file});
        AmplonDialog& d = *run.dialog;
        ASSERT_TRUE(UiWait([&] { return d.okButton->isEnabled(); }, 5000))
            << d.sizeView->refusal().toStdString() << " " << d.imageList->count();
        // Resize mode: the height follows the width.
        QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
        d.sizeView->unitCombo->setCurrentIndex(int(c.unit));
        QLineEdit* const width = d.sizeView->widthField;
        width->setFocus();
        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
        // Refused at the last key, before the edit is finished.
        QTest::keyClicks(width, c.refused);
        EXPECT_TRUE(d.sizeView->refusalNote->isVisible());
        EXPECT_EQ(d.sizeView->refusalNote->text().toStdString(), c.says.toStdString());
        EXPECT_FALSE(d.okButton->isEnabled());
        // Finished, it stays refused; no way to OK starts a run.
        QTest::keyClick(width, Qt::Key_Return);
        EXPECT_EQ(d.sizeView->refusalNote->text().toStdString(), c.says.toStdString());
        EXPECT_FALSE(d.okButton->isEnabled());
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_O, Qt::AltModifier);
        d.OnOk();
        QTest::qWait(50);
        EXPECT_FALSE(run.rendered);
        EXPECT_FALSE(run.closed);
        if (c.file == large || c.memory)
            UiGrab::of(*d.controlsColumn, c.memory ? "memory" : "jpeg");
        // A size that fits takes the refusal back.
        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(width, c.fits);
        EXPECT_FALSE(d.sizeView->refusalNote->isVisible()) << d.sizeView->refusalNote->text().toStdString();
        EXPECT_TRUE(d.okButton->isEnabled());
        d.OnCancel();
        ASSERT_TRUE(UiWait([&] { return run.closed; }));
    }
}

namespace {

// The size's pixels for a value in a unit at 300 pixels per inch: the
// units' definitions.
double UnitPixels(int unit, double value)
{
    switch (unit)
    {
    case SizeChoice::Percent:
        return value; // of the side it is typed for, applied by the caller
    case SizeChoice::Inches:
        return value * 300.0;
    case SizeChoice::Centimetres:
        return value / 2.54 * 300.0;
    case SizeChoice::Millimetres:
        return value / 25.4 * 300.0;
    case SizeChoice::Points:
        return value / 72.0 * 300.0;
    case SizeChoice::Picas:
        return value / 6.0 * 300.0;
    default:
        return value;
    }
}

// Drags the crop's bottom-right corner a quarter of its size towards its
// top-left corner, as the mouse does: the crop keeps its proportions.
void DragCropCorner(CropPreview& view)
{
    InPreviewCropRectangle::Fractions const crop = view.cropItem()->cropRect();
    QRectF const scene = view.scene()->sceneRect();
    QPointF const corner((crop.left + crop.width) * scene.width(), (crop.top + crop.height) * scene.height());
    QPointF const inward(corner.x() - crop.width * scene.width() / 4, corner.y() - crop.height * scene.height() / 4);
    QPoint const from = view.viewPointOf(corner), to = view.viewPointOf(inward);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
}

} // namespace

// Every resize mode in every unit, over the crop as the size fits it and
// over a crop dragged smaller by its corner: typed with the keys, the
// Resized column says the size, OK writes a file of that size, and the
// setting kept for the next run ("last used") stores it, in pixels and in
// percent of the whole 300 x 200 photograph, with the unit. Typed: 450 x
// 250 pixels in each unit at 300 pixels per inch (percent of the whole
// image: 150 x 125); in Resize mode the height follows the width, 300.
TEST_F(StandaloneFlowTest, TheResizedColumnTheFileAndTheStoredSettingAgreeInEveryModeUnitAndCrop)
{
    struct Typed
    {
        int unit;
        char const* width;
        char const* height;
    } const typed[] = {
        {SizeChoice::Pixels, "450", "250"},      {SizeChoice::Percent, "150", "125"},
        {SizeChoice::Inches, "1.5", "0.83"},     {SizeChoice::Centimetres, "3.81", "2.12"},
        {SizeChoice::Millimetres, "38.1", "21.2"}, {SizeChoice::Points, "108", "60"},
        {SizeChoice::Picas, "9", "5"},
    };
    int const modes[] = {keys::RetargetCrop, keys::RetargetWhole, keys::RetargetStretch};
    QString const out = dir.filePath("photo_enlarged.jpg");
    for (int mode : modes)
        for (Typed const& t : typed)
            for (bool dragged : {false, true})
            {
                SCOPED_TRACE(QStringLiteral("mode %1, unit %2, %3 crop")
                                 .arg(QString::fromLatin1(QByteArray::fromHex(QByteArray::number(mode, 16))))
                                 .arg(t.unit)
                                 .arg(dragged ? "dragged" : "fitted")
                                 .toStdString());
                QFile::remove(out);
                QSettings().remove("FilterDialog");
                StandaloneRun run({photo});
                AmplonDialog& d = *run.dialog;
                ASSERT_TRUE(UiWait([&] { return d.okButton->isEnabled(); }));
                // A crop dragged in Crop & Resize stays with the image in
                // the other modes too.
                if (dragged && mode != keys::RetargetCrop)
                {
                    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
                    DragCropCorner(*d.cropPreview);
                }
                QTest::mouseClick(d.modeSwitch->button(mode), Qt::LeftButton);
                d.sizeView->unitCombo->setFocus();
                for (int step = 0; step < t.unit; ++step)
                    QTest::keyClick(d.sizeView->unitCombo, Qt::Key_Down);
                ASSERT_EQ(d.sizeView->unitCombo->currentIndex(), t.unit);
                TypeInto(d.sizeView->widthField, t.width);
                bool const linked = mode == keys::RetargetWhole;
                if (!linked)
                    TypeInto(d.sizeView->heightField, t.height);
                if (dragged && mode == keys::RetargetCrop)
                    DragCropCorner(*d.cropPreview);

                double const w = t.unit == SizeChoice::Percent ? 3.0 * std::atof(t.width) : UnitPixels(t.unit, std::atof(t.width));
                double h = w * 200.0 / 300.0;
                if (!linked)
                    h = t.unit == SizeChoice::Percent ? 2.0 * std::atof(t.height) : UnitPixels(t.unit, std::atof(t.height));
                QString const expected = QStringLiteral("%1 %2").arg(std::lround(w)).arg(std::lround(h));
                AmplonResizeReportView const& report = *d.report;
                EXPECT_TRUE(UiWait([&] {
                    return report.outputWidth->text() + ' ' + report.outputHeight->text() == expected;
                })) << report.outputWidth->text().toStdString() << " x " << report.outputHeight->text().toStdString();
                // The column beside it: the crop in Crop & Resize, else the
                // photograph; the crop, in whole pixels, has the output's
                // proportions: nothing is stretched. A size in percent is
                // of the photograph in every mode: the column and the
                // percentages are those of the fields.
                FilterParameters const& p = run.filter->currentParameters;
                double const cw = 300.0 * (parameterAsDouble(p, keys::CropRight) - parameterAsDouble(p, keys::CropLeft));
                double const ch = 200.0 * (parameterAsDouble(p, keys::CropBottom) - parameterAsDouble(p, keys::CropTop));
                bool const percent = t.unit == SizeChoice::Percent;
                QString const source = mode == keys::RetargetCrop && !percent
                                           ? QStringLiteral("%1 %2").arg(std::lround(cw)).arg(std::lround(ch))
                                           : QStringLiteral("300 200");
                EXPECT_TRUE(UiWait([&] {
                    return report.sourceWidth->text() + ' ' + report.sourceHeight->text() == source;
                })) << report.sourceWidth->text().toStdString() << " x " << report.sourceHeight->text().toStdString()
                    << ", not " << source.toStdString();
                if (percent)
                {
                    EXPECT_EQ((report.widthPercent->text() + ' ' + report.heightPercent->text()).toStdString(),
                              (AmplonResizeReportView::PercentText(Shown(d.sizeView->widthField)) + ' ' +
                               AmplonResizeReportView::PercentText(Shown(d.sizeView->heightField)))
                                  .toStdString());
                    EXPECT_EQ(report.heightPercent->text().toStdString(), linked ? "150%" : "125%");
                }
                if (mode == keys::RetargetCrop)
                {
                    // Fitted to the size in whole pixels: within a pixel.
                    EXPECT_NEAR(cw / ch, double(std::lround(w)) / std::lround(h), 1.0 / h);
                }

                QTest::mouseClick(d.okButton, Qt::LeftButton);
                ASSERT_TRUE(UiWait([&] { return run.rendered; }));
                EXPECT_EQ(run.result, 0);
                EXPECT_EQ(ToolTag(out, "-ImageSize"), expected);

                FilterParameters stored;
                run.filter->parametersFromSettingsText(
                    stored, QSettings().value(QStringLiteral("FilterDialog/Amplon/last used")).toString());
                EXPECT_EQ(QStringLiteral("%1 %2")
                              .arg(parameterAsInt(stored, keys::Width))
                              .arg(parameterAsInt(stored, keys::Height)),
                          expected);
                EXPECT_EQ(parameterAsInt(stored, keys::ResizeUnit), t.unit);
                EXPECT_NEAR(parameterAsDouble(stored, keys::WidthPercentage), std::lround(w) / 3.0, 1e-9);
                EXPECT_NEAR(parameterAsDouble(stored, keys::HeightPercentage), std::lround(h) / 2.0, 1e-9);
                EXPECT_EQ(parameterAsInt(stored, keys::RetargetMethod), mode);
            }
}

namespace {

// The box's preset of that name, in its menu or a category's submenu.
QAction* PresetAction(AmplonDialog& d, QString const& name)
{
    for (QAction* a : d.documentSizePresetBox->presetMenu()->actions())
    {
        if (a->text() == name)
            return a;
        if (a->menu())
            for (QAction* inner : a->menu()->actions())
                if (inner->text() == name)
                    return inner;
    }
    return nullptr;
}

} // namespace

// The document sizes Amplon 3 ships, as the build writes them into the
// built-in settings folder: "Default" at the top, "Print" and "Screen"
// below. Each picked gives its size on the 300 x 200 photograph in Crop &
// Resize, with a crop of its proportions; prints at 300 pixels per inch
// turn for a portrait, screens stay as they are. OK writes the size at its
// resolution.
TEST_F(StandaloneFlowTest, TheShippedDocumentSizesGiveTheirSizes)
{
    QTemporaryDir system;
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    ASSERT_TRUE(AmplonFactorySettings::write(system.filePath("Brackenfold/Amplon 3")));
    QString const portrait = dir.filePath("portrait.jpg");
    RunTool("convert", {"-size", "200x300", "plasma:", portrait});
    struct Case
    {
        char const* name;
        QString landscape;
        QString upright;
    } const cases[] = {
        {"4 x 6 in", "1800 1200", "1200 1800"},
        {"5 x 7 in", "2100 1500", "1500 2100"},
        {"8 x 10 in", "3000 2400", "2400 3000"},
        {"11 x 14 in", "4200 3300", "3300 4200"},
        {"16 x 20 in", "6000 4800", "4800 6000"},
        {"A5 (148 x 210 mm)", "2480 1748", "1748 2480"},
        {"A4 (210 x 297 mm)", "3508 2480", "2480 3508"},
        {"A3 (297 x 420 mm)", "4961 3508", "3508 4961"},
        {"A2 (420 x 594 mm)", "7016 4961", "4961 7016"},
        {"HD 1280 x 720", "1280 720", "1280 720"},
        {"Full HD 1920 x 1080", "1920 1080", "1920 1080"},
        {"QHD 2560 x 1440", "2560 1440", "2560 1440"},
        {"4K UHD 3840 x 2160", "3840 2160", "3840 2160"},
        {"8K UHD 7680 x 4320", "7680 4320", "7680 4320"},
        {"Default", "300 200", "200 300"},
    };
    for (bool const upright : {false, true})
    {
        StandaloneRun run({upright ? portrait : photo});
        AmplonDialog& d = *run.dialog;
        QMenu* const menu = d.documentSizePresetBox->presetMenu();
        QStringList top;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                top.append(a->text());
        EXPECT_EQ(top, (QStringList{"Default", "Print", "Screen"}));
        for (Case const& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (upright ? ", upright" : ""));
            QAction* const action = PresetAction(d, c.name);
            ASSERT_TRUE(action);
            action->trigger();
            GeneralFilter const& general = *run.filter;
            QString const size = QStringLiteral("%1 %2")
                                     .arg(parameterAsInt(general.currentParameters, keys::Width))
                                     .arg(parameterAsInt(general.currentParameters, keys::Height));
            EXPECT_EQ(size, upright ? c.upright : c.landscape);
            EXPECT_TRUE(UiWait([&] {
                return d.report->outputWidth->text() + ' ' + d.report->outputHeight->text() == size;
            }));
            EXPECT_EQ(d.documentSizePresetBox->comboBox()->currentText(), QString::fromLatin1(c.name));
            FilterParameters const& p = general.currentParameters;
            double const cw = (parameterAsDouble(p, keys::CropRight) - parameterAsDouble(p, keys::CropLeft)) *
                              (upright ? 200 : 300);
            double const ch = (parameterAsDouble(p, keys::CropBottom) - parameterAsDouble(p, keys::CropTop)) *
                              (upright ? 300 : 200);
            EXPECT_NEAR(cw / ch, parameterAsDouble(p, keys::Width) / parameterAsDouble(p, keys::Height), 0.01);
        }
        if (upright)
            continue;
        ASSERT_TRUE(PresetAction(d, "4 x 6 in"));
        PresetAction(d, "4 x 6 in")->trigger();
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        ASSERT_TRUE(UiWait([&] { return run.rendered; }));
        QString const out = dir.filePath("photo_enlarged.jpg");
        EXPECT_EQ(ToolTag(out, "-ImageSize"), QStringLiteral("1800 1200"));
        EXPECT_EQ(ToolTag(out, "-XResolution"), QStringLiteral("300"));
    }
    qunsetenv("XDG_DATA_DIRS");
}

// OK clicked while the photograph is still read, at a setting of 141.42 %:
// once the window has taken it and gone, a key that still reaches its width
// field, and the centre of interest found meanwhile, change nothing of what
// the render is handed. It enlarges the whole photograph, not a sliver of it.
TEST_F(StandaloneFlowTest, OkTakenBeforeThePhotographIsReadHandsTheRenderItsWholeArea)
{
    FilterParameters percent = emptySettingParameters();
    SettingFiles::setSettingTexts(percent, "Big", "", "");
    percent.insert(keys::ResizeUnit, 1);
    percent.insert(keys::WidthPercentage, 141.42);
    percent.insert(keys::HeightPercentage, 141.42);
    RunAdapter adapter;
    std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
    adapter.addFiles({photo});
    // As a setting named on the command line is applied.
    filter->loadSetting(percent);
    for (int id : adapter.imageIDs())
        adapter.setImageParameters(id, filter->currentParameters);
    filter->runSetting = percent;
    AmplonDialog d;
    bool rendered = false;
    QObject::connect(&adapter, &IHostAdapter::RenderFiles, [&](QList<int> ids) {
        DiskBatch::Run(*filter, ids);
        rendered = true;
    });
    bool taken = false;
    // Alt+O pressed again as the window goes reaches the width field: there
    // is no OK button to take it any more.
    QObject::connect(&d, &FilterWindow::mainWindowClosed, [&] {
        taken = !d.cancelled();
        // What the field makes of the letter: its text with it, edited.
        SizeLineEdit* field = d.sizeView->widthField;
        field->setText(field->text() + QLatin1Char('o'));
        emit field->textEdited(field->text());
    });
    {
        HeldThreadPool pool;
        d.prepareToShow();
        d.show();
        ASSERT_TRUE(UiWait([&] { return d.isLoadingImage(); }));
        QTest::mouseClick(d.okButton, Qt::LeftButton);
    }
    ASSERT_TRUE(UiWait([&] { return taken; }, 30000));
    QThreadPool::globalInstance()->waitForDone(30000);
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    FilterParameters const handed = adapter.imageParameters(adapter.imageIDs().first());
    IntRect const kept = CroppedSourceArea(handed, IntRect(0, 0, 300, 200), 0, Vector2<double>(0.5, 0.5));
    EXPECT_EQ(kept, IntRect(0, 0, 300, 200)) << kept.Width() << " x " << kept.Height();
    adapter.onOK();
    ASSERT_TRUE(UiWait([&] { return rendered; }, 30000));
    QString const out = dir.filePath("photo_enlarged.jpg");
    EXPECT_EQ(ToolTag(out, "-ImageSize").toStdString(), "424 283");
    // Near ImageMagick's enlargement of the photograph (a sliver of it
    // stretched differs by 0.1 on average).
    QString const reference = dir.filePath("reference.png");
    RunTool("convert", {photo, "-resize", "424x283!", reference});
    double const difference = RunTool("convert", {out, reference, "-compose", "difference", "-composite", "-colorspace",
                                                  "gray", "-format", "%[fx:mean]", "info:"})
                                  .toDouble();
    EXPECT_LT(difference, 0.04);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}
