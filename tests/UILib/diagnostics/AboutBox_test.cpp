// The about box with real clicks: what closes it and what does not, the
// credits' two columns, the report it copies, and the versions it names.
#include "AboutBox.h"

#include "LvMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The version text is repeated literally in the report test, so the two change together. Without
// an argument the acknowledgements path is empty, which the report test expects to hide the
// third-party link.
AboutBoxFacts facts(const QString& acknowledgements = QString())
{
    return {QStringLiteral("7.2.0 beta Release"), QStringLiteral("Copyright 2026 Lumivane Software."),
            acknowledgements};
}

// A negative x stands for "the centre of the widget". ASSERT_NE returns from this helper only: the
// test that called it is marked as failed but runs on, so a caller that needs the widget
// afterwards checks it itself.
void click(QWidget* widget, QPoint at = QPoint(-1, -1))
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.x() < 0 ? widget->rect().center() : at);
}

TEST(AboutBox, ClosesOnTheBannerNamesNoticeLogoAndBackgroundButNotTheReadOuts)
{
    struct Case {
        const char* target;
        bool closes;
    };
    const Case cases[] = {{"banner", true},   {"credit0", true},   {"credit6", true},  {"copyright", true},
                          {"company_logo", true}, {"", true},      {"infoHolder", false}, {"productVersion", false},
                          {"qtVersion", false}};
    for (const Case& c : cases) {
        // A closing click ends the box, so each case gets a new one.
        AboutBox box(facts());
        box.show();
        // The empty name stands for the box itself.
        QWidget* target = *c.target ? box.findChild<QWidget*>(QLatin1String(c.target)) : &box;
        ASSERT_NE(target, nullptr) << c.target;
        // The centre of the box may be covered by a child, so the background is clicked 3 pixels
        // from the left and bottom edges: in a box 200 high, at (3, 197).
        click(target, *c.target ? QPoint(-1, -1) : QPoint(3, box.height() - 3));
        EXPECT_EQ(!box.isVisible(), c.closes) << c.target;
        // A dialog that has not finished reports Rejected, so this is false for the read-outs,
        // which leave the box open.
        EXPECT_EQ(box.result() == QDialog::Accepted, c.closes) << c.target;
    }
}

TEST(AboutBox, CreditsFillTheLeftColumnFirst)
{
    // The rows are half the names, rounded up: 7 names need 4 rows, and so do 8.
    EXPECT_EQ(AboutBox::creditRows(1), 1);
    EXPECT_EQ(AboutBox::creditRows(7), 4);
    EXPECT_EQ(AboutBox::creditRows(8), 4);
    // The shipped list has seven names: lines 5 to 7 on the right, none in
    // the fourth row's right cell.
    AboutBox box(facts());
    auto* grid = box.findChild<QGridLayout*>(QStringLiteral("creditsGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAtPosition(4, 0), nullptr) << "four rows of names";
    // With four rows, the right cell of row r holds name 4 + r: row 0 has credit4 and row 2 has
    // credit6. Row 3 would need a credit7, which seven names do not reach.
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget()->objectName(), QStringLiteral("credit4"));
    EXPECT_EQ(grid->itemAtPosition(2, 1)->widget()->objectName(), QStringLiteral("credit6"));
    EXPECT_EQ(grid->itemAtPosition(3, 1), nullptr);
    EXPECT_EQ(grid->itemAtPosition(3, 0)->widget()->objectName(), QStringLiteral("credit3"));
}

TEST(AboutBox, TheReportRepeatsTheVersionAndTheQtInUse)
{
    QStringList boxes;
    // The answerer writes to the local list by reference, so the previous one must be back before
    // this test returns. An ASSERT placed before that would leave by a shortcut and skip it.
    const auto previous = LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        boxes << box.windowTitle() + QStringLiteral(": ") + box.text();
        box.done(QMessageBox::Ok);
    });
    AboutBox about(facts());
    about.show();
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("qtVersion"))->text(), QString::fromLatin1(qVersion()));
    // A child of a hidden window is never visible, so this says something about the link only
    // because the box was shown first.
    EXPECT_FALSE(about.findChild<QWidget*>(QStringLiteral("thirdPartyLink"))->isVisible()) << "no file, no link";
    click(about.findChild<QWidget*>(QStringLiteral("copyLink")));
    const QString report = QApplication::clipboard()->text();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\nProduct Version: 7.2.0 beta Release\n"))) << report.toStdString();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Info Copied: Information copied to the clipboard")});
    EXPECT_TRUE(about.isVisible()) << "copying does not close the box";
    LvMessageBox::setAnswerer(previous);

    QTemporaryDir dir;
    QFile acknowledgements(dir.filePath(QStringLiteral("ThirdPartyLicenseAcknowledgements.html")));
    ASSERT_TRUE(acknowledgements.open(QIODevice::WriteOnly));
    // The file stays empty: that it exists is enough for the link to show.
    acknowledgements.close();
    AboutBox withFile(facts(acknowledgements.fileName()));
    withFile.show();
    EXPECT_TRUE(withFile.findChild<QWidget*>(QStringLiteral("thirdPartyLink"))->isVisible());
}

} // namespace
