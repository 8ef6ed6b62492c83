#pragma once

#include <QStringList>

// What an import could not take: missing folders and files of unsupported
// types named as such (problems), and the files of a walked folder that are
// of no supported type (passedOver; sidecars and hidden files are not
// counted: they belong beside the images), and the folders under it that
// could not be listed (unreadableFolders; none of their files was seen).
struct ImportReport
{
    bool problems = false;
    QStringList paths;
    QStringList passedOver;
    QStringList unreadableFolders;
    // Entries of a walked folder named like supported files that are no
    // files to read (a FIFO, a dangling link, a link loop), with why.
    QStringList unreadableEntries;
    QStringList unreadableReasons;

    // What another part of the same import found, after what this holds.
    void append(const ImportReport& other)
    {
        problems = problems || other.problems;
        paths += other.paths;
        passedOver += other.passedOver;
        unreadableFolders += other.unreadableFolders;
        unreadableEntries += other.unreadableEntries;
        unreadableReasons += other.unreadableReasons;
    }
};
