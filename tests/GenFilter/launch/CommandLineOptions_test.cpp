/*
 * Checks how an argument list turns into a CommandLineOptions value: flags, launch mode, server
 * pair, bulk argument, import folders and the files left over. Every test passes its list through
 * the local parse and reads the fields of the result, so none depends on another or on the
 * arguments of the test process. Refusals are seen through isValid() and the error text.
 */
#include "CommandLineOptions.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <string>

namespace {

CommandLineOptions parse(const QStringList& arguments)
{
    return CommandLineOptions::parse(arguments);
}

// One argument given alone, with the three settings expected from it. The expected values are
// complete, so a row also shows which settings the argument leaves at their defaults.
struct SwitchCase
{
    const char* argument;
    bool withUserInterface;
    int launchOptions;
    bool serverMode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SwitchCase. Without it, the parameter would be printed as raw bytes, including a pointer value
// that can change between runs.
void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.argument;
}


class CommandLineSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(CommandLineSwitch, SetsItsFlags)
{
    const SwitchCase& c = GetParam();
    const CommandLineOptions o = parse({QString::fromLatin1(c.argument)});
    // Stops here on a refused line and prints the parser's own message, since the fields below
    // mean little after an error.
    ASSERT_TRUE(o.isValid()) << o.error.toStdString();
    EXPECT_EQ(o.withUserInterface, c.withUserInterface);
    EXPECT_EQ(o.launchOptions, c.launchOptions);
    EXPECT_EQ(o.serverMode, c.serverMode);
    // A recognised switch must be consumed, not also kept as a file name.
    EXPECT_TRUE(o.files.isEmpty());
}

// The launch option values are separate bits: 1, 2 and 4. The last four rows are accepted
// arguments that leave all three settings as in a plain start.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineSwitch,
                         ::testing::Values(SwitchCase{"-no-ui", false, 0, false},
                                           SwitchCase{"-no-file-reconciler", true, 1, false},
                                           SwitchCase{"-no-folder-scanner", true, 2, false},
                                           SwitchCase{"-show-db-folders", true, 4, false},
                                           SwitchCase{"--restart", true, 0, false},
                                           SwitchCase{"-launchmode:standalone", true, 0, false},
                                           SwitchCase{"-launchmode:External", true, 0, false},
                                           SwitchCase{"--dcpdir=/x", true, 0, false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique: "-no-ui" becomes "noui" and
                             // "--dcpdir=/x" becomes "dcpdirx". A new row must differ from the
                             // others in more than punctuation.
                             std::string name;
                             for (const char* p = info.param.argument; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST(CommandLineOptions, NoArgumentsIsAStandaloneStartWithAWindow)
{
    const CommandLineOptions o = parse({});
    EXPECT_TRUE(o.isValid());
    EXPECT_TRUE(o.withUserInterface);
    EXPECT_FALSE(o.serverMode);
    EXPECT_FALSE(o.cameraProfileImportMode);
    // The launch mode text stays empty when no argument sets it; standalone is not written in as a
    // default word.
    EXPECT_TRUE(o.launchModeText.isEmpty());
}

TEST(CommandLineOptions, LaunchOptionsAccumulate)
{
    // The three bits combine as 1 + 2 + 4 = 7, so a later switch must not overwrite an earlier
    // one.
    EXPECT_EQ(parse({"-no-file-reconciler", "-no-folder-scanner", "-show-db-folders"}).launchOptions, 7);
}

TEST(CommandLineOptions, ServerLaunchNeedsChannelAndClientProcess)
{
    const CommandLineOptions o = parse({"-server:chan_01", "-clientpid:4711"});
    ASSERT_TRUE(o.isValid()) << o.error.toStdString();
    EXPECT_TRUE(o.serverMode);
    // The server pair alone turns the window off, with no -no-ui on the line.
    EXPECT_FALSE(o.withUserInterface);
    EXPECT_EQ(o.serverChannelName, QStringLiteral("chan_01"));
    EXPECT_EQ(o.clientProcessId, 4711);
}

TEST(CommandLineOptions, BadServerValuesAreRefused)
{
    // Empty, unsafe for a file name, not a number, not a process id, or one
    // half of the pair missing.
    const QStringList bad[] = {{"-server:"},
                               {"-server:../../etc", "-clientpid:12"},
                               {"-server:a/b", "-clientpid:12"},
                               {"-server:chan", "-clientpid:12a"},
                               {"-server:chan", "-clientpid:"},
                               {"-server:chan", "-clientpid:-4"},
                               {"-server:chan", "-clientpid:0"},
                               {"-server:chan"},
                               {"-clientpid:12"},
                               {"-launchmode:plugin", "-server:chan"}};
    // The last row has the plugin word and a channel but no process id. The word is accepted alone
    // in a later test, yet once -server: is given the pair must be complete.
    for (const QStringList& arguments : bad) {
        const CommandLineOptions o = parse(arguments);
        EXPECT_FALSE(o.isValid()) << arguments.join(' ').toStdString();
    }
}

TEST(CommandLineOptions, LaunchModePluginInAnyCaseSelectsTheServer)
{
    const CommandLineOptions o = parse({"-launchmode:PLUGIN", "-server:c", "-clientpid:9"});
    ASSERT_TRUE(o.isValid()) << o.error.toStdString();
    EXPECT_TRUE(o.serverMode);
    // The case is ignored only for the match; the text is kept as typed.
    EXPECT_EQ(o.launchModeText, QStringLiteral("PLUGIN"));
}

// The word alone makes a server launch; it has no channel, which the start
// reports, but the line itself is sound.
TEST(CommandLineOptions, LaunchModePluginAloneIsAServerLaunch)
{
    // The word is looked for anywhere in the value and in any case: "MyPlugIn" and "host-PLUGIN-2"
    // both contain it.
    for (const char* text : {"-launchmode:plugin", "-launchmode:MyPlugIn", "-launchmode:host-PLUGIN-2"}) {
        const CommandLineOptions o = parse({text});
        EXPECT_TRUE(o.isValid()) << text << ": " << o.error.toStdString();
        EXPECT_TRUE(o.serverMode) << text;
        EXPECT_TRUE(o.serverChannelName.isEmpty()) << text;
    }
    // The hyphen splits the word, so "plug-in" is no match and gives no server launch.
    EXPECT_FALSE(parse({"-launchmode:plug-in"}).serverMode);
}

TEST(CommandLineOptions, BulkTurnsTheWindowOffAndMakesAnExternalLaunch)
{
    const QString bulk = QStringLiteral("-bulk=/in-=-/presets-=-/out-=-jpg");
    const CommandLineOptions o = parse({bulk});
    ASSERT_TRUE(o.isValid());
    // The argument is kept whole, with its "-bulk=" prefix and "-=-" separators; splitting it is
    // not part of this result.
    EXPECT_EQ(o.bulkArgument, bulk);
    EXPECT_FALSE(o.withUserInterface);
    EXPECT_FALSE(o.serverMode);
    EXPECT_EQ(o.launchModeText, QStringLiteral("external"));
}

// The later argument replaces only the launch mode text. The bulk argument and the hidden window
// remain, so "Standalone" does not bring the window back.
TEST(CommandLineOptions, ALaterLaunchModeWinsOverBulk)
{
    const CommandLineOptions o = parse({"-bulk=a-=-b-=-c-=-tif", "-launchmode:Standalone"});
    EXPECT_EQ(o.launchModeText, QStringLiteral("Standalone"));
    EXPECT_FALSE(o.withUserInterface);
    EXPECT_FALSE(o.bulkArgument.isEmpty());
}

TEST(CommandLineOptions, ProfileImportFoldersDecodeSpaces)
{
    // "/lens%20dir%20x" has two escapes, which shows that every one is decoded and not just the
    // first.
    const CommandLineOptions o =
        parse({"--importCameraProfiles=/a%20b/p.dcp", "--dcpdir=/my%20dcp", "--lensdir=/lens%20dir%20x",
               "--cameraProfileOutputDir=/out%20put", "--init2Test=rec%20ord"});
    ASSERT_TRUE(o.isValid());
    EXPECT_TRUE(o.cameraProfileImportMode);
    EXPECT_EQ(o.importCameraProfilesPath, QStringLiteral("/a b/p.dcp"));
    EXPECT_EQ(o.dcpFolder, QStringLiteral("/my dcp"));
    EXPECT_EQ(o.lensFolder, QStringLiteral("/lens dir x"));
    EXPECT_EQ(o.cameraProfileOutputFolder, QStringLiteral("/out put"));
    // The timing record is carried across restarts unchanged.
    EXPECT_EQ(o.startupTimingRecord, QStringLiteral("rec%20ord"));
}

// Only --importCameraProfiles= asks for an import; a lens folder, with or
// without an output folder, is the user's own for a normal start.
TEST(CommandLineOptions, OnlyTheCameraProfileOptionMakesAnImport)
{
    // The first three rows lack the import option and expect false; the fourth adds it to the
    // first row's folders and expects true.
    const struct
    {
        QStringList arguments;
        bool import;
    } cases[] = {
        {{"--lensdir=/lens", "--cameraProfileOutputDir=/out"}, false},
        {{"--lensdir=/lens"}, false},
        {{"--cameraProfileOutputDir=/out"}, false},
        {{"--importCameraProfiles=/p", "--lensdir=/lens", "--cameraProfileOutputDir=/out"}, true},
    };
    for (const auto& c : cases) {
        const CommandLineOptions o = parse(c.arguments);
        EXPECT_EQ(o.cameraProfileImportMode, c.import) << c.arguments.join(' ').toStdString();
    }
}

// Were "YES" not consumed with its switch, it would be listed as a file ahead of "/photos/a.jpg".
TEST(CommandLineOptions, DocumentRevisionsSwitchTakesItsValueAlong)
{
    const CommandLineOptions o = parse({"-NSDocumentRevisionsDebugMode", "YES", "/photos/a.jpg"});
    EXPECT_EQ(o.files, QStringList{"/photos/a.jpg"});
}

// Switches may stand between files without disturbing their order. "./-c.jpg" and "d-e.jpg"
// contain a dash but do not start with one, so they count as files.
TEST(CommandLineOptions, OtherArgumentsAreFilesInOrder)
{
    const CommandLineOptions o = parse({"/b.jpg", "--restart", "/a.jpg", "-no-ui", "./-c.jpg", "d-e.jpg"});
    EXPECT_TRUE(o.isValid()) << o.error.toStdString();
    EXPECT_EQ(o.files, (QStringList{"/b.jpg", "/a.jpg", "./-c.jpg", "d-e.jpg"}));
    EXPECT_FALSE(o.withUserInterface);
}

// A launcher's %U hands over addresses: a local one is its path (escapes
// decoded), another address stays as given, to be refused as not found.
TEST(CommandLineOptions, FileAddressesAreTheirPaths)
{
    // Only a file: address has its escapes decoded. "file%3A.jpg" is a plain name without a colon,
    // so it keeps its "%3A".
    const CommandLineOptions o =
        parse({"file:///home/ana/My%20Shoot", "file:///a/b.jpg", "/c.jpg", "sftp://host/d.jpg", "file%3A.jpg"});
    EXPECT_TRUE(o.isValid()) << o.error.toStdString();
    EXPECT_EQ(o.files,
              (QStringList{"/home/ana/My Shoot", "/a/b.jpg", "/c.jpg", "sftp://host/d.jpg", "file%3A.jpg"}));
}

TEST(CommandLineOptions, HelpIsAskedForInEitherForm)
{
    for (const char* form : {"-h", "--help"}) {
        // Help is combined with another switch to show that it need not come first or stand alone.
        const CommandLineOptions o = parse({"-no-ui", form});
        EXPECT_TRUE(o.isValid()) << form;
        EXPECT_TRUE(o.helpRequested) << form;
        EXPECT_TRUE(o.files.isEmpty()) << form;
    }
    EXPECT_FALSE(parse({"/a.jpg"}).helpRequested);
}

// An argument that starts with "-" and is no form is refused, wherever it
// stands, whether or not a file of that name exists: a mistyped option never
// opens a file, and "-rf.jpg" is named "./-rf.jpg". Matching stays
// case-sensitive: the capitals are no form of the program.
TEST(CommandLineOptions, AnOptionMatchingNoFormIsRefusedAndNamed)
{
    // Many of these are near misses: wrong case, text after a complete switch, one dash too many.
    // They fail if matching becomes looser, for example by prefix.
    for (const char* other : {"-NO-UI", "-Bulk=x", "--restartX", "-x", "--bulk=a-=-b-=-c-=-jpg", "-version",
                              "--bogus", "-rf.jpg", "-", "--", "---platform"}) {
        // Each option is tried alone and then between two files, so its position cannot change the
        // outcome.
        for (const QStringList& line : {QStringList{QString::fromLatin1(other)},
                                        QStringList{"/a.jpg", QString::fromLatin1(other), "/b.jpg"}}) {
            const CommandLineOptions o = parse(line);
            EXPECT_FALSE(o.isValid()) << line.join(' ').toStdString();
            // Both %1 markers are filled by the single arg call, so the message names the option
            // and also shows it as a "./" path.
            EXPECT_EQ(o.error, QStringLiteral("unknown option '%1' (a file whose name starts with '-' is named as "
                                              "./%1)")
                                   .arg(QString::fromLatin1(other)));
            EXPECT_TRUE(o.bulkArgument.isEmpty());
            EXPECT_FALSE(o.files.contains(QString::fromLatin1(other)));
        }
    }
}

// Qt reads its options with one dash or two; the value of one that takes a
// value is Qt's too, even when it starts with "-".
TEST(CommandLineOptions, QtsOwnOptionsAreLeftToQt)
{
    // "-reverse" and "-sync" take no value, so the paths after them must remain files.
    // "-platform", "-display", "-name" and "-title" take the next argument, so "offscreen" or
    // "-odd-" must be neither a file nor an unknown option. A value joined by "=" takes nothing
    // further.
    const CommandLineOptions o =
        parse({"-platform", "offscreen", "-style=fusion", "-reverse", "/a.jpg", "--platform", "xcb", "-display",
               ":1", "-name", "-odd-", "--style", "fusion", "-qwindowgeometry", "800x600+0+0", "-stylesheet=a.qss",
               "-title", "T", "-sync", "/b.jpg"});
    EXPECT_TRUE(o.isValid()) << o.error.toStdString();
    EXPECT_EQ(o.files, (QStringList{"/a.jpg", "/b.jpg"}));
    EXPECT_TRUE(o.withUserInterface);
}

} // namespace
