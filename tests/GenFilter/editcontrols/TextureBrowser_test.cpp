// The overlay panel over a user texture folder made on the spot: the
// chooser loads in the background, a click in its popup chooses a texture,
// Random is one report and one undo step, and the flips and a repeated
// value behave.
#include "TextureBrowser.h"

#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "EditParameterTable.h"
#include "IntSliderControl.h"
#include "LvMessageBox.h"
#include "OverlayTextureFiles.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"
#include "PicklistWidget.h"
#include "StartupTiming.h"
#include "TextureLibrary.h"
#include "TextureSwitchControl.h"
#include "TextureSwitchPopup.h"
#include "UiGrab.h"
#include "VignetteCenterControl.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const int kTexture = fourCharCode("TDLy");
const int kLightEffect = fourCharCode("TLLy");

class OverlayPanel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        folder_ = texturesFolder();
        ASSERT_TRUE(QDir(folder_).exists());
        // Two textures of one category, one of another, and a look-alike name.
        add(QStringLiteral("DustA"), QStringLiteral("Dust A"), QStringLiteral("Grunge"));
        add(QStringLiteral("DustB"), QStringLiteral("Dust B"), QStringLiteral("Grunge"));
        add(QStringLiteral("MyGrain"), QStringLiteral("My Grain"), QStringLiteral("Paper"));
        browser_ = std::make_unique<TextureBrowser>();
        browser_->resize(320, 900);
        browser_->show();
    }

    void TearDown() override
    {
        browser_.reset();
        clearUserTextures();
    }

    void add(const QString& base, const QString& name, const QString& category)
    {
        ASSERT_TRUE(addUserTexture(base, name, category, kTexture, QStringLiteral("DustScratch")));
    }

    // The texture is off by default: its group's check box turns it on.
    void enableTexture() { enable(kTexture); }

    void enable(int key)
    {
        QGroupBox* group = browser_->groupBox(key);
        if (!group->isChecked())
            QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(12, 8));
        ASSERT_TRUE(group->isChecked());
    }

    TextureSwitchControl* load()
    {
        TextureSwitchControl* chooser = browser_->chooser(kTexture);
        browser_->initialize();
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooser->isLoaded(); }, 10000));
        return chooser;
    }

    QString folder_;
    std::unique_ptr<TextureBrowser> browser_;
};

} // namespace

TEST_F(OverlayPanel, AClickInThePopupChoosesTheTextureAsOneUndoStep)
{
    TextureSwitchControl* chooser = load();
    ASSERT_EQ(chooser->popup()->textures().size(), 3u);
    // The default texture is not among them.
    EXPECT_EQ(chooser->shownName(), QStringLiteral("File Missing"));
    // With the broken-picture icon.
    auto* icon = chooser->findChild<QLabel*>(QStringLiteral("textureSwitchIcon"));
    ASSERT_NE(icon, nullptr);
    const QIcon corrupt(QStringLiteral(":/res/corrupt.png"));
    ASSERT_FALSE(corrupt.availableSizes().isEmpty());
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32),
              corrupt.pixmap(corrupt.availableSizes().first()).toImage().convertToFormat(QImage::Format_ARGB32));
    enableTexture();

    QSignalSpy values(browser_.get(), &ParameterControl::ValueChanged);
    QSignalSpy undo(browser_.get(), &TextureBrowser::AddUndoStep);
    QTest::qWait(350); // the popup reopens only 301 ms after it last closed
    QTest::mouseClick(chooser->button(), Qt::LeftButton);
    TextureSwitchPopup* popup = chooser->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    QListWidget* icons = popup->iconList();
    ASSERT_EQ(icons->count(), 3);
    // The categories the popup lists reach the panel.
    EXPECT_EQ(browser_->categories(kTexture), (QStringList { QStringLiteral("Grunge"), QStringLiteral("Paper") }));
    UiGrab::of(*popup, QStringLiteral("overlay-texture-popup"));
    // "Dust B" is the second in display order.
    QListWidgetItem* item = icons->item(1);
    ASSERT_EQ(item->text(), QStringLiteral("Dust B"));
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier, icons->visualItemRect(item).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 10000));
    ASSERT_GE(values.count(), 1);
    const QString text = values.last().at(1).toString();
    EXPECT_EQ(values.last().at(0).toInt(), kTexture);
    EXPECT_TRUE(text.startsWith(QStringLiteral("DustB.png*^*1*^*"))) << text.toStdString();
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Overlay Texture;;Changed"));
    EXPECT_EQ(chooser->shownName(), QStringLiteral("Dust B"));
    EXPECT_FLOAT_EQ(browser_->layer(kTexture).opacity, 0.4f);
    EXPECT_TRUE(browser_->zoomSlider(kTexture)->isEnabled());
    EXPECT_TRUE(browser_->protectSlider()->isEnabled());
    EXPECT_TRUE(browser_->groupBox(kTexture)->isEnabled());
    EXPECT_TRUE(browser_->isEnabled());
    // The layer's blend mode shows: Multiply.
    EXPECT_EQ(browser_->blendModePicklist(kTexture)->currentData().toInt(), 1);
    UiGrab::of(*browser_, QStringLiteral("overlay-panel"));
}

TEST_F(OverlayPanel, RandomIsOneReportAndOneUndoStepAndNeverFlipsBothWays)
{
    // Before the textures arrive Random does nothing.
    enableTexture();
    QSignalSpy early(browser_.get(), &TextureBrowser::AddUndoStep);
    browser_->button(kTexture, "random")->click();
    EXPECT_EQ(early.count(), 0);

    TextureSwitchControl* chooser = load();
    enableTexture();
    ASSERT_TRUE(chooser->setTexture(QStringLiteral("DustA.png"), QString()));
    for (int i = 0; i < 6; ++i) {
        QSignalSpy value(browser_.get(), &ParameterControl::ValueChanged);
        QSignalSpy values(browser_.get(), &ParameterControl::ValuesChanged);
        QSignalSpy undo(browser_.get(), &TextureBrowser::AddUndoStep);
        QTest::mouseClick(browser_->button(kTexture, "random"), Qt::LeftButton);
        EXPECT_EQ(value.count(), 0);
        ASSERT_EQ(values.count(), 1);
        ASSERT_EQ(undo.count(), 1);
        EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Overlay Texture;;Randomize"));
        const SingleLayer& layer = browser_->layer(kTexture);
        EXPECT_FALSE(layer.flipHorizontal && layer.flipVertical);
        // The other texture of the category, back and forth.
        EXPECT_EQ(layer.filePath, i % 2 == 0 ? QStringLiteral("DustB.png") : QStringLiteral("DustA.png"));
    }
}

TEST_F(OverlayPanel, FlipsRecordTheirStepsAndARepeatedValueChangesNothing)
{
    TextureSwitchControl* chooser = load();
    enableTexture();
    QSignalSpy undo(browser_.get(), &TextureBrowser::AddUndoStep);
    QTest::mouseClick(browser_->button(kTexture, "flipH"), Qt::LeftButton);
    QTest::mouseClick(browser_->button(kTexture, "flipV"), Qt::LeftButton);
    ASSERT_EQ(undo.count(), 2);
    // The texture's flip keeps the history text it always had.
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Overlay Texture;;Horzontal Flip"));
    EXPECT_EQ(undo.at(1).at(0).toString(), QStringLiteral("Overlay Texture;;Vertical Flip"));
    EXPECT_TRUE(browser_->layer(kTexture).flipHorizontal);
    // Only the texture's: the light effect's is spelt right.
    enable(kLightEffect);
    undo.clear();
    QTest::mouseClick(browser_->button(kLightEffect, "flipH"), Qt::LeftButton);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Overlay Light Effect;;Horizontal Flip"));

    // A layer pushed twice: the second push does not move the chooser back.
    const QString dust = QStringLiteral("DustA.png*^*2*^*0*^*0.2*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0");
    browser_->SetValueWithKey(kTexture, dust);
    EXPECT_EQ(chooser->shownName(), QStringLiteral("Dust A"));
    chooser->setTexture(QStringLiteral("DustB.png"), QString());
    browser_->SetValueWithKey(kTexture, dust);
    EXPECT_EQ(chooser->shownName(), QStringLiteral("Dust B"));

    // A texture named by a look-alike is missing, not stood in for.
    EXPECT_EQ(chooser->popup()->findTextureByFile(QStringLiteral("Grain.png")), nullptr);
    EXPECT_NE(chooser->popup()->findTextureByFile(QStringLiteral("MyGrain.png")), nullptr);
}

// A change made in the panel and handed back by the window is the state a
// restore goes back to (after an overlay preset import) and the layer that
// Update Current Settings stores, not the text the panel was last given.
TEST_F(OverlayPanel, AChangeMadeHereIsWhatARestoreAndTheChooserKeep)
{
    TextureSwitchControl* chooser = load();
    enableTexture();
    const QString dust = QStringLiteral("DustA.png*^*2*^*0*^*0.2*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0");
    browser_->SetValueWithKey(kTexture, dust);
    ASSERT_FALSE(browser_->layer(kTexture).flipHorizontal);
    QSignalSpy values(browser_.get(), &ParameterControl::ValueChanged);
    QTest::mouseClick(browser_->button(kTexture, "flipH"), Qt::LeftButton);
    ASSERT_EQ(values.count(), 1);
    const QString flipped = values.at(0).at(1).toString();
    // The window's echo.
    browser_->SetValueWithKey(kTexture, flipped);
    EXPECT_EQ(chooser->configText(), flipped);
    emit chooser->restoreConfig(kTexture);
    EXPECT_TRUE(browser_->layer(kTexture).flipHorizontal);
}

TEST_F(OverlayPanel, MovingTheWindowUnderThePopupDismissesItAndPutsTheTextureBack)
{
    TextureSwitchControl* chooser = load();
    enableTexture();
    ASSERT_TRUE(chooser->setTexture(QStringLiteral("DustA.png"), QString()));
    QSignalSpy restored(chooser, &TextureSwitchControl::restoreConfig);
    QTest::qWait(350);
    QTest::mouseClick(chooser->button(), Qt::LeftButton);
    TextureSwitchPopup* popup = chooser->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    browser_->move(browser_->pos() + QPoint(40, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 2000));
    EXPECT_EQ(restored.count(), 1);
    // The next opening waits its 301 ms, then works again.
    QTest::mouseClick(chooser->button(), Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    QTest::qWait(350);
    QTest::mouseClick(chooser->button(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    popup->hide();
}

TEST_F(OverlayPanel, TheDeveloperRowsAllowMovingFreelyAndWriteTheLayerIntoTheTexturesSettings)
{
    // Off by default: no rows.
    EXPECT_EQ(browser_->allowMoveFreelyBox(kTexture), nullptr);
    EXPECT_EQ(browser_->updatePresetButton(kTexture), nullptr);
    QSettings().setValue(QStringLiteral("Debug/ShowOverlayOptions"), true);
    browser_ = std::make_unique<TextureBrowser>();
    QSettings().remove(QStringLiteral("Debug/ShowOverlayOptions"));
    browser_->resize(320, 900);
    browser_->show();
    TextureSwitchControl* chooser = load();
    enableTexture();
    browser_->SetValueWithKey(kTexture, QStringLiteral("DustA.png*^*2*^*0*^*0.2*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"
                                                       "*^*0*^*0*^*0*^*0*^*0"));
    ASSERT_EQ(chooser->shownName(), QStringLiteral("Dust A"));
    QCheckBox* allow = browser_->allowMoveFreelyBox(kTexture);
    QToolButton* update = browser_->updatePresetButton(kTexture);
    ASSERT_TRUE(allow && update);
    EXPECT_FALSE(allow->isChecked());

    QSignalSpy values(browser_.get(), &ParameterControl::ValueChanged);
    QSignalSpy undo(browser_.get(), &TextureBrowser::AddUndoStep);
    QTest::mouseClick(allow, Qt::LeftButton);
    ASSERT_EQ(values.count(), 1);
    SingleLayer reported;
    reported.fromString(values.at(0).at(1).toString());
    EXPECT_TRUE(reported.allowMoveFreely);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Allow Move Freely;;Yes"));
    EXPECT_TRUE(browser_->alignmentPicklist(kTexture)->isVisibleTo(browser_.get()));

    // Update Preset: the layer as it stands becomes the texture's own.
    QStringList boxes;
    const LvMessageBox::Answerer previous = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.windowTitle();
        box.button(QMessageBox::Ok)->click();
    });
    const QString settingsFile = folder_ + QStringLiteral("DustA.r1o");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Preset Saved")});
    TextureDef reread(QString(), QString(), settingsFile, QString());
    reread.loadSettings();
    SingleLayer stored;
    stored.fromString(reread.settings.value(kTexture).toString());
    EXPECT_TRUE(stored.allowMoveFreely);
    EXPECT_EQ(stored.filePath, QStringLiteral("DustA.png"));
    EXPECT_EQ(undo.last().at(0).toString(), QStringLiteral("Preset Saved"));

    // A settings file that cannot be written: told, nothing else happens.
    ASSERT_TRUE(QFile::remove(settingsFile));
    ASSERT_TRUE(QDir().mkdir(settingsFile));
    boxes.clear();
    const int steps = undo.count();
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Permissions Error")});
    EXPECT_EQ(undo.count(), steps);
    EXPECT_TRUE(QFileInfo(settingsFile).isDir());
    QDir().rmdir(settingsFile);
    LvMessageBox::setAnswerer(previous);
}

namespace {

// The editing window as far as the panel asks it: the current image's edit.
class CurrentEdit : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl*, bool) override {}
    void beginParameterPreview() override {}
    void endParameterPreview() override {}
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override { return edit; }
    void showUIActionNotification(const QString&, int) override {}

    MediaParams edit;
};

const int kBorder = fourCharCode("TBLy");
const int kTransform = fourCharCode("CrTx");

QString enabledBorder()
{
    return QStringLiteral("Frame.png*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0");
}

} // namespace

// Switched on below the layer that crops and turns the image, an overlay
// asks for a layer of its own, unless that layer already shows one.
TEST_F(OverlayPanel, SwitchingAnOverlayOnBelowTheTransformAsksForANewLayer)
{
    struct Case
    {
        const char* what;
        int transformLayer; // -1: none
        int currentLayer;
        bool borderShown;
        int requests;
    };
    const Case cases[] = {
        { "no transform anywhere", -1, 0, false, 0 },
        { "on the transform's layer", 0, 0, false, 1 },
        { "below a transform on the second layer", 1, 0, false, 1 },
        { "above the transform", 0, 1, false, 0 },
        { "the layer shows a border already", 0, 0, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentEdit window;
        window.edit.appendLayer();
        window.edit.appendLayer();
        if (c.transformLayer >= 0)
            window.edit.setValue(c.transformLayer, kTransform, QStringLiteral("0 0 1 1"));
        if (c.borderShown)
            window.edit.setValue(c.currentLayer, kBorder, enabledBorder());
        window.edit.setCurrentLayer(c.currentLayer);
        TextureBrowser browser(&window);
        browser.resize(320, 900);
        browser.show();
        QGroupBox* group = browser.groupBox(kTexture);
        browser.SetValueWithKey(kTexture, ParameterRegistry::instance().defaultValue(kTexture));
        QSignalSpy requests(&browser, &TextureBrowser::appendLayer);
        ASSERT_FALSE(group->isChecked());
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(12, 8));
        ASSERT_TRUE(group->isChecked());
        EXPECT_EQ(requests.count(), c.requests);
        // Switching it off never asks.
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(12, 8));
        EXPECT_EQ(requests.count(), c.requests);
    }
}

// A texture shown while the pointer rests on it in the popup comes back from
// the window as a value: the chooser keeps the texture it shows.
TEST_F(OverlayPanel, AHoverPreviewHandedBackLeavesTheChooserAlone)
{
    TextureSwitchControl* chooser = load();
    enableTexture();
    ASSERT_TRUE(chooser->setTexture(QStringLiteral("DustA.png"), QString()));
    // The window pushes every reported value straight back.
    QObject::connect(browser_.get(), &ParameterControl::ValueChanged, browser_.get(),
            [this](int key, const QVariant& value) { browser_->SetValueWithKey(key, value); });
    const QString dustB =
        QStringLiteral("DustB.png*^*2*^*0*^*0.2*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0");
    emit chooser->texturePreview(kTexture, dustB);
    EXPECT_EQ(browser_->layer(kTexture).filePath, QStringLiteral("DustB.png"));
    EXPECT_EQ(chooser->shownName(), QStringLiteral("Dust A"));
    // An ordinary value moves it.
    const QString dustBAgain =
        QStringLiteral("DustB.png*^*2*^*0*^*0.3*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0");
    browser_->SetValueWithKey(kTexture, dustBAgain);
    EXPECT_EQ(chooser->shownName(), QStringLiteral("Dust B"));
}

TEST_F(OverlayPanel, TheButtonsShowTheirIconsAndTheConstructionIsTimed)
{
    QStringList marks;
    StartupTiming::setWriter([&marks](const char* mark) { marks << QString::fromUtf8(mark); });
    TextureBrowser browser;
    StartupTiming::setWriter({});
    EXPECT_EQ(marks, (QStringList{ QStringLiteral("TextureBrowser: Begin"), QStringLiteral("TextureBrowser: End") }));

    browser.resize(320, 900);
    browser.show();
    for (int key : { kBorder, kTexture }) {
        for (const char* role : { "random", "flipH", "flipV", "invert" }) {
            SCOPED_TRACE(role);
            QToolButton* button = browser.button(key, role);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->text().isEmpty());
            for (QIcon::Mode mode : { QIcon::Normal, QIcon::Active, QIcon::Disabled })
                EXPECT_FALSE(button->icon().pixmap(QSize(20, 20), mode).isNull()) << int(mode);
        }
    }
    // Zoom, opacity and protect share one label column, wide enough for each.
    const int column = EditWindowServices::measuredSliderLabelWidth(
        { QStringLiteral("Opacity"), QStringLiteral("Protect"), QStringLiteral("Zoom") });
    const QList<SliderControl*> sliders { browser.zoomSlider(kTexture), browser.opacitySlider(kTexture),
                                          browser.zoomSlider(kBorder), browser.protectSlider() };
    for (SliderControl* slider : sliders) {
        ASSERT_NE(slider, nullptr);
        QLabel* label = slider->findChild<QLabel*>(QStringLiteral("SliderLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->width(), column) << label->text().toStdString();
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    // The light effect has no invert; a flat, empty button keeps its column.
    EXPECT_EQ(browser.button(fourCharCode("TLLy"), "invert"), nullptr);
    QToolButton* spacer = browser.groupBox(fourCharCode("TLLy"))->findChild<QToolButton*>(QStringLiteral("dummyBtn"));
    ASSERT_NE(spacer, nullptr);
    EXPECT_TRUE(spacer->icon().isNull());
    // The protected point's label explains its button too.
    QLabel* label = nullptr;
    for (QLabel* candidate : browser.protectLocation()->findChildren<QLabel*>())
        if (candidate->text() == QStringLiteral("Protect Location:"))
            label = candidate;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toolTip(),
              QStringLiteral("Protect an area by clicking this button and then selecting a point in the preview area"));
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    UiGrab::of(browser, QStringLiteral("overlay-panel-icons"));
}

// The light effect's invert and the three clear actions have no button: they
// are slots, reached by name, and report like the buttons do.
TEST_F(OverlayPanel, TheSlotsWithoutButtonsInvertTheLightEffectAndSwitchAKindOff)
{
    const int border = fourCharCode("TBLy");
    load();
    enable(kLightEffect);
    EXPECT_EQ(browser_->button(kLightEffect, "invert"), nullptr);
    QSignalSpy values(browser_.get(), &ParameterControl::ValueChanged);
    QSignalSpy undo(browser_.get(), &TextureBrowser::AddUndoStep);
    const bool invertBefore = browser_->layer(kLightEffect).invert;
    ASSERT_TRUE(QMetaObject::invokeMethod(browser_.get(), "leakInvertClicked"));
    EXPECT_NE(browser_->layer(kLightEffect).invert, invertBefore);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Overlay Light Effect;;Invert"));
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), kLightEffect);
    EXPECT_EQ(values.at(0).at(1).toString(), browser_->layer(kLightEffect).toString());

    // Clearing switches the layer off with an undo step that has no text;
    // the group box stays as it was until the value comes back.
    enable(border);
    values.clear();
    undo.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(browser_.get(), "borderClearClicked"));
    EXPECT_FALSE(browser_->layer(border).enabled);
    EXPECT_TRUE(browser_->groupBox(border)->isChecked());
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), border);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_FALSE(undo.at(0).at(0).isValid());

    // The flip buttons and the group boxes reach the named slots.
    for (const char* slot : { "borderHOrientationClicked", "dsVOrientationClicked", "onLLEnableChecked(bool)",
                              "borderZoomChanged(int,QVariant)", "protectValueChanged(int,QVariant)",
                              "placeCenterSet(int,QVariant)", "CheckProtectEnable()" })
        EXPECT_GE(browser_->metaObject()->indexOfSlot(
                      QMetaObject::normalizedSignature(strchr(slot, '(') ? slot : (std::string(slot) + "()").c_str())),
                  0)
            << slot;
}
