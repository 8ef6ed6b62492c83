// The enlargement window's own steps: the redraw schedule, the pages its
// controls are placed on, the in-preview controls, the batch paste and the
// tool bar.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "AmplonDialog.h"
#include "AmplonModeSwitchView.h"
#include "ComboNoWheel.h"
#include "ControlLayoutWidget.h"
#include "CustomButton.h"
#include "CropPreview.h"
#include "FilterWindow.h"
#include "GeneralFilter.h"
#include "HeldThreadPool.h"
#include "InPreviewCropRectangle.h"
#include "InPreviewParameterControl.h"
#include "CustomSlider.h"
#include "IntSliderControl.h"
#include "IntSpinBox.h"
#include "MultipleThumbnailsWidget.h"
#include "PendingSettingSelection.h"
#include "ParameterKeys.h"
#include "AmplonSizeView.h"
#include "ParameterReaders.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "PreferencesDialog.h"
#include "SizeLineEdit.h"
#include "PresetEntry.h"
#include "PresetGroupbox.h"
#include "PreviewPane.h"
#include "SettingsTreeWidget.h"
#include "StandaloneHostAdapter.h"
#include "TabWidget.h"
#include "UiGrab.h"
#include "UiWait.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// The bare window over the enlargement filter, whose thumbnail refreshes
// are counted.
class CountingWindow : public FilterWindow
{
public:
    int refreshes = 0;

protected:
    void RefreshCurrentThumbnail() override { ++refreshes; }
};

struct BareWindow
{
    // Built as the application builds it, unless the test lays the window
    // out its own way.
    explicit BareWindow(bool setUp = true)
        : general(createGeneralFilter(&adapter)), window(std::make_unique<CountingWindow>())
    {
        if (setUp)
            window->SetupWindow();
    }
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general;
    std::unique_ptr<CountingWindow> window;
};

// What the window sends, each at the clock's time: "R" the stop of a
// running render, "1" and "2" the steps.
struct StepLog
{
    explicit StepLog(FilterWindow& window)
    {
        window.redrawClock = [this] { return now; };
        // The test ticks the window itself, at the times it names.
        window.redrawTimer.stop();
        QObject::connect(&window, &FilterWindow::rerunFilterComingSoon, [this] { add("R"); });
        QObject::connect(&window, &FilterWindow::FilterStep1, [this] { add("1"); });
        QObject::connect(&window, &FilterWindow::FilterStep2, [this] { add("2"); });
    }
    void add(QString const& what) { text += QStringLiteral("%1@%2 ").arg(what).arg(now); }
    qint64 now = 0;
    QString text;
};

// A script of "view@t", "rerun@t" and "tick@t" against a fresh window.
QString RunScript(QStringList const& script)
{
    BareWindow bare;
    StepLog log(*bare.window);
    for (QString const& entry : script)
    {
        QStringList const parts = entry.split('@');
        log.now = parts.at(1).toLongLong();
        if (parts.at(0) == QLatin1String("view"))
            bare.window->TriggerRedraw(FilterWindow::ViewChanged);
        else if (parts.at(0) == QLatin1String("rerun"))
            bare.window->UpdateView();
        else
            bare.window->TriggerRedraw(FilterWindow::RedrawTick);
    }
    return log.text.trimmed();
}

// Ticks every 10 ms from..to (inclusive), as script entries.
QStringList Ticks(int from, int to)
{
    QStringList ticks;
    for (int t = from; t <= to; t += 10)
        ticks << QStringLiteral("tick@%1").arg(t);
    return ticks;
}

} // namespace

// The schedule of the two steps, worked out from the 10 ms and 500 ms
// delays on the clock of the last view change.
TEST(FilterWindowRedraw, StepsFollowTheLastViewChange)
{
    struct Case
    {
        char const* what;
        QStringList script;
        char const* expected;
    };
    QList<Case> const cases = {
        {"nothing changed: nothing is sent", Ticks(0, 1000), ""},
        // The first change finds the clock unset (0 ms): no render to stop.
        {"a zoom: step 1 on the first tick 10 ms on, step 2 on the first 500 ms on",
         QStringList{"tick@0", "view@3"} + Ticks(5, 1005), "1@15 2@505"},
        {"a second zoom inside the window pushes both back and stops the render",
         QStringList{"view@0"} + Ticks(10, 290) + QStringList{"view@300"} + Ticks(300, 1200),
         "1@10 R@300 1@310 2@800"},
        {"zooms 10 ms or less apart stop no render; one later does",
         QStringList{"view@0", "view@5", "view@15", "view@40"} + Ticks(40, 560), "R@40 1@50 2@540"},
        // A parameter change leaves the clock: long after the last view
        // change both steps go together, on each tick after a change.
        {"a change long after a zoom sends both steps on the next tick",
         QStringList{"view@0"} + Ticks(10, 600) +
             QStringList{"rerun@2003", "tick@2010", "tick@2020", "rerun@2025", "tick@2030", "tick@2040"},
         "1@10 2@500 1@2010 2@2010 1@2030 2@2030"},
        {"a change soon after a zoom waits for the zoom's delays",
         QStringList{"view@0", "rerun@2"} + Ticks(0, 600), "1@10 2@500"},
        {"a change before any view change starts nothing (the clock reads 0)",
         QStringList{"rerun@100"} + Ticks(100, 900), ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(RunScript(c.script), QString::fromLatin1(c.expected)) << c.what;
}

// A finished pass lets each tick refresh the batch list's thumbnails until
// the next restart.
TEST(FilterWindowRedraw, AFinishedPassRefreshesThumbnailsOnTheTicks)
{
    BareWindow bare;
    CountingWindow& window = *bare.window;
    StepLog log(window);
    window.TriggerRedraw(FilterWindow::RedrawTick);
    EXPECT_EQ(window.refreshes, 0);
    window.PreviewProcessingDone();
    window.TriggerRedraw(FilterWindow::RedrawTick);
    window.TriggerRedraw(FilterWindow::RedrawTick);
    EXPECT_EQ(window.refreshes, 2);
    window.UpdateView();
    EXPECT_FALSE(window.previewDone());
    window.TriggerRedraw(FilterWindow::RedrawTick);
    EXPECT_EQ(window.refreshes, 2);
}

namespace {

// A preview that records when the window's steps reach it.
class RecordingPane : public PreviewPane
{
public:
    RecordingPane() : view(new QLabel(QStringLiteral("preview"))) { clock.start(); }
    ~RecordingPane() override { delete view; }
    QWidget* widget() override { return view; }
    void parametersChanged() override
    {
        ++reruns;
        if (redrawRequested)
            redrawRequested(FilterWindow::PipelineRerun);
    }
    void imageChanged() override {}
    double zoom() const override { return 1.0; }
    void setZoom(double zoom) override { zooms.append(zoom); }
    void zoomFit() override {}
    void zoomOneToOne() override { ++oneToOnes; }
    void chooseTool(Tool tool) override { tools.append(tool); }
    void lendHand(bool held) override { hands.append(held); }
    void zoomIn() override { ++zoomIns; }
    void zoomOut() override { ++zoomOuts; }
    void setSplitMode(int mode) override { splits.append(mode); }
    void setShowOriginal(bool original) override { originals.append(original); }
    void setContextMenu(QMenu* given) override { menu = given; }
    void RunFilterStep1() override { step1.append(clock.elapsed()); }
    void RunFilterStep2() override { step2.append(clock.elapsed()); }
    void abortRendering() override { ++aborts; }
    void retakeGeometry() override { ++retakes; }
    void refreshNavigator() override { ++navigatorRefreshes; }
    // The view changed now.
    void zoomed()
    {
        zoomedAt = clock.elapsed();
        redrawRequested(FilterWindow::ViewChanged);
    }

    QLabel* view;
    QElapsedTimer clock;
    qint64 zoomedAt = -1;
    QList<qint64> step1, step2;
    int aborts = 0;
    int retakes = 0;
    int navigatorRefreshes = 0;
    int oneToOnes = 0;
    QList<double> zooms;
    QList<Tool> tools;
    QList<bool> hands, originals;
    QList<int> splits;
    int zoomIns = 0, zoomOuts = 0;
    // The window asked for a new preview of changed parameters.
    int reruns = 0;
    QMenu* menu = nullptr;
};

// Every window made while it lives shows a recording pane; pane is the
// last one made.
struct RecordingPanes
{
    RecordingPanes()
    {
        PreviewPane::factory() = [this](QWidget*) {
            auto made = std::make_unique<RecordingPane>();
            pane = made.get();
            return made;
        };
    }
    ~RecordingPanes() { PreviewPane::factory() = nullptr; }
    RecordingPane* pane = nullptr;
};

// A preview whose view draws a scene of its own, as the progressive one.
class ScenePane : public RecordingPane
{
public:
    ScenePane() : sceneView(new QGraphicsView(new QGraphicsScene)) { sceneView->scene()->setParent(sceneView); }
    ~ScenePane() override { delete sceneView; }
    QWidget* widget() override { return sceneView; }
    QGraphicsView* sceneView;
};

// The real window over photographs made here, shown and its first image
// read.
struct WindowRun
{
    explicit WindowRun(QList<QSize> const& sizes)
    {
        QStringList files;
        for (int i = 0; i < sizes.size(); ++i)
        {
            QImage image(sizes[i], QImage::Format_RGB888);
            image.fill(QColor::fromHsv(60 * i, 160, 200));
            files << folder.filePath(QStringLiteral("photo%1.jpg").arg(i));
            image.save(files.last(), "JPEG", 92);
        }
        general.reset(createGeneralFilter(&adapter));
        adapter.addFiles(files);
        dialog = std::make_unique<AmplonDialog>();
        dialog->prepareToShow();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QApplication::processEvents();
        UiWait([this] { return !dialog->isLoadingImage(); });
    }

    void click(int row)
    {
        QListWidgetItem* item = dialog->imageList->item(row);
        QTest::mouseClick(dialog->imageList->viewport(), Qt::LeftButton, {},
                          dialog->imageList->visualItemRect(item).center());
        UiWait([this] { return !dialog->isLoadingImage(); });
    }

    QTemporaryDir folder;
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general;
    std::unique_ptr<AmplonDialog> dialog;
};

template <typename Field>
void TypeInto(Field* field, QString const& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace

// A step that changes only keys needing no new preview (the unit) renders
// nothing; a crop edge moved is a step whose enlargement is rendered anew.
TEST(FilterWindowRedraw, AUnitStepRendersNothingAndACropStepRendersAnew)
{
    RecordingPanes panes;
    RecordingPane*& pane = panes.pane;
    WindowRun run({QSize(600, 400)});
    ASSERT_TRUE(pane);
    AmplonDialog& d = *run.dialog;
    UiWait([&] { return false; }, 300);
    FilterParameters const& current = run.general->currentParameters;
    int const before = pane->reruns;
    d.OnUIParameterChanged(keys::ResizeUnit, parameterAsInt(current, keys::ResizeUnit) == 0 ? 1 : 0);
    d.AddStepToUndoStack();
    QApplication::processEvents();
    EXPECT_EQ(pane->reruns, before);

    double const left = parameterAsDouble(current, keys::CropLeft);
    d.OnUIParameterChanged(keys::CropLeft, left + 0.1);
    d.AddStepToUndoStack();
    QApplication::processEvents();
    EXPECT_EQ(pane->reruns, before + 1);
}

// On the real timer: the enlargement window's preview gets step 1 no
// sooner than 10 ms and step 2 no sooner than 500 ms after a zoom, and a
// slider typed long after it gets both together.
TEST(FilterWindowRedraw, TheWindowsTimerRunsThePreviewsSteps)
{
    RecordingPanes panes;
    RecordingPane*& pane = panes.pane;
    // The centre of interest is measured, not the middle taken.
    QSettings().remove(QStringLiteral("FilterDialog/Crop Mode"));
    WindowRun run({QSize(600, 400)});
    ASSERT_TRUE(pane);
    ASSERT_TRUE(run.dialog->redrawTimer.isActive());
    EXPECT_EQ(run.dialog->redrawTimer.interval(), 10);

    // Measured on the window's own clock, once the shown image's centre of
    // interest has come from the pool: it may move the crop, a change of
    // its own. What its arrival posted is taken before the steps are
    // cleared; the zoom below restarts the clock over any step it asked.
    run.dialog->redrawClock = [pane] { return pane->clock.elapsed(); };
    FilterParameters const& current = run.general->currentParameters;
    ASSERT_TRUE(UiWait(
        [&] {
            return current.contains(keys::SmartCropCenterX) &&
                   parameterAsDouble(current, keys::SmartCropCenterX) >= 0.0;
        },
        20000));
    QApplication::processEvents();
    pane->step1.clear();
    pane->step2.clear();
    pane->zoomed();
    ASSERT_TRUE(UiWait([&] { return !pane->step2.isEmpty(); }, 5000));
    ASSERT_EQ(pane->step1.size(), 1);
    EXPECT_GE(pane->step1.first() - pane->zoomedAt, 10);
    EXPECT_GE(pane->step2.first() - pane->zoomedAt, 500);
    EXPECT_LT(pane->step1.first(), pane->step2.first());

    // Long after the zoom a typed size sends both on one tick.
    QTest::qWait(100);
    pane->step1.clear();
    pane->step2.clear();
    TypeInto(run.dialog->sizeView->widthField, QStringLiteral("1200"));
    ASSERT_TRUE(UiWait([&] { return !pane->step2.isEmpty(); }, 5000));
    ASSERT_FALSE(pane->step1.isEmpty());
    EXPECT_LE(pane->step2.first() - pane->step1.first(), 1) << "the same tick";
    // Without a change nothing is sent again.
    int const sent = pane->step2.size();
    QTest::qWait(100);
    EXPECT_EQ(pane->step2.size(), sent);

    run.dialog.reset();
}

namespace {

// An in-preview control of its own key, for the page tests.
class MarkerControl : public InPreviewParameterControl
{
public:
    QVector<int> GetParameterKeys() const override { return {keys::GrainAmount}; }
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) override {}
    void SetValueWithKey(int, QVariant value) override { shown = value; }
    QVariant shown;
};

} // namespace

// The placing operations put controls, groups, section titles and dividers
// on a page as their sizes say: the pane 300 px wide, a control at least
// 290 on the page.
TEST(FilterWindowPages, ControlsGroupsTitlesAndDividersTakeTheirPlaces)
{
    BareWindow bare;
    FilterWindow& window = *bare.window;
    EXPECT_EQ(window.ControlPaneWidth(), 300);
    EXPECT_EQ(window.ControlMinimumWidth(), 240);
    QGraphicsScene scene;
    window.previewScene = &scene;
    auto* page = new TabWidget;
    page->setParent(&window);

    QGroupBox* group = window.AddGroupToPage(QStringLiteral("Tuning"), page);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), QStringLiteral("Tuning"));
    EXPECT_EQ(group->minimumWidth(), 290);
    ASSERT_TRUE(qobject_cast<QVBoxLayout*>(group->layout()));
    EXPECT_EQ(group->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    EXPECT_EQ(page->controlsLayout()->indexOf(group), 0);

    auto* marker = new MarkerControl;
    window.AddPreviewControlToPage(marker, page);
    EXPECT_EQ(page->controlsLayout()->indexOf(marker), 1);
    EXPECT_EQ(marker->minimumWidth(), 290);
    EXPECT_EQ(marker->scene(), &scene);
    EXPECT_EQ(window.controlsByKey.value(keys::GrainAmount), marker);
    // Registered: a pushed value reaches it.
    emit window.CurrentParametersChanged(keys::GrainAmount, 33);
    EXPECT_EQ(marker->shown.toInt(), 33);
    // The enlargement filter starts with the in-preview tool.
    EXPECT_EQ(window.toolMode(), 1);
    EXPECT_TRUE(marker->QGraphicsItem::isVisible());

    window.AddSectionTitle(QStringLiteral("Output"), group);
    auto* row = qobject_cast<QHBoxLayout*>(group->layout()->itemAt(0)->layout());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->contentsMargins(), QMargins(0, 4, 1, 0));
    ASSERT_EQ(row->count(), 3);
    for (int i : {0, 2})
    {
        auto* line = qobject_cast<QFrame*>(row->itemAt(i)->widget());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Plain);
        EXPECT_EQ(line->lineWidth(), 2);
        EXPECT_EQ(line->minimumHeight(), 10);
        EXPECT_EQ(line->maximumHeight(), 10);
    }
    auto* label = qobject_cast<QLabel*>(row->itemAt(1)->widget());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Output"));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(label->indent(), 8);
    EXPECT_TRUE(label->hasScaledContents());
    EXPECT_EQ(label->contentsMargins(), QMargins(5, 0, 0, 5));

    // Inside a group a control keeps the least width of 240.
    auto* inGroup = new MarkerControl;
    window.AddPreviewControl(inGroup, group);
    EXPECT_EQ(group->layout()->indexOf(inGroup), 1);
    EXPECT_EQ(inGroup->minimumWidth(), 240);
    EXPECT_EQ(inGroup->scene(), &scene);
    auto* plain = new MarkerControl;
    window.AddControl(plain, group);
    EXPECT_EQ(group->layout()->indexOf(plain), 2);
    EXPECT_EQ(plain->minimumWidth(), 240);
    EXPECT_EQ(plain->scene(), nullptr);

    std::unique_ptr<QFrame> divider(window.CreateDivider());
    EXPECT_EQ(divider->frameShape(), QFrame::HLine);
    EXPECT_EQ(divider->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(divider->minimumHeight(), 12);
    EXPECT_EQ(divider->maximumHeight(), 12);

    // The letters choose the tool; the in-preview controls show only with
    // the in-preview tool.
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* focus = new QLabel(&window);
    focus->setFocusPolicy(Qt::StrongFocus);
    focus->show();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_H);
    EXPECT_EQ(window.toolMode(), 0);
    EXPECT_FALSE(marker->QGraphicsItem::isVisible());
    QTest::keyClick(focus, Qt::Key_Z);
    EXPECT_EQ(window.toolMode(), 2);
    EXPECT_FALSE(marker->QGraphicsItem::isVisible());
    QTest::keyClick(focus, Qt::Key_A);
    EXPECT_EQ(window.toolMode(), 1);
    EXPECT_TRUE(marker->QGraphicsItem::isVisible());
}

// The enlargement window's groups are built on its page: the same look,
// their columns at the margins the page gives.
TEST(FilterWindowPages, TheEnlargementWindowsGroupsAreThePagesOwn)
{
    WindowRun run({QSize(600, 400), QSize(300, 500)});
    for (char const* title : {"Enlargement Tuning", "Sharpening For Output Medium"})
    {
        QGroupBox* group = nullptr;
        for (QGroupBox* g : run.dialog->findChildren<QGroupBox*>())
            if (g->title() == QLatin1String(title))
                group = g;
        ASSERT_TRUE(group) << title;
        EXPECT_EQ(group->layout()->contentsMargins(), QMargins(5, 5, 5, 5)) << title;
        // Exactly as wide as the mode switch.
        int const u = run.dialog->modeSwitch->sizeHint().width();
        EXPECT_EQ(group->minimumWidth(), u) << title;
        EXPECT_EQ(group->maximumWidth(), u) << title;
    }
    // The tuning sliders are the group's, registered.
    for (IntSliderControl* slider : {run.dialog->sharpenEdges, run.dialog->addGrain})
    {
        EXPECT_EQ(slider->parentWidget()->property("title").toString(), QStringLiteral("Enlargement Tuning"));
        // A control's least width is 80 % of the pane's 340.
        EXPECT_EQ(slider->minimumWidth(), 272);
    }
    EXPECT_EQ(run.dialog->controlsByKey.value(keys::GrainAmount), run.dialog->addGrain);
    QByteArray const where = qgetenv("AMPLON_WINDOW_GRAB");
    if (!where.isEmpty())
    {
        run.dialog->grab().save(QString::fromLocal8Bit(where) + QStringLiteral("-window.png"));
        run.dialog->findChild<QWidget*>(QStringLiteral("controls"))->grab().save(QString::fromLocal8Bit(where) +
                                                                                QStringLiteral("-page.png"));
    }
}

// The crop shows while the crop mode is on and the in-preview tool is
// chosen: H hides it, A brings it back, Resize hides it whatever the tool.
TEST(FilterWindowInPreviewControls, TheCropShowsWithTheCropModeAndTheInPreviewTool)
{
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    InPreviewCropRectangle* crop = d.cropPreview->cropItem();
    EXPECT_EQ(d.previewScene, d.cropPreview->scene());
    EXPECT_EQ(d.toolMode(), 1);
    ASSERT_TRUE(crop->isVisible());
    d.cropPreview->setFocus();
    QTest::keyClick(d.cropPreview, Qt::Key_H);
    EXPECT_EQ(d.toolMode(), 0);
    EXPECT_FALSE(crop->isVisible());
    QTest::keyClick(d.cropPreview, Qt::Key_A);
    EXPECT_TRUE(crop->isVisible());
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetWhole), Qt::LeftButton);
    EXPECT_FALSE(crop->isVisible());
    d.cropPreview->setFocus();
    QTest::keyClick(d.cropPreview, Qt::Key_A);
    EXPECT_FALSE(crop->isVisible());
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetCrop), Qt::LeftButton);
    EXPECT_TRUE(crop->isVisible());
}

// Ctrl+C over the image list takes the shown image's setting; Ctrl+V there
// pastes it onto the selected images, each keeping its own size, and the
// controls show the shown image's share. Ctrl+V in a text field pastes no
// setting.
TEST(FilterWindowBatchPaste, CtrlVOverTheImageListPastesOntoTheSelectedImages)
{
    WindowRun run({QSize(600, 400), QSize(300, 500)});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->count(), 2);
    // Before anything was copied Ctrl+V changes no image.
    int const first = d.imageList->fileIndexAt(0);
    FilterParameters const before = run.adapter.imageParameters(first);
    ASSERT_FALSE(before.isEmpty());
    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(run.adapter.imageParameters(first), before);
    // The second image seen once keeps its own setting; only the first
    // takes the changes now.
    run.click(1);
    run.click(0);
    ASSERT_EQ(d.imageList->selectedItems().size(), 1);
    // Grain acts only while enlarging.
    TypeInto(d.sizeView->widthField, QStringLiteral("1200"));
    ASSERT_TRUE(d.addGrain->isEnabled());
    TypeInto(d.addGrain->spinBox, QStringLiteral("40"));
    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(parameterAsInt(d.copiedParameters, keys::GrainAmount), 40);

    run.click(1);
    int const second = d.imageList->fileIndexAt(1);
    ASSERT_EQ(run.adapter.currentImageID(), second);
    int const own = parameterAsInt(run.adapter.imageParameters(second), keys::GrainAmount);
    ASSERT_NE(own, 40);
    EXPECT_EQ(d.addGrain->spinBox->value(), own);

    // In a text field Ctrl+V is the field's own.
    d.suffixEdit->setFocus();
    QTest::keyClick(d.suffixEdit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(second), keys::GrainAmount), own);

    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_V, Qt::ControlModifier);
    FilterParameters const stored = run.adapter.imageParameters(second);
    EXPECT_EQ(parameterAsInt(stored, keys::GrainAmount), 40);
    EXPECT_EQ(parameterAsInt(stored, keys::OriginalWidth), 300);
    EXPECT_EQ(parameterAsInt(stored, keys::OriginalHeight), 500);
    EXPECT_EQ(parameterAsInt(run.general->currentParameters, keys::GrainAmount), 40);
    EXPECT_EQ(d.addGrain->spinBox->value(), 40);
    // The first image, not selected, kept what it had.
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(d.imageList->fileIndexAt(0)), keys::GrainAmount), 40);
}

// An image clicked while the measure of its file, asked at the start, is
// still on its way keeps its own setting: the measure that comes before its
// read must not give it the setting of the image still shown. One pool
// thread runs the work in the order it was asked, the measure first; the
// second image is large, so that its measure is still running while the
// first image is changed.
TEST(FilterWindowBatchPaste, AnImageClickedBeforeItsMeasureCameKeepsItsOwnSetting)
{
    QThreadPool* const shared = QThreadPool::globalInstance();
    int const threads = shared->maxThreadCount();
    shared->setMaxThreadCount(1);
    std::shared_ptr<void> const restore(nullptr, [shared, threads](void*) { shared->setMaxThreadCount(threads); });
    WindowRun run({QSize(600, 400), QSize(2400, 4000)});
    AmplonDialog& d = *run.dialog;
    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(d.imageList->selectedItems().size(), 1);
    int const second = d.imageList->fileIndexAt(1);
    int const own = parameterAsInt(run.adapter.imageParameters(second), keys::GrainAmount);
    ASSERT_NE(own, 40);
    // Grain acts only while enlarging.
    TypeInto(d.sizeView->widthField, QStringLiteral("1200"));
    TypeInto(d.addGrain->spinBox, QStringLiteral("40"));
    ASSERT_EQ(parameterAsInt(run.general->currentParameters, keys::GrainAmount), 40);

    run.click(1);
    ASSERT_EQ(run.adapter.currentImageID(), second);
    EXPECT_EQ(parameterAsInt(run.general->currentParameters, keys::GrainAmount), own);
    EXPECT_EQ(d.addGrain->spinBox->value(), own);
    // The shown image kept the change.
    EXPECT_EQ(parameterAsInt(run.adapter.imageParameters(d.imageList->fileIndexAt(0)), keys::GrainAmount), 40);
}

// The base window copies a paste whole onto each selected image: a paste of
// nothing (Ctrl+V before any Ctrl+C) must not empty them.
TEST(FilterWindowBatchPaste, APasteOfNothingLeavesEveryImagesParameters)
{
    BareWindow bare;
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 2; ++i)
    {
        files << folder.filePath(QStringLiteral("p%1.jpg").arg(i));
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(files.last(), "JPEG"));
    }
    bare.adapter.addFiles(files);
    auto* list = new MultipleThumbnailsWidget(bare.window.get(), 50);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FilterParameters stored;
    stored.insert(keys::GrainAmount, 30);
    for (int id : bare.adapter.imageIDs())
    {
        bare.adapter.setImageParameters(id, stored);
        list->addImage(id, QImage(), QString::number(id), QString());
    }
    list->selectAll();
    bare.window->BatchPasteOperation(FilterParameters());
    for (int id : bare.adapter.imageIDs())
        EXPECT_EQ(bare.adapter.imageParameters(id), stored) << id;
    // A setting pasted reaches each selected image.
    FilterParameters pasted;
    pasted.insert(keys::GrainAmount, 70);
    bare.window->BatchPasteOperation(pasted);
    for (int id : bare.adapter.imageIDs())
        EXPECT_EQ(parameterAsInt(bare.adapter.imageParameters(id), keys::GrainAmount), 70) << id;
}

// With the preview installed the crop is drawn over the preview's scene,
// the window's one view, and is the control of the crop's keys: H chosen
// for the preview hides it, A brings it back.
TEST(FilterWindowInPreviewControls, TheCropIsDrawnOverThePreviewAlone)
{
    PreviewPane::factory() = [](QWidget*) { return std::make_unique<ScenePane>(); };
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    auto* pane = static_cast<ScenePane*>(d.previewPane.get());
    EXPECT_FALSE(d.cropPreview);
    EXPECT_EQ(pane->sceneView->parentWidget(), d.previewContainer);
    ASSERT_TRUE(d.cropRectangle);
    InPreviewCropRectangle* crop = d.cropRectangle;
    EXPECT_EQ(crop->scene(), pane->sceneView->scene());
    EXPECT_EQ(d.previewScene, pane->sceneView->scene());
    EXPECT_TRUE(pane->sceneView->isVisible());
    for (int key : {keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom})
        EXPECT_EQ(d.controlsByKey.values(key), QList<ParameterControl*>{crop}) << key;
    EXPECT_EQ(d.toolMode(), 1);
    EXPECT_TRUE(crop->isVisible());
    pane->sceneView->setFocus();
    QTest::keyClick(pane->sceneView, Qt::Key_H);
    EXPECT_FALSE(crop->isVisible());
    QTest::keyClick(pane->sceneView, Qt::Key_A);
    EXPECT_EQ(d.toolMode(), 1);
    EXPECT_TRUE(crop->isVisible());
    run.dialog.reset();
    PreviewPane::factory() = nullptr;
}

namespace {

// The enlargement window over a recording preview, its tool bar in sight.
struct ToolBarRun
{
    ToolBarRun()
    {
        PreviewPane::factory() = [](QWidget*) { return std::make_unique<RecordingPane>(); };
        run = std::make_unique<WindowRun>(QList<QSize>{QSize(600, 400)});
        pane = dynamic_cast<RecordingPane*>(run->dialog->previewPane.get());
    }
    ~ToolBarRun()
    {
        run.reset();
        PreviewPane::factory() = nullptr;
    }
    AmplonDialog& dialog() { return *run->dialog; }
    std::unique_ptr<WindowRun> run;
    RecordingPane* pane = nullptr;
};

// The bar's widgets and actions from the left, by object name or text.
QStringList ToolBarOrder(QToolBar* bar)
{
    QStringList order;
    for (QAction* action : bar->actions())
    {
        if (action->isSeparator())
            order << QStringLiteral("|");
        else if (QWidget* widget = bar->widgetForAction(action);
                 widget && !widget->objectName().isEmpty() && !qobject_cast<QToolButton*>(widget))
            order << widget->objectName();
        else if (widget && !widget->objectName().isEmpty())
            order << widget->objectName();
        else if (!widget || qobject_cast<QToolButton*>(widget))
            order << action->text();
    }
    order.removeAll(QString());
    return order;
}

} // namespace

// The tool bar holds Open... (a run of files), then the three preview tools,
// the zoom controls, the split selector and "Before" in that order, and
// ends with the upload and help buttons; clicking a tool chooses it for the
// preview, checks only its button and shows the crop only with the
// in-preview tool; the letters keep the buttons in step.
TEST(FilterWindowToolBar, TheToolButtonsChooseTheToolsAndFollowTheLetters)
{
    ToolBarRun bar;
    AmplonDialog& d = bar.dialog();
    ASSERT_TRUE(bar.pane);
    ASSERT_TRUE(d.inPreviewButton);
    QStringList const order = ToolBarOrder(d.toolBar);
    QStringList const expected{QStringLiteral("Open..."),    QStringLiteral("|"),
                               QStringLiteral("handButton"), QStringLiteral("zoomButton"),
                               QStringLiteral("inPreviewButton"), QStringLiteral("|"),
                               QStringLiteral("1:1"), QStringLiteral("Fit"),
                               QStringLiteral("zoomBox"), QStringLiteral("|"),
                               QStringLiteral("splitModeBox"), QStringLiteral("beforeButton"),
                               QStringLiteral("|")};
    ASSERT_GE(order.size(), expected.size()) << order.join(' ').toStdString();
    EXPECT_EQ(order.mid(0, expected.size()), expected) << order.join(' ').toStdString();
    EXPECT_EQ(order.last(), QStringLiteral("toolbarHelpButton"));
    EXPECT_EQ(order.at(order.size() - 2), QStringLiteral("uploadButton"));
    EXPECT_EQ(d.handButton->toolTip(),
              QStringLiteral("Switches to the Hand tool; moves the image within the preview window."));
    EXPECT_EQ(d.zoomButton->toolTip(),
              QStringLiteral("Switches to the Zoom tool; zooms in or out of the preview window."));
    EXPECT_EQ(d.inPreviewButton->toolTip(),
              QStringLiteral("Switches to the Adjustment Tool; used to adjust the controls in the preview that are "
                             "specific to this filter."));
    for (QToolButton* button : {static_cast<QToolButton*>(d.handButton), static_cast<QToolButton*>(d.zoomButton),
                                static_cast<QToolButton*>(d.inPreviewButton), d.beforeButton})
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    EXPECT_FALSE(d.handButton->icon().isNull());

    // The enlargement starts with its in-preview tool.
    InPreviewCropRectangle* crop = d.cropRectangle;
    EXPECT_EQ(d.toolMode(), 1);
    EXPECT_TRUE(d.inPreviewButton->isChecked());
    EXPECT_FALSE(d.handButton->isChecked());
    struct Case
    {
        QToolButton* button;
        int mode;
        PreviewPane::Tool tool;
    };
    QSignalSpy selected(&d, &FilterWindow::InPreviewToolSelected);
    for (Case const& c : {Case{d.handButton, 0, PreviewPane::HandTool}, Case{d.zoomButton, 2, PreviewPane::ZoomTool},
                          Case{d.inPreviewButton, 1, PreviewPane::InPreviewTool},
                          Case{d.zoomButton, 2, PreviewPane::ZoomTool}})
    {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(d.toolMode(), c.mode) << c.mode;
        EXPECT_EQ(bar.pane->tools.last(), c.tool) << c.mode;
        EXPECT_EQ(d.handButton->isChecked(), c.mode == 0) << c.mode;
        EXPECT_EQ(d.zoomButton->isChecked(), c.mode == 2) << c.mode;
        EXPECT_EQ(d.inPreviewButton->isChecked(), c.mode == 1) << c.mode;
        EXPECT_EQ(crop->isVisible(), c.mode == 1) << c.mode;
    }
    EXPECT_EQ(selected.count(), 1);
    // A second click on the checked tool keeps it checked.
    QTest::mouseClick(d.zoomButton, Qt::LeftButton);
    EXPECT_TRUE(d.zoomButton->isChecked());
    // The letters move the buttons too.
    d.previewPane->widget()->setFocus();
    QTest::keyClick(d.previewPane->widget(), Qt::Key_H);
    EXPECT_TRUE(d.handButton->isChecked());
    EXPECT_FALSE(d.zoomButton->isChecked());
    QTest::keyClick(d.previewPane->widget(), Qt::Key_A);
    EXPECT_TRUE(d.inPreviewButton->isChecked());
    EXPECT_EQ(selected.count(), 2);
    // A double click on the zoom tool shows the actual pixels.
    QTest::mouseDClick(d.zoomButton, Qt::LeftButton);
    EXPECT_EQ(bar.pane->oneToOnes, 1);
    EXPECT_TRUE(bar.pane->zooms.isEmpty()) << "1:1 keeps the view's offset, a set zoom does not";
}

// The split selector's five modes reach the preview as their index; held
// "Before" and held Space show the original until they are let go, and any
// key ends a comparison.
TEST(FilterWindowToolBar, TheSplitSelectorAndBeforeReachThePreview)
{
    ToolBarRun bar;
    AmplonDialog& d = bar.dialog();
    ASSERT_TRUE(bar.pane);
    ASSERT_EQ(d.splitModeBox->count(), 5);
    EXPECT_EQ(d.splitModeBox->toolTip(), QStringLiteral("Selects split mode for the preview"));
    EXPECT_EQ(d.splitModeBox->focusPolicy(), Qt::NoFocus);
    // Chosen from its list as the user does: the popup, the arrow keys and
    // Return.
    for (int mode : {3, 1, 4, 0, 2})
    {
        int const from = d.splitModeBox->currentIndex();
        d.splitModeBox->showPopup();
        QAbstractItemView* list = d.splitModeBox->view();
        for (int step = from; step != mode; step += mode > from ? 1 : -1)
            QTest::keyClick(list, mode > from ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(d.splitModeBox->currentIndex(), mode);
        ASSERT_FALSE(bar.pane->splits.isEmpty());
        EXPECT_EQ(bar.pane->splits.last(), mode);
    }

    EXPECT_EQ(d.beforeButton->text(), QStringLiteral("Before"));
    EXPECT_EQ(d.beforeButton->toolTip(), QStringLiteral("Press to show original image"));
    QPoint const middle = d.beforeButton->rect().center();
    QTest::mousePress(d.beforeButton, Qt::LeftButton, {}, middle);
    EXPECT_EQ(bar.pane->originals, QList<bool>{true});
    QTest::mouseRelease(d.beforeButton, Qt::LeftButton, {}, middle);
    EXPECT_EQ(bar.pane->originals, (QList<bool>{true, false}));
    // A key while "Before" is held ends the comparison.
    QTest::mousePress(d.beforeButton, Qt::LeftButton, {}, middle);
    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_Right);
    EXPECT_FALSE(d.beforeButton->isDown());
    EXPECT_EQ(bar.pane->originals.last(), false);
    QTest::mouseRelease(d.beforeButton, Qt::LeftButton, {}, middle);

    // Space held over the preview: the original, under the view's hand.
    bar.pane->originals.clear();
    QWidget* view = bar.pane->view;
    view->setFocusPolicy(Qt::StrongFocus);
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    QTest::keyPress(view, Qt::Key_Space);
    EXPECT_EQ(bar.pane->originals, QList<bool>{true});
    EXPECT_EQ(bar.pane->hands, QList<bool>{true});
    QTest::keyRelease(view, Qt::Key_Space);
    EXPECT_EQ(bar.pane->originals, (QList<bool>{true, false}));
    EXPECT_EQ(bar.pane->hands, (QList<bool>{true, false}));
    // Another program taking the focus while Space is held lets it go.
    QTest::keyPress(view, Qt::Key_Space);
    EXPECT_EQ(bar.pane->originals.last(), true);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(bar.pane->originals.last(), false);
    EXPECT_EQ(bar.pane->hands.last(), false);
}

// Any key pressed while Space shows the original ends the comparison, as
// it does for a held "Before"; Space again shows it again.
TEST(FilterWindowToolBar, AnyKeyEndsTheComparisonHeldBySpace)
{
    ToolBarRun bar;
    ASSERT_TRUE(bar.pane);
    QWidget* view = bar.pane->view;
    view->setFocusPolicy(Qt::StrongFocus);
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    QTest::keyPress(view, Qt::Key_Space);
    ASSERT_EQ(bar.pane->originals, QList<bool>{true});
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(bar.pane->originals.last(), false);
    // A repeat of the held Space is no new key: nothing changes.
    bar.pane->originals.clear();
    QTest::keyPress(view, Qt::Key_Space);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(view, &repeat);
    EXPECT_EQ(bar.pane->originals.last(), true);
    QTest::keyRelease(view, Qt::Key_Space);
    EXPECT_EQ(bar.pane->originals.last(), false);
}

// The tool bar shows the pictures of its named resources: normal at rest,
// active under the pointer; the upload button the other way round.
TEST(FilterWindowToolBar, TheButtonsShowTheirNamedPictures)
{
    ToolBarRun bar;
    AmplonDialog& d = bar.dialog();
    ASSERT_TRUE(d.uploadButton);
    auto picture = [](QIcon const& icon, QIcon::Mode mode) {
        return icon.pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    auto file = [](QString const& name) {
        QImage const image(QStringLiteral(":/icons/%1.png").arg(name));
        EXPECT_EQ(image.size(), QSize(24, 24)) << name.toStdString();
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    struct Case
    {
        QIcon icon;
        QString normal, active;
    };
    for (Case const& c : {Case{d.handButton->icon(), "hand_24_normal", "hand_24_active"},
                          Case{d.zoomButton->icon(), "magnifying_glass_24_normal", "magnifying_glass_24_active"},
                          Case{d.inPreviewButton->icon(), "inpreview_24_normal", "inpreview_24_active"},
                          Case{d.zoomInAction->icon(), "magnifying_glass_zoom_in_24_normal",
                               "magnifying_glass_zoom_in_24_active"},
                          Case{d.zoomOutAction->icon(), "magnifying_glass_zoom_out_24_normal",
                               "magnifying_glass_zoom_out_24_active"},
                          Case{d.helpButton->icon(), "help_24_normal", "help_24_active"},
                          Case{d.uploadButton->icon(), "flickr_24_active", "flickr_24_inactive"}})
    {
        EXPECT_EQ(picture(c.icon, QIcon::Normal), file(c.normal)) << c.normal.toStdString();
        EXPECT_EQ(picture(c.icon, QIcon::Active), file(c.active)) << c.active.toStdString();
    }
    QStringList const splits{"split_none", "split_horizontal_AB", "split_vertical_BA", "split_horizontal_BA",
                             "split_vertical_AB"};
    ASSERT_EQ(d.splitModeBox->count(), splits.size());
    for (int i = 0; i < splits.size(); ++i)
        EXPECT_EQ(picture(d.splitModeBox->itemIcon(i), QIcon::Normal), file(splits[i] + "_24_normal"))
            << splits[i].toStdString();
}

// Preferences closed: the preview retakes its geometry, so that what was
// changed in them shows without waiting for another view change.
TEST(FilterWindowToolBar, ClosedPreferencesHaveThePreviewRetakeItsGeometry)
{
    ToolBarRun bar;
    AmplonDialog& d = bar.dialog();
    ASSERT_TRUE(bar.pane);
    QTimer closer;
    bool closed = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &d)
        {
            modal->close();
            closed = true;
        }
    });
    closer.start(20);
    EXPECT_EQ(bar.pane->retakes, 0);
    QTest::keyClick(&d, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(closed);
    EXPECT_EQ(bar.pane->retakes, 1);
}

// Counts the key events that reach a widget.
class KeyCount : public QObject
{
public:
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::KeyPress;
        releases += event->type() == QEvent::KeyRelease;
        return false;
    }
};

// The repeats of a held Space reach no widget of the window but a text
// field, where they are typing.
TEST(FilterWindowToolBar, TheRepeatsOfAHeldSpaceReachOnlyTextFields)
{
    ToolBarRun bar;
    AmplonDialog& d = bar.dialog();
    ASSERT_TRUE(bar.pane);
    const struct
    {
        QWidget* target;
        bool delivered;
    } cases[] = {{bar.pane->view, false}, {d.imageList, false}, {d.sizeView->widthField, true}};
    for (const auto& c : cases)
    {
        KeyCount count;
        c.target->installEventFilter(&count);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        {
            QKeyEvent repeat(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QApplication::sendEvent(c.target, &repeat);
        }
        c.target->removeEventFilter(&count);
        EXPECT_EQ(count.presses, c.delivered ? 1 : 0) << c.target->metaObject()->className();
        EXPECT_EQ(count.releases, c.delivered ? 1 : 0) << c.target->metaObject()->className();
    }
}

// Space held shows the original wherever the focus is but in a text field:
// over the image list, which holds the focus at start, and over a button.
TEST(FilterWindowToolBar, SpaceShowsTheOriginalOverTheImageListAndTheButtons)
{
    PreviewPane::factory() = [](QWidget*) { return std::make_unique<RecordingPane>(); };
    {
        WindowRun run(QList<QSize>{QSize(600, 400), QSize(400, 600)});
        auto* pane = dynamic_cast<RecordingPane*>(run.dialog->previewPane.get());
        ASSERT_TRUE(pane);
        for (QWidget* target : {static_cast<QWidget*>(run.dialog->imageList),
                                static_cast<QWidget*>(run.dialog->cancelButton)})
        {
            ASSERT_TRUE(target->isVisible()) << target->metaObject()->className();
            target->setFocusPolicy(Qt::StrongFocus);
            target->setFocus();
            ASSERT_TRUE(target->hasFocus()) << target->metaObject()->className();
            pane->originals.clear();
            QTest::keyPress(target, Qt::Key_Space);
            EXPECT_EQ(pane->originals, QList<bool>{true}) << target->metaObject()->className();
            QTest::keyRelease(target, Qt::Key_Space);
            EXPECT_EQ(pane->originals, (QList<bool>{true, false})) << target->metaObject()->className();
        }
        // Space over Cancel showed the original and did not cancel.
        QApplication::processEvents();
        EXPECT_TRUE(run.dialog->isVisible());
    }
    PreviewPane::factory() = nullptr;
}

// Ctrl+= and the standard keys step the preview's zoom.
TEST(FilterWindowToolBar, ZoomStepsActOnTheViewInSight)
{
    ToolBarRun bar;
    AmplonDialog& d = bar.dialog();
    ASSERT_TRUE(bar.pane);
    EXPECT_EQ(d.zoomInAction->toolTip(), QStringLiteral("Zoom into the image by one zoom step"));
    EXPECT_EQ(d.zoomOutAction->toolTip(), QStringLiteral("Zoom out by one zoom step"));
    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(d.imageList, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(d.imageList, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(bar.pane->zoomIns, 2);
    EXPECT_EQ(bar.pane->zoomOuts, 1);
    // The preview's context menu holds the same entries.
    ASSERT_TRUE(bar.pane->menu);
    QStringList entries;
    for (QAction* action : bar.pane->menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Fit"), QStringLiteral("1:1"), QStringLiteral("Zoom In"),
                                    QStringLiteral("Zoom Out")}));
    bar.pane->menu->actions().at(2)->trigger();
    EXPECT_EQ(bar.pane->zoomIns, 3);
    bar.pane->zoomIns = 2;
    // 1:1, from its keys and from the menu, asks the preview for its actual
    // pixels rather than setting a zoom of 1.
    QTest::keyClick(d.imageList, Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
    bar.pane->menu->actions().at(1)->trigger();
    EXPECT_EQ(bar.pane->oneToOnes, 2);
    EXPECT_TRUE(bar.pane->zooms.isEmpty());

    // The preview is the window's one view: the steps never go elsewhere.
    EXPECT_FALSE(d.cropPreview);
    QTest::keyClick(d.imageList, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(bar.pane->zoomIns, 3);
    QByteArray const where = qgetenv("AMPLON_WINDOW_GRAB");
    if (!where.isEmpty())
        d.toolBar->grab().save(QString::fromLocal8Bit(where) + QStringLiteral("-toolbar.png"));
}

namespace {

// A window of tabbed pages that counts the visibility passes.
class PagedWindow : public FilterWindow
{
public:
    int visibilityPasses = 0;
    void ManageinPreviewControlVisibility() override
    {
        ++visibilityPasses;
        FilterWindow::ManageinPreviewControlVisibility();
    }
};

} // namespace

// AddPage makes a scrolling page under its title in the controls pane: a
// tab each in the base's tabbed mode, and a change of tab passes the
// in-preview controls' visibility again. The enlargement's pane is one
// page.
TEST(FilterWindowPages, AddPageMakesTabsWhoseChangeRevisitsTheInPreviewControls)
{
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    PagedWindow window;
    TabWidget* first = window.AddPage(QStringLiteral("Size"));
    TabWidget* second = window.AddPage(QStringLiteral("Sharpening"));
    ASSERT_TRUE(window.controlLayout);
    window.setCentralWidget(window.controlLayout);
    window.show();
    auto* tabs = window.controlLayout->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Size"));
    EXPECT_EQ(tabs->widget(1), second);
    EXPECT_EQ(first->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    int const before = window.visibilityPasses;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(window.visibilityPasses, before + 1);

    WindowRun run({QSize(600, 400)});
    ASSERT_TRUE(run.dialog->controlLayout);
    EXPECT_FALSE(run.dialog->controlLayout->findChild<QTabWidget*>());
    EXPECT_EQ(run.dialog->controlsPage->parentWidget()->parentWidget(), run.dialog->controlLayout);
}

// A photograph first read now is sized from its own pixels: a size in its
// stored parameters that no reading of it gave (here a host's 999 x 999)
// is dropped; one shown before keeps the size it was given.
TEST(FilterWindowImages, AnImageReadTheFirstTimeIsSizedFromItsOwnPixels)
{
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    // A photograph added to the run now, never selected, so never measured.
    QString const added = run.folder.filePath(QStringLiteral("added.jpg"));
    QImage portrait(300, 500, QImage::Format_RGB888);
    portrait.fill(Qt::darkYellow);
    ASSERT_TRUE(portrait.save(added, "JPEG"));
    run.adapter.addFiles({added});
    UiWait([&] { return d.imageList->count() == 2; });
    ASSERT_EQ(d.imageList->count(), 2);
    int const second = d.imageList->fileIndexAt(1);
    ASSERT_FALSE(d.originalSizeCache.contains(second));
    FilterParameters foreign = run.adapter.imageParameters(second);
    foreign.insert(keys::OriginalWidth, 999);
    foreign.insert(keys::OriginalHeight, 999);
    foreign.insert(keys::Width, 999.0);
    foreign.insert(keys::Height, 999.0);
    run.adapter.setImageParameters(second, foreign);
    run.click(1);
    ASSERT_EQ(run.adapter.currentImageID(), second);
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("300"));
    EXPECT_EQ(d.sizeView->heightField->text(), QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(d.sizeChoice().width, 300.0);
    // Typed, left and shown again: the size given stays.
    TypeInto(d.sizeView->widthField, QStringLiteral("450"));
    run.click(0);
    run.click(1);
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("450"));
}

// Escape cancels the run; Return ends it with OK, except in a field, where
// it ends the edit, or a list, where it picks the entry: the window stays.
// Return in a field is the field's first, so that what was typed is taken,
// and then OK; in a list or elsewhere it is OK at once.
TEST(FilterWindowKeys, EscapeCancelsAndReturnIsOkAfterAFieldTookIt)
{
    struct Case
    {
        int key;
        int where; // 0 a plain widget, 1 a field, 2 a list
        bool closes;
        bool cancelled;
    };
    for (Case const c : {Case{Qt::Key_Escape, 0, true, true}, Case{Qt::Key_Return, 0, true, false},
                         Case{Qt::Key_Enter, 0, true, false}, Case{Qt::Key_Return, 1, true, false},
                         Case{Qt::Key_Return, 2, true, false}})
    {
        BareWindow bare(false);
        FilterWindow& w = *bare.window;
        auto* centre = new QWidget;
        auto* column = new QVBoxLayout(centre);
        auto* field = new QLineEdit;
        auto* plain = new QLabel(QStringLiteral("plain"));
        plain->setFocusPolicy(Qt::StrongFocus);
        auto* list = new QListWidget;
        list->addItem(QStringLiteral("entry"));
        column->addWidget(field);
        column->addWidget(plain);
        column->addWidget(list);
        w.setCentralWidget(centre);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QWidget* const targets[] = {plain, field, list};
        QWidget* target = targets[c.where];
        bool fieldTookItWhileOpen = false;
        QObject::connect(field, &QLineEdit::editingFinished, [&] { fieldTookItWhileOpen = w.isVisible(); });
        target->setFocus();
        QTest::keyClick(target, Qt::Key(c.key));
        QTest::qWait(10);
        EXPECT_EQ(!w.isVisible(), c.closes) << c.key;
        EXPECT_EQ(w.cancelled(), c.cancelled) << c.key;
        if (c.where == 1)
        {
            EXPECT_TRUE(fieldTookItWhileOpen);
        }
    }
}

// A control that answers a pushed value with an undo step adds nothing
// while the window pushes its parameters; the user's own step still counts.
TEST(FilterWindowUndo, PushedValuesAddNoStep)
{
    BareWindow bare;
    FilterWindow& w = *bare.window;
    QObject::connect(&w, &FilterWindow::CurrentParametersChanged, &w, [&w] { w.AddStepToUndoStack(); });
    int const before = w.undoSize();
    bare.general->currentParameters.insert(keys::SharpenAmount, 40);
    w.CopyCurrentParametersToControls();
    EXPECT_EQ(w.undoSize(), before);
    w.AddStepToUndoStack();
    EXPECT_EQ(w.undoSize(), before + 1);
}

// The history keeps every step of a long session: undoing them all comes
// back to the first.
TEST(FilterWindowUndo, EveryStepOfALongSessionCanBeUndone)
{
    BareWindow bare;
    FilterWindow& w = *bare.window;
    int const steps = 450;
    for (int i = 0; i < steps; ++i)
    {
        bare.general->currentParameters.insert(keys::SharpenAmount, i);
        w.AddStepToUndoStack();
    }
    for (int i = 1; i < steps; ++i)
        w.Undo();
    EXPECT_EQ(w.undoEntryShown().value(keys::SharpenAmount), QVariant(0));
    EXPECT_EQ(bare.general->currentParameters.value(keys::SharpenAmount), QVariant(0));
}

// A finished image pyramid starts the preview's steps again and has the
// navigator draw from it.
TEST(FilterWindowRedraw, AFinishedPyramidRedrawsTheNavigator)
{
    RecordingPanes panes;
    BareWindow bare;
    ASSERT_NE(panes.pane, nullptr);
    int const before = panes.pane->navigatorRefreshes;
    emit bare.adapter.ImagePyramidDone();
    EXPECT_EQ(panes.pane->navigatorRefreshes, before + 1);
}

// A setting asked for before the window was up is chosen in its list once
// the window starts: unchanged it is loaded, changed it is only scrolled to
// and left unselected. The request is taken once.
TEST(FilterWindowSettings, ASettingAskedForBeforeTheStartIsChosenThen)
{
    for (bool const modified : {false, true})
    {
        StandaloneHostAdapter adapter;
        std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
        QString const folder = general->userSettingsFolder() + "/Amplon";
        ASSERT_TRUE(QDir().mkpath(folder));
        FilterParameters mine = emptySettingParameters();
        SettingFiles::setSettingTexts(mine, "Asked", "", "");
        mine.insert(keys::SharpenAmount, 61);
        ASSERT_TRUE(SettingsFile::writeSettingsFile(folder + "/Asked.r1o", mine, "Amplon"));
        PendingSettingSelection::request({true, QString(), QStringLiteral("Asked"), modified});

        CountingWindow w;
        w.SetupWindow();
        w.prepareToShow();
        EXPECT_FALSE(PendingSettingSelection::pending()) << "taken once";
        ASSERT_TRUE(UiWait([&] { return !w.userSettings->isListing(); }));
        QApplication::processEvents();
        QTreeWidgetItem const* chosen = w.userSettings->currentItem();
        if (modified)
        {
            EXPECT_EQ(chosen, nullptr);
            EXPECT_NE(general->currentParameters.value(keys::SharpenAmount), QVariant(61));
        }
        else
        {
            EXPECT_TRUE(chosen && chosen->text(0) == QStringLiteral("Asked"));
            EXPECT_EQ(general->currentParameters.value(keys::SharpenAmount), QVariant(61));
        }
        QSettings().remove(QStringLiteral("FilterDialog"));
        QFile::remove(folder + "/Asked.r1o");
    }
}

// The last setting of a run comes back chosen in its list, unless it was
// modified: then no setting is chosen and the start is an undo step.
TEST(FilterWindowUndo, TheLastSettingComesBackChosenInItsListUnlessModified)
{
    for (bool const modified : {false, true})
    {
        StandaloneHostAdapter adapter;
        std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
        QString const folder = general->userSettingsFolder() + "/Amplon";
        ASSERT_TRUE(QDir().mkpath(folder));
        FilterParameters mine = emptySettingParameters();
        SettingFiles::setSettingTexts(mine, "Mine", "", "");
        mine.insert(keys::SharpenAmount, 40);
        ASSERT_TRUE(SettingsFile::writeSettingsFile(folder + "/Mine.r1o", mine, "Amplon"));
        FilterParameters last = mine;
        last.insert(keys::SettingName, QStringLiteral("Mine"));
        last.insert(keys::SettingUserMade, true);
        last.insert(keys::SettingModified, modified);
        QSettings().setValue(QStringLiteral("FilterDialog/Amplon/last used"), SettingsFile::writeSettingsXmlText(last));

        CountingWindow w;
        w.SetupWindow();
        int const before = w.undoSize();
        w.LoadLastSettings(QStringLiteral("Amplon"));
        ASSERT_TRUE(UiWait([&] { return !w.userSettings->isListing(); }));
        QApplication::processEvents();
        QTreeWidgetItem const* chosen = w.userSettings->currentItem();
        if (modified)
            EXPECT_EQ(chosen, nullptr);
        else
            EXPECT_TRUE(chosen && chosen->text(0) == QStringLiteral("Mine"));
        EXPECT_EQ(w.undoSize(), before + (modified ? 1 : 0)) << modified;
        EXPECT_EQ(general->currentParameters.value(keys::SharpenAmount), QVariant(40));
        QSettings().remove(QStringLiteral("FilterDialog"));
        QFile::remove(folder + "/Mine.r1o");
    }
}

// Cancel, Escape and a plain close stop the preview's render as OK does:
// nothing renders on for a window that is gone.
TEST(FilterWindowKeys, EveryWayOfClosingStopsThePreviewsRender)
{
    for (int way : {0, 1, 2, 3})
    {
        BareWindow bare(false);
        FilterWindow& w = *bare.window;
        auto* plain = new QLabel(QStringLiteral("plain"));
        plain->setFocusPolicy(Qt::StrongFocus);
        w.setCentralWidget(plain);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QSignalSpy stop(&w, &FilterWindow::rerunFilterComingSoon);
        plain->setFocus();
        if (way == 0)
            QTest::keyClick(plain, Qt::Key_Escape);
        else if (way == 1)
            w.OnCancel();
        else if (way == 2)
            w.close();
        else
            w.OnOk();
        QTest::qWait(10);
        EXPECT_FALSE(w.isVisible()) << way;
        EXPECT_GE(stop.size(), 1) << way;
    }
}

// reject() is the window's slot of a cancel: reached by name as a dialog's
// is, it closes the window as cancelled, and Cancel goes through it. A
// cancelled run keeps neither the last mode nor the last-used setting.
TEST(FilterWindowKeys, RejectClosesAsCancelledAndKeepsNoLastSetting)
{
    for (bool fromCancel : {false, true})
    {
        QSettings().remove(QStringLiteral("FilterDialog/Last Mode"));
        BareWindow bare;
        FilterWindow& w = *bare.window;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QSignalSpy closed(&w, &FilterWindow::mainWindowClosed);
        if (fromCancel)
            QTest::mouseClick(w.cancelButton, Qt::LeftButton);
        else
            ASSERT_TRUE(QMetaObject::invokeMethod(&w, "reject"));
        EXPECT_FALSE(w.isVisible()) << fromCancel;
        EXPECT_TRUE(w.cancelled()) << fromCancel;
        EXPECT_EQ(closed.size(), 1) << fromCancel;
        EXPECT_FALSE(QSettings().contains(QStringLiteral("FilterDialog/Last Mode"))) << fromCancel;
    }
}

// Ctrl+R where the built-in list holds no factory default: the controls show
// the current values, which stay modified and are not pasted anywhere.
TEST(FilterWindowKeys, CtrlRWithoutAFactoryDefaultKeepsTheModifiedSetting)
{
    BareWindow bare;
    FilterWindow& w = *bare.window;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget* plain = w.okButton;
    plain->setFocusPolicy(Qt::StrongFocus);
    bare.general->currentParameters.insert(keys::SettingModified, true);
    bare.general->currentParameters.insert(keys::SettingName, QStringLiteral("Mine"));
    w.UpdateWindowTitle();
    QString const title = w.windowTitle();
    ASSERT_TRUE(title.contains(QStringLiteral("modified"))) << title.toStdString();
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_R, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(bare.general->currentParameters.value(keys::SettingModified).toBool());
    EXPECT_EQ(w.windowTitle(), title);
}

// The desktop's quit while a menu of the window is open: the menu goes with
// the window.
TEST(FilterWindowKeys, ClosingTheWindowClosesItsOpenMenu)
{
    BareWindow bare(false);
    FilterWindow& w = *bare.window;
    w.setCentralWidget(new QLabel(QStringLiteral("plain")));
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* menu = new QMenu(&w);
    menu->addAction(QStringLiteral("entry"));
    menu->popup(w.mapToGlobal(w.rect().center()));
    UiWait([menu] { return QApplication::activePopupWidget() == menu; });
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    QCloseEvent quit;
    QApplication::sendEvent(qApp, &quit);
    UiWait([&w] { return !w.isVisible(); });
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The split mode and the controls' tab the user left come back with the
// next window; a stored value out of range leaves no split.
TEST(FilterWindowKeys, TheSplitModeAndTheTabComeBackWithTheNextWindow)
{
    QSettings().remove(QStringLiteral("FilterDialog"));
    {
        BareWindow bare;
        bare.window->AddPage(QStringLiteral("One"));
        bare.window->AddPage(QStringLiteral("Two"));
        bare.window->controlLayout->setCurrentTab(1);
        bare.window->splitModeBox->setCurrentIndex(2);
        bare.window->SaveWindowState(false);
    }
    {
        BareWindow bare;
        bare.window->AddPage(QStringLiteral("One"));
        bare.window->AddPage(QStringLiteral("Two"));
        bare.window->RestoreWindowState();
        EXPECT_EQ(bare.window->splitModeBox->currentIndex(), 2);
        EXPECT_EQ(bare.window->controlLayout->currentTab(), 1);
    }
    {
        BareWindow bare;
        QSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/%1/split mode").arg(bare.general->filter->filterName()), 9);
        bare.window->RestoreWindowState();
        EXPECT_EQ(bare.window->splitModeBox->currentIndex(), 0);
    }
    {
        // The window starts from the filter the last OK was in.
        BareWindow bare;
        QSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/Last Mode"), QStringLiteral("Earlier Filter"));
        settings.setValue(QStringLiteral("FilterDialog/Earlier Filter/split mode"), 3);
        bare.window->RestoreWindowState();
        EXPECT_EQ(bare.window->splitModeBox->currentIndex(), 3);
    }
    QSettings().remove(QStringLiteral("FilterDialog"));
}

// The toggles beside the settings pane and the controls fold them away and
// back; the choice is kept, and the next window opens with it.
TEST(FilterWindowPanes, TheTogglesFoldThePanesAndTheNextWindowKeepsThat)
{
    QSettings().remove(QStringLiteral("FilterDialog"));
    {
        WindowRun run({QSize(600, 400)});
        AmplonDialog& d = *run.dialog;
        ASSERT_TRUE(d.leftPaneToggle && d.rightPaneToggle);
        EXPECT_EQ(d.leftPaneToggle->toolTip(), QStringLiteral("Show or hide the left pane"));
        EXPECT_EQ(d.rightPaneToggle->toolTip(), QStringLiteral("Show or hide the controls"));
        EXPECT_EQ(d.leftPaneToggle->iconSize(), QSize(10, 10));
        ASSERT_TRUE(d.leftPane->isVisible());
        ASSERT_TRUE(d.rightPane->isVisible());
        EXPECT_TRUE(d.saveSettingButton->isVisible());
        QImage const shownArrow = d.leftPaneToggle->icon().pixmap(10, 10).toImage();
        QTest::mouseClick(d.leftPaneToggle, Qt::LeftButton);
        EXPECT_FALSE(d.leftPane->isVisible());
        EXPECT_FALSE(d.saveSettingButton->isVisible());
        EXPECT_NE(d.leftPaneToggle->icon().pixmap(10, 10).toImage(), shownArrow);
        EXPECT_FALSE(QSettings().value(QStringLiteral("FilterDialog/LeftPane Visible")).toBool());
        // Twice is as before.
        QTest::mouseClick(d.leftPaneToggle, Qt::LeftButton);
        EXPECT_TRUE(d.leftPane->isVisible());
        EXPECT_EQ(d.leftPaneToggle->icon().pixmap(10, 10).toImage(), shownArrow);
        EXPECT_TRUE(QSettings().value(QStringLiteral("FilterDialog/LeftPane Visible")).toBool());
        QTest::mouseClick(d.rightPaneToggle, Qt::LeftButton);
        EXPECT_FALSE(d.rightPane->isVisible());
        // OK and Cancel stay.
        EXPECT_TRUE(d.okButton->isVisible());
    }
    {
        WindowRun run({QSize(600, 400)});
        EXPECT_TRUE(run.dialog->leftPane->isVisible());
        EXPECT_FALSE(run.dialog->rightPane->isVisible());
        QTest::mouseClick(run.dialog->rightPaneToggle, Qt::LeftButton);
        EXPECT_TRUE(run.dialog->rightPane->isVisible());
    }
    QSettings().remove(QStringLiteral("FilterDialog"));
}

// Next and Previous step through the batch and stop at its ends; Select
// all selects every image when one is selected, else only the current one;
// Ctrl+A and Ctrl+D do the same outside fields. One image: no batch
// buttons.
TEST(FilterWindowBatch, NextPreviousAndSelectAllStepThroughTheBatch)
{
    {
        WindowRun single({QSize(300, 200)});
        EXPECT_FALSE(single.dialog->nextButton->isVisible());
        EXPECT_FALSE(single.dialog->selectAllButton->isVisible());
    }
    WindowRun run({QSize(600, 400), QSize(300, 500), QSize(400, 400)});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(d.imageList->count(), 3);
    ASSERT_TRUE(d.nextButton->isVisible());
    EXPECT_EQ(d.nextButton->toolTip(), QStringLiteral("Move to the next image in the batch"));
    EXPECT_EQ(d.previousButton->toolTip(), QStringLiteral("Move to the previous image in the batch"));
    EXPECT_EQ(d.selectAllButton->toolTip(), QStringLiteral("Select or deselect all images in the batch"));
    run.click(0);
    auto shown = [&] {
        UiWait([&] { return !d.isLoadingImage(); });
        return d.imageList->currentRow();
    };
    for (int expected : {1, 2, 2})
    {
        QTest::mouseClick(d.nextButton, Qt::LeftButton);
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(run.adapter.currentImageID(), d.imageList->fileIndexAt(expected));
    }
    for (int expected : {1, 0, 0})
    {
        QTest::mouseClick(d.previousButton, Qt::LeftButton);
        EXPECT_EQ(shown(), expected);
    }
    ASSERT_EQ(d.imageList->selectedItems().size(), 1);
    QTest::mouseClick(d.selectAllButton, Qt::LeftButton);
    EXPECT_EQ(d.imageList->selectedItems().size(), 3);
    QTest::mouseClick(d.selectAllButton, Qt::LeftButton);
    ASSERT_EQ(d.imageList->selectedItems().size(), 1);
    EXPECT_EQ(d.imageList->selectedItems().first(), d.imageList->currentItem());

    d.imageList->setFocus();
    QTest::keyClick(d.imageList, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d.imageList->selectedItems().size(), 3);
    QTest::keyClick(d.imageList, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(d.imageList->selectedItems().size(), 1);
    // In a field Ctrl+A selects its text only.
    d.suffixEdit->setFocus();
    QTest::keyClick(d.suffixEdit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d.imageList->selectedItems().size(), 1);
    EXPECT_EQ(d.suffixEdit->selectedText(), d.suffixEdit->text());
}

namespace {

// A window that wants a splitter between its settings and its batch.
class SplitWindow : public FilterWindow
{
public:
    // Its settings pane holds only that splitter.
    void CreateSettingsLists() override {}
    void SetupMainSplit() override
    {
        FilterWindow::SetupMainSplit();
        auto* splitter = new QSplitter(Qt::Vertical, settingsPane);
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        splitter->setChildrenCollapsible(false);
        settingsPane->layout()->addWidget(splitter);
        filterAreaVsBatchSplitter = splitter;
    }
};

// The handle dragged by dy with the left button held, as a hand does.
void DragHandle(QSplitter* splitter, int dy)
{
    QSplitterHandle* handle = splitter->handle(1);
    QPoint const start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, start + QPoint(0, dy), handle->mapToGlobal(start + QPoint(0, dy)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, dy));
}

} // namespace

// The settings-to-batch splitter a window makes is kept at its close and
// comes back with the next window, on any screen; a window without one
// keeps nothing of it.
TEST(FilterWindowPanes, TheSplitterBetweenSettingsAndBatchComesBackWithTheNextWindow)
{
    QSettings().remove(QStringLiteral("FilterDialog"));
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    QList<int> dragged;
    {
        SplitWindow window;
        window.SetupWindow();
        window.RestoreWindowState();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QList<int> const before = window.filterAreaVsBatchSplitter->sizes();
        DragHandle(window.filterAreaVsBatchSplitter, 90);
        dragged = window.filterAreaVsBatchSplitter->sizes();
        ASSERT_EQ(dragged.at(0), before.at(0) + 90);
        window.close();
    }
    ASSERT_TRUE(QSettings().contains(QStringLiteral("FilterDialog/FilterAreaVsBatchSplitter")));
    {
        SplitWindow window;
        window.SetupWindow();
        window.RestoreWindowState();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.filterAreaVsBatchSplitter->sizes(), dragged);
        window.close();
    }
    QSettings().remove(QStringLiteral("FilterDialog"));
    {
        CountingWindow bare;
        bare.SetupWindow();
        bare.close();
        EXPECT_FALSE(QSettings().contains(QStringLiteral("FilterDialog/FilterAreaVsBatchSplitter")));
        EXPECT_TRUE(QSettings().contains(QStringLiteral("FilterDialog/geometry")));
    }
    QSettings().remove(QStringLiteral("FilterDialog"));
}

namespace {

// A window that notes each step of its build as it runs.
class StepWindow : public FilterWindow
{
public:
    QStringList steps;

protected:
    void SetupActionsAndIcons() override
    {
        steps << QStringLiteral("actions");
        FilterWindow::SetupActionsAndIcons();
    }
    void SetupToolBarAndPreview() override
    {
        steps << QStringLiteral("toolbar");
        FilterWindow::SetupToolBarAndPreview();
    }
    void SetupPreviewContainer() override
    {
        steps << QStringLiteral("preview");
        FilterWindow::SetupPreviewContainer();
    }
    void SetupLeftColumn() override
    {
        steps << QStringLiteral("left");
        FilterWindow::SetupLeftColumn();
    }
    void SetupNavigator() override
    {
        steps << QStringLiteral("navigator");
        FilterWindow::SetupNavigator();
    }
    void SetupControlsPane() override
    {
        steps << QStringLiteral("controls");
        FilterWindow::SetupControlsPane();
    }
    void SetupSettingsPaneContainer() override
    {
        steps << QStringLiteral("settings");
        FilterWindow::SetupSettingsPaneContainer();
    }
    void SetupButtons() override
    {
        steps << QStringLiteral("buttons");
        FilterWindow::SetupButtons();
    }
    void SetupButtonBar() override
    {
        steps << QStringLiteral("bar");
        FilterWindow::SetupButtonBar();
    }
    void SetupSaveButton() override
    {
        steps << QStringLiteral("save");
        FilterWindow::SetupSaveButton();
    }
    void SetupImageList() override
    {
        steps << QStringLiteral("images");
        FilterWindow::SetupImageList();
    }
    void SetupMainGrid() override
    {
        steps << QStringLiteral("grid");
        FilterWindow::SetupMainGrid();
    }
    void SetupMainSplit() override
    {
        steps << QStringLiteral("split");
        FilterWindow::SetupMainSplit();
    }
    void SetupBatchControls() override
    {
        steps << QStringLiteral("batch");
        FilterWindow::SetupBatchControls();
    }
    void SetupPreviewConnections() override
    {
        steps << QStringLiteral("connections");
        FilterWindow::SetupPreviewConnections();
    }
    void SetupStartingTool() override
    {
        steps << QStringLiteral("tool");
        FilterWindow::SetupStartingTool();
    }
    void SetupPaneVisibility() override
    {
        steps << QStringLiteral("panes");
        FilterWindow::SetupPaneVisibility();
    }
    void CreateSettingsLists() override
    {
        steps << QStringLiteral("lists");
        FilterWindow::CreateSettingsLists();
    }
    void CreateParameterControls() override { steps << QStringLiteral("parameters"); }
};

// The enlargement window, counting the imports of the previous version's
// settings it starts.
class ImportCountingDialog : public AmplonDialog
{
public:
    int imports = 0;
    int preferencesBuilt = 0;

protected:
    void runUserSettingsImport() override
    {
        ++imports;
        AmplonDialog::runUserSettingsImport();
    }
    PreferencesDialog* CreatePreferencesDialog() override
    {
        ++preferencesBuilt;
        return AmplonDialog::CreatePreferencesDialog();
    }
};

} // namespace

// The window is built in its seventeen steps, in their order, the lists and
// the controls inside the controls pane's step; the base's steps lay out
// the grid: the panes and the preview over Save, the tool-bar row and the
// buttons, which move beside the tool bar while the controls are folded.
TEST(FilterWindowSetup, TheWindowIsBuiltInItsStepsAndLaysOutItsGrid)
{
    QSettings().remove(QStringLiteral("FilterDialog"));
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    StepWindow window;
    window.SetupWindow();
    EXPECT_EQ(window.steps.join(' '),
              QStringLiteral("actions toolbar preview left navigator controls lists parameters settings buttons bar "
                             "save images grid split batch connections tool panes"));

    ASSERT_TRUE(window.mainGrid);
    auto cell = [&](int row, int column) {
        QLayoutItem* item = window.mainGrid->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    };
    EXPECT_EQ(cell(0, 0), window.leftColumn);
    EXPECT_EQ(cell(0, 1), window.previewContainer);
    EXPECT_EQ(cell(0, 4), window.rightColumn);
    EXPECT_EQ(cell(5, 0), window.saveSettingButton);
    EXPECT_EQ(cell(5, 4), window.buttonBar);
    EXPECT_TRUE(window.leftColumn->isAncestorOf(window.settingsPane));
    EXPECT_EQ(window.settingsPane->width(), FilterWindow::kSettingsPaneWidth);
    EXPECT_EQ(window.mainSplit->widget(0), window.gridContainer);
    EXPECT_EQ(window.mainSplit->widget(1), window.imageList);
    EXPECT_FALSE(window.mainSplit->isCollapsible(1));
    // The built-in list over the custom one, in a splitter filling the pane.
    QSplitter const* lists = window.settingsListsSplitter;
    ASSERT_TRUE(lists && window.factorySettings && window.userSettings);
    EXPECT_EQ(lists->parentWidget(), window.settingsPane);
    EXPECT_EQ(lists->orientation(), Qt::Vertical);
    ASSERT_EQ(lists->count(), 2);
    EXPECT_TRUE(lists->widget(0)->isAncestorOf(window.factorySettings));
    EXPECT_TRUE(lists->widget(1)->isAncestorOf(window.userSettings));
    EXPECT_FALSE(lists->isCollapsible(0) || lists->isCollapsible(1));
    EXPECT_EQ(window.factorySettings->toolTip(), QStringLiteral("Built-in settings for the current filter"));
    EXPECT_EQ(window.userSettings->toolTip(), QStringLiteral("Custom settings you have saved"));
    // A standalone run takes a batch.
    EXPECT_EQ(window.okButton->text(), QStringLiteral("Finish Batch"));
    EXPECT_EQ(window.cancelButton->toolTip(),
              QStringLiteral("Cancels the filter and closes the preview window.  All previous work will be lost."));
    ASSERT_TRUE(window.nextButton && window.previousButton && window.selectAllButton);
    EXPECT_EQ(window.saveSettingButton->toolTip(), QStringLiteral("Save the current filter settings for later use"));
    EXPECT_EQ(window.batchToggle->toolTip(), QStringLiteral("Show or hide the batch area"));
    EXPECT_EQ(window.imageList->toolTip(),
              QStringLiteral("Select the photo to process. Use the Ctrl and Shift keys to select multiple photos."));
    // The enlargement filter moves its crop over the preview: its tool
    // comes first.
    EXPECT_EQ(window.toolMode(), 1);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grab().save(UiGrab::keptPath(QStringLiteral("amplon-filter-window-base")));
    // No image yet: no batch controls.
    EXPECT_FALSE(window.nextButton->isVisible());
    QTest::mouseClick(window.rightPaneToggle, Qt::LeftButton);
    EXPECT_FALSE(window.controlLayout->isVisible());
    EXPECT_EQ(cell(5, 4), nullptr);
    EXPECT_GE(window.toolBarRow->indexOf(window.buttonBar), 0);
    QTest::mouseClick(window.rightPaneToggle, Qt::LeftButton);
    EXPECT_EQ(cell(5, 4), window.buttonBar);
    QTest::mouseClick(window.leftPaneToggle, Qt::LeftButton);
    EXPECT_FALSE(window.settingsPane->isVisible());
    EXPECT_FALSE(window.saveSettingButton->isVisible());
    window.close();
    QSettings().remove(QStringLiteral("FilterDialog"));
}

// A control that goes (its scene cleared, or the control rebuilt) leaves
// the key map: another control of the same key stands for it again, and no
// key names a deleted control.
// Every widget of the enlargement window's controls pane shows at 11 points.
TEST(FilterWindowSetup, TheControlsPaneIsSetInElevenPoints)
{
    WindowRun run({QSize(600, 400)});
    QList<QWidget*> const inPane = run.dialog->controlLayout->findChildren<QWidget*>();
    ASSERT_FALSE(inPane.isEmpty());
    for (QWidget* widget : inPane)
        EXPECT_EQ(widget->font().pointSize(), 11) << widget->metaObject()->className() << " "
                                                  << widget->objectName().toStdString();
}

TEST(FilterWindowControls, AControlThatGoesLeavesTheKeyMap)
{
    BareWindow bare;
    FilterWindow& window = *bare.window;
    auto* first = new MarkerControl;
    auto* second = new MarkerControl;
    window.RegisterParameterControl(first);
    window.RegisterParameterControl(second);
    EXPECT_EQ(window.controlsByKey.value(keys::GrainAmount), second);
    delete second;
    EXPECT_EQ(window.controlsByKey.values(keys::GrainAmount), QList<ParameterControl*>{first});
    delete first;
    EXPECT_FALSE(window.controlsByKey.contains(keys::GrainAmount));
}

// Two windows opened before the previous version's settings came over
// each wait their turn to import them: only the first window still open
// when its turn comes imports; one closed before it, or one whose turn
// comes after the other's import, leaves them.
TEST(FilterWindowSettingsImport, TheAutomaticImportRunsOnceAndNeverIntoAClosedWindow)
{
    struct Case
    {
        char const* what;
        bool closeFirst;
        int firstImports, secondImports;
    } const cases[] = {
        {"both open: the first imports", false, 1, 0},
        {"the first closed before its turn: the second imports", true, 0, 1},
    };
    QString const importedKey = QStringLiteral("FilterDialog/User Settings Imported");
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        QSettings().remove(importedKey);
        StandaloneHostAdapter adapter;
        std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
        // Nothing to bring over: no report opens over the test.
        ASSERT_FALSE(QDir(general->filter->previousVersionFolder(QStringLiteral("Amplon"))).exists());
        ImportCountingDialog first, second;
        for (ImportCountingDialog* window : {&first, &second})
        {
            window->prepareToShow();
            window->show();
        }
        if (c.closeFirst)
            first.close();
        // A second import reports that it found nothing new: its report is
        // counted and closed.
        int reports = 0;
        QTimer reportCloser;
        QObject::connect(&reportCloser, &QTimer::timeout, [&] {
            if (auto* report = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            {
                ++reports;
                report->reject();
            }
        });
        reportCloser.start(10);
        // Both windows' turns come before this, asked for later and longer.
        bool bothTurnsCame = false;
        QTimer::singleShot(600, [&] { bothTurnsCame = true; });
        ASSERT_TRUE(UiWait([&] { return bothTurnsCame; }, 10000));
        EXPECT_EQ(first.imports, c.firstImports);
        EXPECT_EQ(second.imports, c.secondImports);
        // The import needs no preferences dialog built and thrown away.
        EXPECT_EQ(first.preferencesBuilt + second.preferencesBuilt, 0);
        EXPECT_EQ(reports, 0);
        EXPECT_TRUE(QSettings().value(importedKey).toBool());
    }
    QSettings().remove(importedKey);
}

// The crop drawn over the preview is registered under the crop's keys; when
// the preview's scene drops it, the keys name no control, the window lets
// go of it and its teardown deletes nothing twice.
TEST(FilterWindowControls, ThePreviewsCropLeavesTheKeyMapWithItsScene)
{
    PreviewPane::factory() = [](QWidget*) { return std::make_unique<ScenePane>(); };
    {
        WindowRun run({QSize(600, 400)});
        AmplonDialog& d = *run.dialog;
        ASSERT_TRUE(d.cropRectangle);
        EXPECT_EQ(d.controlsByKey.value(keys::CropLeft), d.cropRectangle.data());
        static_cast<ScenePane*>(d.previewPane.get())->sceneView->scene()->clear();
        EXPECT_FALSE(d.cropRectangle);
        for (int key : {keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom})
            EXPECT_TRUE(d.controlsByKey.values(key).isEmpty()) << key;
        // Shown again without its crop: nothing reaches the dropped item.
        d.ManageinPreviewControlVisibility();
    }
    PreviewPane::factory() = nullptr;
}

namespace {

// The enlargement window, counting how often it takes a loaded setting.
class CountingDialog : public AmplonDialog
{
public:
    int loads = 0;
    void OnNewSettingLoaded() override
    {
        ++loads;
        AmplonDialog::OnNewSettingLoaded();
    }
};

// The enlargement window, noting the images whose strip thumbnail it goes
// to read from their file, and those whose read source it took.
class ThumbnailReadingDialog : public AmplonDialog
{
public:
    QList<int> asked, delivered;

protected:
    bool FetchThumbnailSource(int imageIndex, ThumbnailRenderState& state) override
    {
        bool const fetched = AmplonDialog::FetchThumbnailSource(imageIndex, state);
        (fetched ? delivered : asked) << imageIndex;
        return fetched;
    }
};

} // namespace

// A loaded setting reaches the window once, through the base's connection:
// the enlargement window's own reaction is the virtual's.
TEST(FilterWindowSettings, ALoadedSettingIsTakenOnce)
{
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    CountingDialog dialog;
    int const before = dialog.loads;
    FilterParameters values = general->currentParameters;
    values.insert(keys::SharpenAmount, 37);
    ASSERT_EQ(general->loadSettingAndNotify(values), 0);
    EXPECT_EQ(dialog.loads, before + 1);
    EXPECT_EQ(dialog.sharpenEdges->slider->value(), 37);
}

// The size view is placed in the document-size box as the box's controls
// are: at a control's least width, registered under its keys, and told when
// a preset of the box finished loading.
TEST(FilterWindowPages, TheSizeViewIsAControlOfItsPresetBoxAndOfTheWindow)
{
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    EXPECT_EQ(d.sizeView->minimumWidth(), 272);
    EXPECT_TRUE(d.documentSizePresetBox->isAncestorOf(d.sizeView));
    for (int key : d.sizeView->GetParameterKeys())
        EXPECT_TRUE(d.controlsByKey.values(key).contains(d.sizeView)) << key;
    QSignalSpy told(d.sizeView, &AmplonSizeView::AddUndoStep);
    emit d.documentSizePresetBox->PresetFinishedLoading(keys::DocumentSize, false);
    EXPECT_EQ(told.size(), 1);
}

// Photographs added to a window that goes while their strip thumbnails
// and measures wait for the pool: the reads stop at their first look, and
// the files are never opened, a TIFF read whole for its size among them.
TEST(FilterWindowImages, ReadsOfAWindowGoneNeverOpenTheirFiles)
{
    QTemporaryDir folder;
    QImage image(QSize(300, 200), QImage::Format_RGB888);
    image.fill(QColor(90, 160, 200));
    QStringList files{folder.filePath(QStringLiteral("photo0.jpg"))};
    ASSERT_TRUE(image.save(files.first(), "JPEG", 92));
    for (int i = 1; i < 4; ++i)
    {
        files << folder.filePath(QStringLiteral("photo%1.tif").arg(i));
        ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                    {QStringLiteral("-size"), QStringLiteral("300x200"), QStringLiteral("xc:teal"),
                                     files.last()}),
                  0);
    }
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    adapter.addFiles({files.first()});
    auto dialog = std::make_unique<ThumbnailReadingDialog>();
    dialog->prepareToShow();
    dialog->show();
    ASSERT_TRUE(UiWait([&] { return !dialog->isLoadingImage() && !dialog->delivered.isEmpty(); }, 30000));

    HeldThreadPool pool;
    adapter.addFiles(files.mid(1));
    ASSERT_TRUE(UiWait([&] { return dialog->asked.size() > 1; }, 10000));
    QList<int> waiting = dialog->asked.mid(1);
    // Another TIFF's size, asked for by a change the batch shares.
    QList<int> const ids = adapter.imageIDs();
    auto const other = std::find_if(ids.begin(), ids.end(), [&](int id) { return id != ids.first() && !waiting.contains(id); });
    ASSERT_NE(other, ids.end());
    FilterParameters target;
    dialog->CopyParametersToImage(general->currentParameters, target, *other);
    waiting << *other;
    dialog.reset();

    int const watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    for (int id : waiting)
        ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(adapter.imageName(id)).constData(), IN_OPEN), 0) << id;
    pool.release();
    QThreadPool::globalInstance()->waitForDone();
    char events[4096];
    ssize_t const got = read(watch, events, sizeof events);
    EXPECT_LE(got, 0) << "a file of the window gone was opened";
    close(watch);
}

namespace {

// A parameter key as its four characters, for the failure messages.
std::string KeyText(int key)
{
    return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}

} // namespace

// The crop's edges, the original size, the side typed last and the run's
// flags are stored and reach the host, but render nothing: the preview
// shows the whole image. A size or a slider renders.
TEST(FilterWindowHooks, CropEdgesAndTheRunsFlagsRenderNothingWhileASizeRenders)
{
    RecordingPanes panes;
    RecordingPane*& pane = panes.pane;
    // Centred crops: no centre of interest arrives from the pool meanwhile.
    QSettings().setValue(QStringLiteral("FilterDialog/Crop Mode"), 1);
    WindowRun run({QSize(600, 400)});
    ASSERT_TRUE(pane);
    QApplication::processEvents();
    struct Change
    {
        int key;
        QVariant value;
        bool renders;
    };
    Change const changes[] = {
        {keys::CropLeft, 0.1, false},         {keys::CropBottom, 0.9, false},    {keys::ResizeUnit, 0, false},
        {keys::OriginalWidth, 600, false},    {keys::WidthLastTouched, false, false},
        {keys::DuplicateImage, true, false},  {keys::Scripted, false, false},    {keys::Width, 900.0, true},
        {keys::SharpenAmount, 40, true},
    };
    for (Change const& change : changes)
    {
        int const before = pane->reruns;
        run.dialog->OnUIParameterChanged(change.key, change.value);
        EXPECT_EQ(run.general->currentParameters.value(change.key), change.value) << KeyText(change.key);
        EXPECT_EQ(run.adapter.imageParameters(run.adapter.currentImageID()).value(change.key), change.value)
            << KeyText(change.key);
        EXPECT_EQ(pane->reruns > before, change.renders) << KeyText(change.key);
    }
    run.dialog.reset();
    QSettings().remove(QStringLiteral("FilterDialog/Crop Mode"));
}

// Only the crop mode has the crop over the preview: choosing it enables the
// in-preview tool and takes it up; Resize and Stretch disable it, take up
// the hand and hide the crop, and A then chooses nothing.
TEST(FilterWindowHooks, TheCropModeTakesUpTheInPreviewToolAndTheOtherModesTheHand)
{
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    ASSERT_TRUE(d.inPreviewButton);
    InPreviewCropRectangle* crop = d.cropPreview->cropItem();
    auto choose = [&](int mode) {
        QTest::mouseClick(d.modeSwitch->button(mode), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(parameterAsInt(run.general->currentParameters, keys::RetargetMethod), mode);
    };
    choose(keys::RetargetCrop);
    EXPECT_TRUE(d.inPreviewButton->isEnabled());
    EXPECT_EQ(d.toolMode(), 1);
    EXPECT_TRUE(crop->isVisible());
    for (int mode : {keys::RetargetWhole, keys::RetargetStretch})
    {
        choose(mode);
        EXPECT_FALSE(d.inPreviewButton->isEnabled()) << KeyText(mode);
        EXPECT_EQ(d.toolMode(), 0) << KeyText(mode);
        EXPECT_TRUE(d.handButton->isChecked()) << KeyText(mode);
        EXPECT_FALSE(crop->isVisible()) << KeyText(mode);
        d.imageList->setFocus();
        QTest::keyClick(d.imageList, Qt::Key_A);
        EXPECT_EQ(d.toolMode(), 0) << KeyText(mode);
    }
    // Each crop mode stored, also one pushed again by a loaded setting, an
    // undo or a paste, takes up the in-preview tool and shows the crop.
    choose(keys::RetargetCrop);
    EXPECT_TRUE(d.inPreviewButton->isEnabled());
    EXPECT_EQ(d.toolMode(), 1);
    EXPECT_TRUE(crop->isVisible());
    d.setZoomTool();
    EXPECT_EQ(d.toolMode(), 2);
    d.CopyCurrentParametersToControls();
    EXPECT_EQ(d.toolMode(), 1);
    EXPECT_TRUE(crop->isVisible());
}

// OK hands the host the "Duplicate" preference as the image's "SSdi".
TEST(FilterWindowHooks, OkCarriesTheDuplicatePreferenceToTheHost)
{
    for (bool duplicate : {true, false})
    {
        QSettings().setValue(QStringLiteral("FilterDialog/Duplicate"), duplicate);
        WindowRun run({QSize(300, 200)});
        int const id = run.adapter.currentImageID();
        run.general->currentParameters.insert(keys::DuplicateImage, !duplicate);
        QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
        ASSERT_FALSE(run.dialog->cancelled());
        EXPECT_EQ(run.adapter.imageParameters(id).value(keys::DuplicateImage), QVariant(duplicate));
    }
    QSettings().remove(QStringLiteral("FilterDialog/Duplicate"));
}

// "Reset All Controls" loads the built-in "Factory Default": its values,
// at the image's own size, unmodified.
TEST(FilterWindowHooks, ResetAllControlsLoadsTheFactoryDefault)
{
    QTemporaryDir system;
    QByteArray const savedDataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    QString const factoryFolder = system.path() + QStringLiteral("/Brackenfold/Amplon 3/Amplon");
    ASSERT_TRUE(QDir().mkpath(factoryFolder));
    FilterParameters factoryDefault = emptySettingParameters();
    factoryDefault.insert(keys::SharpenAmount, 12);
    factoryDefault.insert(keys::GrainAmount, 0);
    SettingFiles::setSettingTexts(factoryDefault, QStringLiteral("Factory Default"), QString(), QString());
    ASSERT_TRUE(SettingsFile::writeSettingsFile(factoryFolder + QStringLiteral("/Factory Default.r1o"), factoryDefault,
                                                QStringLiteral("Amplon")));
    {
        WindowRun run({QSize(600, 400), QSize(300, 500)});
        AmplonDialog& d = *run.dialog;
        ASSERT_EQ(d.imageList->selectedItems().size(), 2);
        d.OnUIParameterChanged(keys::SharpenAmount, 70);
        TypeInto(d.sizeView->widthField, QStringLiteral("1500"));
        ASSERT_TRUE(parameterAsBool(run.general->currentParameters, keys::SettingModified));
        ASSERT_TRUE(d.resetButton);
        EXPECT_EQ(d.resetButton->toolTip(), QStringLiteral("Reset all controls to their default state"));
        QTest::mouseClick(d.resetButton, Qt::LeftButton);
        QApplication::processEvents();
        FilterParameters const& current = run.general->currentParameters;
        EXPECT_EQ(parameterAsInt(current, keys::SharpenAmount), 12);
        EXPECT_FALSE(parameterAsBool(current, keys::SettingModified));
        EXPECT_EQ(current.value(keys::SettingName).toString(), QStringLiteral("Original Size"));
        EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("600"));
        // The other image selected takes the setting at its own size.
        FilterParameters const other = run.adapter.imageParameters(d.imageList->fileIndexAt(1));
        EXPECT_EQ(parameterAsInt(other, keys::SharpenAmount), 12);
    }
    qputenv("XDG_DATA_DIRS", savedDataDirs);
}

// A size typed in the panel is a change like any control's: the setting
// is modified and the host's stored parameters of the image have the size
// at once, before any other image is shown.
TEST(FilterWindowHooks, ATypedSizeReachesTheHostAsAControlsChange)
{
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    int const id = run.adapter.currentImageID();
    ASSERT_FALSE(parameterAsBool(run.general->currentParameters, keys::SettingModified));
    // Stretched, the size is the panel's alone: no crop follows it.
    QTest::mouseClick(d.modeSwitch->button(keys::RetargetStretch), Qt::LeftButton);
    ASSERT_EQ(parameterAsInt(run.general->currentParameters, keys::RetargetMethod), keys::RetargetStretch);
    TypeInto(d.sizeView->widthField, QStringLiteral("1200"));
    FilterParameters const stored = run.adapter.imageParameters(id);
    EXPECT_DOUBLE_EQ(parameterAsDouble(stored, keys::Width), 1200.0);
    EXPECT_DOUBLE_EQ(parameterAsDouble(stored, keys::Height), 400.0);
    EXPECT_TRUE(parameterAsBool(run.general->currentParameters, keys::SettingModified));
    EXPECT_TRUE(d.windowTitle().endsWith(QStringLiteral(" (modified)"))) << d.windowTitle().toStdString();
}

// Space held in a size or resolution field shows the original, as outside
// the fields, and types no blank; let go, the result shows again.
TEST(FilterWindowHooks, SpaceHeldInASizeFieldShowsTheOriginal)
{
    RecordingPanes panes;
    RecordingPane*& pane = panes.pane;
    {
        WindowRun run({QSize(600, 400)});
        ASSERT_TRUE(pane);
        AmplonSizeView* view = run.dialog->sizeView;
        for (SizeLineEdit* field : {view->widthField, view->heightField, view->resolutionField})
        {
            QString const text = field->text();
            field->setFocus();
            QApplication::processEvents();
            pane->originals.clear();
            QWidget* target = QApplication::focusWidget();
            ASSERT_TRUE(target);
            QTest::keyPress(target, Qt::Key_Space);
            EXPECT_EQ(pane->originals, QList<bool>{true}) << field->objectName().toStdString();
            QTest::keyRelease(target, Qt::Key_Space);
            EXPECT_EQ(pane->originals, (QList<bool>{true, false})) << field->objectName().toStdString();
            EXPECT_EQ(field->text(), text);
        }
    }
}

// An undone step names the document-size preset it had: the box shows it.
TEST(FilterWindowHooks, AnUndoneStepsPresetIsTheSizeBoxs)
{
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    FilterParameters& current = run.general->currentParameters;
    current.insert(keys::DocumentSize, QStringLiteral("User: Poster"));
    d.AddStepToUndoStack();
    current.insert(keys::DocumentSize, QStringLiteral("Factory: Letter"));
    d.AddStepToUndoStack();
    d.Undo();
    PresetEntry const& entry = d.documentSizePresetBox->entry();
    EXPECT_EQ(entry.kind, PresetEntry::User);
    EXPECT_EQ(entry.presetName, QStringLiteral("Poster"));
    d.Redo();
    EXPECT_EQ(d.documentSizePresetBox->entry().kind, PresetEntry::Factory);
    EXPECT_EQ(d.documentSizePresetBox->entry().presetName, QStringLiteral("Letter"));
}

// "Sharpen Edges" and "Add Grain" act only while enlarging: an output of
// the image's own size (a ratio of exactly 1) turns them off, and the size
// field then takes the focus nothing in the window had.
TEST(FilterWindowHooks, TheTuningSlidersActOnlyWhileEnlarging)
{
    WindowRun run({QSize(600, 400)});
    AmplonDialog& d = *run.dialog;
    ASSERT_EQ(parameterAsInt(run.general->currentParameters, keys::RetargetMethod), keys::RetargetCrop);
    struct Output
    {
        double width, height;
        bool enlarging;
    };
    for (Output const& output : {Output{1200.0, 800.0, true}, Output{600.0, 400.0, false}, Output{601.0, 400.0, true},
                                 Output{300.0, 200.0, false}})
    {
        if (QWidget* focused = d.focusWidget())
            focused->clearFocus();
        ASSERT_FALSE(d.focusWidget());
        // Width first: no output between two of these stops enlarging
        // where the next one enlarges.
        d.OnUIParameterChanged(keys::Width, output.width);
        d.OnUIParameterChanged(keys::Height, output.height);
        EXPECT_EQ(d.sharpenEdges->isEnabled(), output.enlarging) << output.width;
        EXPECT_EQ(d.addGrain->isEnabled(), output.enlarging) << output.width;
        EXPECT_EQ(d.focusWidget() == d.sizeView->widthField, !output.enlarging) << output.width;
    }
}

// The window's three image signals reach the size panel: another image
// shown re-reads its size afresh, the same one shown again re-reads it as
// it stands, and a subclass's "new image loaded" refreshes the fields. None
// of the re-reads is an edit of the user's.
TEST(FilterWindowHooks, TheImageSignalsReachTheSizePanel)
{
    WindowRun run({QSize(600, 400), QSize(300, 500)});
    AmplonDialog& d = *run.dialog;
    QSignalSpy changed(&d, &AmplonDialog::currentImageChanged);
    QSignalSpy initial(&d, &AmplonDialog::initialImageLoad);
    run.click(1);
    int const id = run.adapter.currentImageID();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(initial.size(), 0);
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("300"));
    EXPECT_EQ(d.sizeView->heightField->text(), QStringLiteral("500"));
    ASSERT_TRUE(d.UpdateForNewImageLoaded(id, id));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(initial.size(), 1);
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("300"));
    d.sizeView->widthField->setText(QStringLiteral("12"));
    emit d.newImageLoaded();
    EXPECT_EQ(d.sizeView->widthField->text(), QStringLiteral("300"));
    EXPECT_FALSE(parameterAsBool(run.general->currentParameters, keys::SettingModified));
    EXPECT_DOUBLE_EQ(parameterAsDouble(run.adapter.imageParameters(id), keys::Width), 300.0);
}
