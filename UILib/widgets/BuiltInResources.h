#pragma once

// The program's compiled-in Qt resources: the style files, icons and palette
// (":/res") and the editing controls' images. This is the one place that
// registers them. Each user holds a use: the first use registers them, the
// last one given back unregisters them, so nobody loses them while another
// still reads them. Any thread.
class BuiltInResources
{
public:
    static void acquire();
    // A release without a use is ignored (with a warning).
    static void release();
    // A use held until the process ends, for code that reads the resources
    // at any time without an owner that could give them back.
    static void keepForLife();
    // How many uses are held now.
    static int uses();
};
