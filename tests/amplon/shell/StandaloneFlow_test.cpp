// A user opens an image, picks a size, presses OK and finds the enlarged file
// beside it: the dialog, the adapter, the renderer and the delegate together,
// driven by real input events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "AmplonDialog.h"
#include "DiskBatch.h"
#include "GeneralFilter.h"
#include "ImageIO.h"
#include "ShellMessages.h"
#include "ShellTestFiles.h"
#include "UiWait.h"
#include "StandaloneHostAdapter.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// One standalone run in process: the adapter with the files, the general
// filter, the dialog; closing the dialog leads to the batch as in amplon3.
class StandaloneRun
{
public:
    explicit StandaloneRun(QStringList const& files)
    {
        filter.reset(createGeneralFilter(&adapter));
        adapter.addFiles(files);
        QObject::connect(&adapter, &IHostAdapter::RenderFiles, [this](QList<int> ids) {
            rendered = true;
            result = DiskBatch::Run(*filter, ids);
        });
        dialog = std::make_unique<AmplonDialog>();
        QObject::connect(dialog.get(), &FilterWindow::mainWindowClosed, [this] {
            closed = true;
            if (!dialog->cancelled())
                adapter.onOK();
        });
        dialog->prepareToShow();
        dialog->show();
        QApplication::processEvents();
    }

    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> filter;
    std::unique_ptr<AmplonDialog> dialog;
    bool closed = false;
    bool rendered = false;
    int result = -2;
};

void TypeInto(QAbstractSpinBox* box, QString const& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

class StandaloneFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        photo = dir.filePath("photo.jpg");
        RunTool("convert", {"-size", "300x200", "plasma:", "-quality", "95", photo});
        original = FileBytes(photo);
        ASSERT_FALSE(original.isEmpty());
        ShellMessages::setHandler([this](ShellMessages::Kind kind, QString const& text) {
            messages.append(text);
            return kind == ShellMessages::Question ? answerYes : true;
        });
    }
    void TearDown() override { ShellMessages::setHandler(nullptr); }

    QTemporaryDir dir;
    QString photo;
    QByteArray original;
    QStringList messages;
    bool answerYes = true;
};

} // namespace

// The default is twice the size, saved beside the original at quality 90.
TEST_F(StandaloneFlowTest, OkEnlargesTwiceAndSavesBesideTheOriginal)
{
    StandaloneRun run({photo});
    ASSERT_EQ(run.dialog->imageList->count(), 1);
    EXPECT_EQ(run.dialog->resultLabel->text(), QStringLiteral("600 x 400 pixels (from 300 x 200)"));
    QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(run.result, 0);
    QString const out = dir.filePath("photo_enlarged.jpg");
    EXPECT_EQ(ToolTag(out, "-ImageSize"), QStringLiteral("600 400"));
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
    d.unitBox->setFocus();
    d.unitBox->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(d.widthBox->value(), 600.0);
    TypeInto(d.widthBox, "450");
    EXPECT_DOUBLE_EQ(d.heightBox->value(), 300.0);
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
    EXPECT_EQ(ToolTag(photo, "-ImageSize"), QStringLiteral("600 400"));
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
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QString const third = dir.filePath("third.jpg");
    QFile::copy(photo, third);
    StandaloneRun run({photo, second, third});
    QTest::mouseClick(run.dialog->okButton, Qt::LeftButton);
    ASSERT_TRUE(UiWait([&] { return run.rendered; }));
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Unable to load '" + second + "': The image may be corrupt.")) << messages[0].toStdString();
    EXPECT_EQ(messages[0].count('\n'), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("photo_enlarged.jpg")));
    EXPECT_TRUE(QFile::exists(dir.filePath("third_enlarged.jpg")));
}
