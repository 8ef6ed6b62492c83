/*
 * Holds three parts of the installer to exact results: the rows of a table of external editors, a
 * desktop entry rewritten for an install folder, and the settings read from a command line. Every
 * call gets its input as arguments and the tests share no state, so they can run in any order. The
 * rewritten texts are compared whole, so one changed space, quote or escape fails.
 */
#include "DesktopEntryText.h"
#include "ExternalEditorTable.h"
#include "QuietInstall.h"

#include <gtest/gtest.h>

namespace {

TEST(ExternalEditorTable, RowsHaveEightFieldsAndEndInASpaceAndALineFeed)
{
    // Path, name, TIFF (4), 16 bits (2), ProPhoto RGB (1003), quality 100,
    // original compression, one space.
    const ExternalEditorTable both("/usr/bin/canvora4", "/home/ana/.local/bin/amplon3");
    EXPECT_EQ(both.text(), QByteArray("/usr/bin/canvora4,Canvora 4,4,2,1003,100,ORIGINAL, \n"
                                      "/home/ana/.local/bin/amplon3,Amplon 3,4,2,1003,100,ORIGINAL, \n"));
    EXPECT_TRUE(ExternalEditorTable("", "").isEmpty());
    // An empty path drops its whole row instead of leaving one with empty fields: seven commas are
    // one row of eight fields, two rows would give fourteen.
    EXPECT_EQ(ExternalEditorTable("", "/p/bin/amplon3").text().count(','), 7);
}

TEST(DesktopEntryText, ExecNamesTheProgramBelowThePrefixQuotedWhereNeeded)
{
    const QByteArray entry = "[Desktop Entry]\nExec=lumivane %F\nTryExec=lumivane\nName=Lumivane X7\n";
    EXPECT_EQ(desktopEntryForPrefix(entry, "/home/ana/.local/bin"),
              QByteArray("[Desktop Entry]\nExec=/home/ana/.local/bin/lumivane %F\n"
                         "TryExec=/home/ana/.local/bin/lumivane\nName=Lumivane X7\n"));
    // Exec quoting ("..." with \" \$ escaped), then the entry's own "\\".
    EXPECT_EQ(desktopEntryForPrefix("Exec=lumivane %F\n", "/home/a b/$x\"/bin"),
              QByteArray("Exec=\"/home/a b/\\\\$x\\\\\"/bin/lumivane\" %F\n"));
    // Only the bare program name is given the folder; an Exec that already holds a path stays as
    // it is.
    EXPECT_EQ(desktopEntryForPrefix("Exec=/opt/x/lumivane %F\n", "/p/bin"), QByteArray("Exec=/opt/x/lumivane %F\n"));
}

TEST(QuietInstall, ReadsItsCommandLine)
{
    const QuietInstall plain = QuietInstall::parse({}, "/home/ana", "/media/setup");
    EXPECT_FALSE(plain.quiet);
    EXPECT_EQ(plain.prefix, "/home/ana/.local");
    EXPECT_EQ(plain.payload, "/media/setup/files/HD");

    // Given options win over the defaults built from the two folders, and the prefix loses its
    // closing slash.
    const QuietInstall quiet = QuietInstall::parse({"-quiet", "--prefix=/tmp/p/", "--payload=/x/HD"}, "/h", "/i");
    EXPECT_TRUE(quiet.quiet);
    EXPECT_EQ(quiet.prefix, "/tmp/p");
    EXPECT_EQ(quiet.payload, "/x/HD");
    EXPECT_TRUE(QuietInstall::parse({"--prefix=/p", "--quiet"}, "/h", "/i").quiet);
    // "-quiet" counts only as the first argument; later, like any argument
    // not known, it is passed over and the window opens.
    struct Case {
        QStringList arguments;
        QStringList ignored;
    };
    for (const Case& c : QList<Case>{{{"foo", "-quiet"}, {"foo", "-quiet"}},
                                     {{"--prefix=/p", "-quiet"}, {"-quiet"}},
                                     {{"-psn_0_42", "--payload=/x"}, {"-psn_0_42"}}}) {
        const QuietInstall passed = QuietInstall::parse(c.arguments, "/h", "/i");
        EXPECT_FALSE(passed.quiet) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(passed.error.isEmpty()) << passed.error.toStdString();
        EXPECT_EQ(passed.ignored, c.ignored);
    }
    EXPECT_TRUE(QuietInstall::parse({"-quiet", "foo"}, "/h", "/i").quiet);
    // A relative or an empty prefix is an error; neither falls back to the default below the home
    // folder.
    EXPECT_FALSE(QuietInstall::parse({"--prefix=p"}, "/h", "/i").error.isEmpty());
    EXPECT_FALSE(QuietInstall::parse({"--prefix="}, "/h", "/i").error.isEmpty());

    // For all users: /opt/lumivane unless told otherwise, and only quietly.
    const QuietInstall system = QuietInstall::parse({"--quiet", "--system"}, "/h", "/i");
    EXPECT_TRUE(system.system);
    EXPECT_EQ(system.prefix, "/opt/lumivane");
    // Here --system comes before --quiet, so whether the two go together can be judged only once
    // all arguments are read.
    EXPECT_EQ(QuietInstall::parse({"--system", "--quiet", "--prefix=/usr/local"}, "/h", "/i").prefix, "/usr/local");
    EXPECT_EQ(QuietInstall::parse({"--system"}, "/h", "/i").error, "--system installs with --quiet only");
    // A whole path is not enough here: /p passes above for a single user, but with --system only
    // the two named prefixes do.
    EXPECT_EQ(QuietInstall::parse({"--system", "--quiet", "--prefix=/etc/x"}, "/h", "/i").error,
              "--system installs into /opt/lumivane or /usr/local only");
}

} // namespace
