#pragma once

// What a write past the file-size limit (RLIMIT_FSIZE, "ulimit -f") does to
// the program. Left to the kernel, SIGXFSZ ends the process at once, with a
// partial temporary left and no word of what was done. A program of ours that
// writes the user's files takes the limit as that write's failure (EFBIG), as
// it takes a full disk: the file is named as failed, its temporary removed,
// and the work goes on.
class FileSizeLimit
{
public:
    // Once at the start, before any thread is made. SIGXFSZ gets a handler
    // that does nothing: unlike SIG_IGN it is reset in the programs we
    // start, which meet the limit as they would without us.
    static void failWritesPastIt();
};
