/*
 * Holds the help text as one constant string, built without looking at any state. It is written by
 * hand apart from CommandLineOptions::parse, so a form added, renamed or dropped there has to be
 * changed here as well. The parser also accepts a few forms that are not listed, such as --restart
 * and --init2Test=.
 */
#include "CommandLineUsage.h"

QString CommandLineUsage::text()
{
    // The adjacent literals are joined into one at compile time, so each line needs its own \n.
    // The last one has it too, so the text already ends its line when printed. The quotes around
    // -bulk= keep folder names with spaces within one argument, as the parser expects.
    return QStringLiteral(
        "Usage:\n"
        "  lumivane [FOLDER | FILE...]\n"
        "      Open the window (a display is needed). A folder is bookmarked (or shown,\n"
        "      when it is bookmarked already); files show their folder with the first of\n"
        "      them selected.\n"
        "  lumivane -no-ui\n"
        "      Run without a window until ended by SIGTERM or SIGINT (Ctrl+C).\n"
        "  lumivane -no-ui \"-bulk=INPUT-=-PRESETS-=-OUTPUT-=-FORMAT\"\n"
        "      Batch mode: render every image of INPUT (an image file, or a folder with\n"
        "      everything below it) with every *.r1o preset of the folder PRESETS into\n"
        "      the folder OUTPUT, as FORMAT: jpg, tif or psd (in any letter case).\n"
        "  lumivane -server:CHANNEL -clientpid:PID\n"
        "      Serve the host filter plug-in over the channel CHANNEL (letters, digits\n"
        "      and _) to the plug-in process PID.\n"
        "  lumivane --importCameraProfiles=FOLDER [--dcpdir=FOLDER] [--lensdir=FOLDER]\n"
        "           [--cameraProfileOutputDir=FOLDER]\n"
        "      Build the camera-profile database into the output folder (without one,\n"
        "      the program's own); when no camera profile was imported, the lens-profile\n"
        "      database from --lensdir= into the output folder. Ends with 1 when\n"
        "      profiles were imported, 0 when none were. %20 in a folder stands for a\n"
        "      space. --lensdir= alone names a folder of the user's own lens profiles\n"
        "      for a normal start.\n"
        "Options:\n"
        "  -launchmode:standalone|external|plugin   how the program was launched\n"
        "  -no-file-reconciler  -no-folder-scanner  -show-db-folders\n"
        "  -h, --help           print these forms\n"
        "  --version            print the version\n"
        "Any other argument is a file or folder to open. Exit codes: see README.md.\n");
}
