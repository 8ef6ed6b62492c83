#pragma once

#include <QRunnable>

// The setup a process's first renders would otherwise pay for at once (the
// JPEG decoder, the compute engine with the OpenCL runtime, the full-edit
// pipeline's stages and tables, the colour transform to the screen), done
// once per process on a pooled thread when the first media cache starts: one
// small picture made in memory is decoded, fitted to a cell, rendered with a
// new photograph's edit and converted for display, as a thumbnail of a JPEG
// would be. Nothing it makes is kept.
// A job waits for it only where both need one thing made once (a table, a
// colour transform), which the job would otherwise make itself.
class FirstRenderWarmUp : public QRunnable
{
public:
    // Starts the warm-up unless this process already started one.
    static void startOnce();
    // Ends a warm-up under way at its next step (the render stops between
    // rows); the process is quitting. What it had set up stays set up.
    static void requestStop();
    // Blocks until a started warm-up has ended; true when it rendered.
    static bool waitForEnd(int timeoutMs);
    // True when no warm-up is under way (none started, or it has ended).
    static bool hasEnded();

    void run() override;

private:
    static bool renderOnce();
};
