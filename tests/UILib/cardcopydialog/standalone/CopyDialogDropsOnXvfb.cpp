// Photos and folders dragged from another program (a file manager's
// text/uri-list) onto the copy dialog, with the real pointer on an X server
// of the test's own (Xvfb, moved by xdotool): a dropped photo selects the
// folder that holds it, a dropped folder selects itself, and a remote place
// in the same drag is ignored. A process of its own: the display is chosen
// before the application starts, and the same program started again with
// LV_COPY_DROP_PEER set (to the URLs, one a line) is the other program.
#include "FileCopyDialog.h"
#include "FileCopySettings.h"
#include "FileItemsModel.h"
#include "FileItemsProxyModel.h"
#include "UiGrab.h"
#include "WaitFor.h"
#include "XvfbPeerDrag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kPeerSize = 80;

// The other program drags its URLs, as a file manager does.
[[noreturn]] void runPeer()
{
    runDragPeer(kPeerSize, [] {
        QList<QUrl> urls;
        for (const QString& line : qEnvironmentVariable("LV_COPY_DROP_PEER").split(QLatin1Char('\n')))
            urls << QUrl(line);
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction);
}

XvfbPeerDisplay& display()
{
    static XvfbPeerDisplay shown("LV_COPY_DROP_PEER", runPeer, {{1400, 800}});
    return shown;
}

[[maybe_unused]] const bool started = (display(), true);

class CopyDialogDropsOnXvfb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LV_REQUIRE_XVFB(display());
        ASSERT_TRUE(dir.isValid());
        for (const char* folder : {"card/DCIM/100CANON", "card/DCIM/101CANON"}) {
            for (int i = 1; i <= 2; ++i) {
                const QString file = dir.filePath(QStringLiteral("%1/IMG_%2.JPG").arg(QLatin1String(folder)).arg(i));
                QDir().mkpath(QFileInfo(file).absolutePath());
                ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                            {QStringLiteral("-size"), QStringLiteral("32x24"),
                                             QStringLiteral("xc:#3060a0"), file}),
                          0);
            }
        }
        QSettings().remove(QStringLiteral("FileCopyDialog"));
        settings.load();
        dialog = std::make_unique<FileCopyDialog>(nullptr, nullptr, nullptr, &proxy, &settings);
        dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
        dialog->setGeometry(200, 40, 1100, 600);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void TearDown() override
    {
        if (pointer.state() != QProcess::NotRunning)
            pointer.waitForFinished(10000);
        if (peer.state() != QProcess::NotRunning)
            peer.waitForFinished(20000);
        dialog.reset();
    }

    // Where a drop lands on the dialog itself: the source column's title.
    QPoint target() const
    {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("1. Select Source"))
                return label->mapToGlobal(label->rect().center());
        }
        return QPoint();
    }

    void dragIn(const QStringList& urls)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LV_COPY_DROP_PEER"), urls.join(QLatin1Char('\n')));
        peer.setProcessEnvironment(environment);
        peer.setProcessChannelMode(QProcess::ForwardedChannels);
        peer.start(QCoreApplication::applicationFilePath(), QStringList());
        ASSERT_TRUE(peer.waitForStarted(10000));
        // The peer's square is up once the pointer finds a window at the corner.
        QTest::qWait(1500);
        const QPoint to = target();
        ASSERT_FALSE(to.isNull());
        carryPointer(pointer, QPoint(kPeerSize / 2, kPeerSize / 2), to);
    }

    QStringList selectedFolders() const
    {
        QStringList folders;
        for (int row = 0; row < model.rowCount(); ++row)
            folders << QFileInfo(model.index(row, 0).data(FileItemsModel::FilePathRole).toString()).fileName();
        folders.sort();
        return folders;
    }

    QTemporaryDir dir;
    FileItemsModel model;
    FileItemsProxyModel proxy{&model};
    FileCopySettings settings;
    std::unique_ptr<FileCopyDialog> dialog;
    QProcess pointer;
    QProcess peer;
};

} // namespace

TEST_F(CopyDialogDropsOnXvfb, APhotoFromAnotherProgramSelectsItsFolderAndARemotePlaceIsIgnored)
{
    dragIn({QStringLiteral("sftp://example.org/home/me/DCIM"),
            QUrl::fromLocalFile(dir.filePath(QStringLiteral("card/DCIM/101CANON/IMG_2.JPG"))).toString()});
    EXPECT_TRUE(waitFor([&] { return model.numToCopy() == 2; }, 15000));
    EXPECT_EQ(selectedFolders(), QStringList{"101CANON"});
    ASSERT_TRUE(waitFor([&] { return pointer.state() == QProcess::NotRunning; }, 15000));
    QTest::qWait(200);
    dialog->grab().save(UiGrab::keptPath(QStringLiteral("copy-dialog-after-drop")));
    EXPECT_TRUE(peer.state() == QProcess::NotRunning || peer.waitForFinished(20000));
    EXPECT_EQ(peer.exitCode(), 0);
}

TEST_F(CopyDialogDropsOnXvfb, AFolderFromAnotherProgramIsSelectedBesideTheOnesAlreadyChosen)
{
    dialog->selectSourceFolder(dir.filePath(QStringLiteral("card/DCIM/101CANON")));
    ASSERT_TRUE(waitFor([&] { return model.numToCopy() == 2; }));
    dragIn({QUrl::fromLocalFile(dir.filePath(QStringLiteral("card/DCIM/100CANON"))).toString()});
    EXPECT_TRUE(waitFor([&] { return model.numToCopy() == 4; }, 15000));
    EXPECT_EQ(selectedFolders(), (QStringList{"100CANON", "101CANON"}));
    EXPECT_TRUE(waitFor([&] { return pointer.state() == QProcess::NotRunning; }, 15000));
}
