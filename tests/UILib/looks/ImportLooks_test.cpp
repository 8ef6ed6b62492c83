/*
 * Runs the import dialogs for camera profiles and for cube LUTs over files written to a temporary
 * folder, and checks what they list, refuse and hand back. Small helpers build the file contents,
 * and the paths go to a dialog's constructor. Loading continues after the constructor returns, so
 * tests wait for it before they read any result, except for one that destroys the dialog while it
 * loads. Import can raise a message box that blocks the click, so a timer answers it from within.
 */
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "ImportDCPs.h"
#include "ImportLUTs.h"
#include "LookImportForm.h"
#include "PicklistWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The file is closed and flushed when the QFile goes out of scope, so the bytes are on disk before
// a dialog is given the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Encodes a small profile with the given name and camera model, either of which may be empty. The
// QByteArray takes its own copy of the bytes, so it does not depend on the vector that ends here.
QByteArray profileBytes(const std::string& name, const std::string& model)
{
    DngCameraProfile profile;
    profile.name = name;
    profile.uniqueCameraModel = model;
    profile.calibrationIlluminant1 = 21;
    profile.colorMatrix1 = DngMatrix(3, 3, {0.75, -0.25, 0.0625, -0.5, 1.5, 0.125, -0.125, 0.25, 0.875});
    const std::vector<uint8_t> bytes = DcpFile::encode(profile);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// Builds the text of a 2 x 2 x 2 cube, optionally with a comment line that names its colour space;
// null leaves that line out.
QByteArray cube(const char* comment)
{
    QByteArray text = "TITLE \"Test\"\n";
    if (comment)
        text += QByteArray("# ") + comment + "\n";
    text += "LUT_3D_SIZE 2\n";
    // The bits of i give the three channels, the first changing fastest, so each entry maps to
    // itself: i = 5 writes "1 0 1".
    for (int i = 0; i < 8; ++i)
        text += QByteArray::number(i & 1) + " " + QByteArray::number((i >> 1) & 1) + " " + QByteArray::number(i >> 2) + "\n";
    return text;
}

// Answers every message box that opens while it lives, keeping the text.
class MessageBoxCloser
{
public:
    MessageBoxCloser()
    {
        // A modal box runs its own event loop, in which this timer still fires, so the box can be
        // answered while the click that opened it is blocked. The timer is a member, so the
        // connection ends with the object whose this it captures.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->accept();
            }
        });
        timer_.start(10);
    }
    // One entry for each box, in the order they were answered.
    QStringList texts;

private:
    QTimer timer_;
};

template <typename Dialog>
bool loaded(const Dialog& dialog)
{
    // Processes events for up to ten seconds, since results cannot arrive otherwise. It returns
    // false when the time runs out, so callers assert on it.
    return QTest::qWaitFor([&] { return !dialog.isLoading(); }, 10000);
}

TEST(ImportDCPs, ListsEveryFileAndProposesItsBaseName)
{
    QTemporaryDir dir;
    const QByteArray good = profileBytes("Warm Portrait", "NIKON D750");
    QByteArray huge = good;
    // The content starts as a valid profile and then exceeds the limit by the profile's own
    // length, so the size is the reason to refuse it.
    huge.append(QByteArray(int(ImportDCPs::kMaxFileBytes), '\0'));
    // The order matters, because the checks below go by row number. The last path is never
    // written, so it stands for a missing file.
    const QStringList files{
        writeFile(dir, QStringLiteral("summer.day.dcp"), good),
        writeFile(dir, QStringLiteral("unnamed.dcp"), profileBytes("", "")),
        writeFile(dir, QStringLiteral("truncated.dcp"), good.left(good.size() / 2)),
        writeFile(dir, QStringLiteral("huge.dcp"), huge),
        dir.filePath(QStringLiteral("missing.dcp")),
    };
    ImportDCPs dialog({QStringLiteral("Portraits"), QStringLiteral("Landscapes")}, files);
    ASSERT_TRUE(loaded(dialog));
    // The form's parts carry the names the style sheet may select on.
    for (const char* name : {"holder", "controlsHolder", "leftHolder", "selectHolder", "tableWidget", "renameInfoLabel",
                             "settingsHolder", "categoryHolder", "categoryPicklist", "categoryLineEdit",
                             "categorySpacer", "buttonHolder", "busyWidget", "cancelButton", "importButton"})
        EXPECT_NE(dialog.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    QTableWidget* table = dialog.form()->table;
    ASSERT_EQ(table->rowCount(), 5);
    // Files that cannot be used keep their rows, so every list stays in step with the files passed
    // in.
    EXPECT_EQ(dialog.validFlags(), QList<bool>({true, true, false, false, false}));
    // Only the last suffix is dropped, so summer.day.dcp becomes "summer.day". The proposal comes
    // from the file name even when the profile has a name of its own.
    EXPECT_EQ(dialog.names(), QStringList({QStringLiteral("summer.day"), QStringLiteral("unnamed"),
                                           QStringLiteral("Invalid File"), QStringLiteral("Invalid File"),
                                           QStringLiteral("Invalid File")}));
    EXPECT_EQ(dialog.profileNames(), QStringList({QStringLiteral("Warm Portrait"), QString(), QString(), QString(), QString()}));
    EXPECT_EQ(dialog.cameraModels()[0], QStringLiteral("NIKON D750"));
    // With no flags at all, the row of an invalid file can be neither selected nor edited.
    EXPECT_EQ(table->item(2, 0)->flags(), Qt::NoItemFlags);
    EXPECT_TRUE(table->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(dialog.form()->importButton->isEnabled());
    EXPECT_EQ(dialog.chosenCategory(), QStringLiteral("Portraits"));
    EXPECT_TRUE(dialog.form()->categoryLineEdit->isHidden());

    // A name of spaces is refused; surrounding spaces are trimmed.
    MessageBoxCloser closer;
    table->item(1, 1)->setText(QStringLiteral("   "));
    dialog.form()->importButton->click();
    // A single box shows that the blank name stops the import before the category is looked at.
    EXPECT_EQ(closer.texts, QStringList{QStringLiteral("Name cannot be blank")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    table->item(1, 1)->setText(QStringLiteral("  Neutral  "));
    EXPECT_EQ(dialog.names()[1], QStringLiteral("Neutral"));
    // Then the category: "New Category..." left empty is refused.
    dialog.form()->categoryPicklist->editCurrentIndex(3);
    EXPECT_FALSE(dialog.form()->categoryLineEdit->isHidden());
    // All names are valid by now, so the same click gets as far as the category check.
    dialog.form()->importButton->click();
    EXPECT_EQ(closer.texts.last(), QStringLiteral("Category cannot be blank"));
    dialog.form()->categoryLineEdit->setText(QStringLiteral("Studio"));
    dialog.form()->importButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenCategory(), QStringLiteral("Studio"));
}

TEST(ImportDCPs, WithoutCategoriesANewOneIsProposed)
{
    QTemporaryDir dir;
    ImportDCPs dialog({}, {writeFile(dir, QStringLiteral("a.dcp"), QByteArray("not a profile"))});
    ASSERT_TRUE(loaded(dialog));
    EXPECT_FALSE(dialog.form()->importButton->isEnabled()) << "every file invalid";
    EXPECT_FALSE(dialog.form()->categoryLineEdit->isHidden());
    // With no categories to choose from, the line edit is shown at once and already holds this
    // proposal.
    EXPECT_EQ(dialog.chosenCategory(), QStringLiteral("My Camera Profiles"));
    dialog.form()->categoryLineEdit->setText(QStringLiteral("  "));
    EXPECT_EQ(dialog.chosenCategory(), QStringLiteral("  ")) << "returned as typed";
}

TEST(ImportDCPs, ClosedWhileLoadingItTakesNothing)
{
    QTemporaryDir dir;
    QStringList files;
    // Enough files that loading is unlikely to be finished when the dialog goes.
    for (int i = 0; i < 50; ++i)
        files << writeFile(dir, QStringLiteral("p%1.dcp").arg(i), profileBytes("P", "M"));
    auto dialog = std::make_unique<ImportDCPs>(QStringList(), files);
    dialog.reset();
    // Gives late results time to arrive after their dialog is gone. The test passes if that does
    // no harm.
    QTest::qWait(50);
    SUCCEED();
}

TEST(ImportLUTs, ChoosesTheColourSpaceTheLUTsAgreeOn)
{
    QTemporaryDir dir;
    const QString adobe = writeFile(dir, QStringLiteral("adobe.cube"), cube("COLOR_SPACE AdobeRGB"));
    const QString adobe2 = writeFile(dir, QStringLiteral("adobe2.cube"), cube("COLOR_SPACE AdobeRGB"));
    const QString prophoto = writeFile(dir, QStringLiteral("pro.cube"), cube("COLOR_SPACE ProPhotoRGB"));
    const QString wide = writeFile(dir, QStringLiteral("wide.cube"), cube("COLOR_SPACE WideGamutRGB"));
    const QString plain = writeFile(dir, QStringLiteral("plain.cube"), cube(nullptr));
    const QString broken = writeFile(dir, QStringLiteral("broken.cube"), QByteArray("LUT_3D_SIZE 2\n0 0\n"));
    // One run of the dialog: the files, the entry the picklist should show, and the colour space
    // expected for each file in the same order.
    struct Case {
        QStringList files;
        const char* shown;
        QList<int> spaces;
    };
    // When all files agree and the picklist has an entry for their space, that entry is chosen;
    // otherwise it stays at "As Detected". A LUT that names no space counts as sRGB, 1000, so
    // adobe with plain gives 1002 and 1000 and no agreement.
    const Case cases[] = {
        {{adobe, adobe2}, "Adobe RGB (1998)", {1002, 1002}},
        {{adobe, plain}, "As Detected", {1002, 1000}},
        {{wide}, "ProPhoto RGB", {1003}},               // no entry for Wide Gamut RGB
        {{prophoto, broken}, "As Detected", {1003, 1000}}, // an unreadable file counts as sRGB
        {{broken}, "sRGB", {1000}},
    };
    for (const Case& c : cases) {
        ImportLUTs dialog({QStringLiteral("Film")}, c.files);
        ASSERT_TRUE(loaded(dialog));
        EXPECT_EQ(dialog.colorSpacePicklist()->currentText(), QString::fromLatin1(c.shown)) << c.shown;
        EXPECT_EQ(dialog.colorSpaces(), c.spaces) << c.shown;
        EXPECT_EQ(dialog.interpolationMethod(), 1);
    }
    ImportLUTs fixed({}, {adobe, broken});
    ASSERT_TRUE(loaded(fixed));
    // The second expected value is read from the dialog itself, so this checks only the first
    // state and the length. The next line then requires the broken file to be anything but OK.
    EXPECT_EQ(fixed.states(), QList<CubeLUT::State>({CubeLUT::OK, fixed.states()[1]}));
    EXPECT_NE(fixed.states()[1], CubeLUT::OK);
    // A broken file adds zeros here and to the sizes, which keeps the lists as long as the file
    // list.
    EXPECT_EQ(fixed.dimensions(), QList<int>({3, 0}));
    EXPECT_EQ(fixed.sizes(), QList<int>({2, 0}));
    EXPECT_EQ(fixed.titles()[0], QStringLiteral("Test"));
    // Entry 0 is a fixed space, so the Adobe file's detected 1002 gives way to 1000 as well.
    fixed.colorSpacePicklist()->setCurrentIndex(0);
    EXPECT_EQ(fixed.colorSpaces(), QList<int>({1000, 1000})) << "a fixed choice repeats for every file";
    EXPECT_EQ(fixed.chosenCategory(), QStringLiteral("My LUTs"));
}

} // namespace
