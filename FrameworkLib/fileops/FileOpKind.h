#pragma once

// One bit per file-operation worker class; the file manager keeps a mask of
// the kinds it allows.
enum FileOpKind
{
    FileOpSimpleMove = 1,
    FileOpSimpleCopy = 2,
    FileOpDirCopy = 4,
    FileOpDirRename = 8,
    FileOpDirDelete = 16,
    FileOpDeleteList = 32,
    FileOpExport = 64,
    FileOpRemoveSidecar = 128,
    FileOpIngestCopy = 256,
    FileOpBatchMetadata = 512,
    FileOpImageIOWrite = 1024,
    FileOpRemoveBookmarks = 2048,
    FileOpAllKinds = 4095,
    FileOpUnknown = 32768
};
