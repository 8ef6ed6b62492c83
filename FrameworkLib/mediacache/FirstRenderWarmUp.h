#pragma once

#include <QRunnable>

// The setup a process's first renders would otherwise pay for at once (the
// JPEG decoder, the full-edit pipeline's stages and tables, the colour
// transform to the screen), done once per process on a pooled thread when
// the first media cache starts: one small picture made in memory is decoded,
// rendered with a new photograph's edit and converted for display, as a
// thumbnail of a JPEG would be. Nothing it makes is kept.
class FirstRenderWarmUp : public QRunnable
{
public:
    // Starts the warm-up unless this process already started one.
    static void startOnce();
    // Blocks until a started warm-up has ended; true when it rendered.
    static bool waitForEnd(int timeoutMs);

    void run() override;

private:
    static bool renderOnce();
};
