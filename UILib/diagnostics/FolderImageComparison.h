#pragma once

#include <QString>

class QWidget;

// Compares two folders of images file by file: whether each name is in both
// and, for pairs, how similar the images are (the share of pixels whose CIE
// 1976 difference is at most 2); a coloured difference image of each pair
// goes into "ImageDiff" inside the first folder. The report is
// comma-separated text.
class FolderImageComparison
{
public:
    // The report; runs the pairs in parallel. Any thread.
    static QString report(const QString& folder1, const QString& folder2);
    // Asks for the two folders, then compares them on a worker and shows the
    // report in a window when done; the user interface never waits for it.
    static void chooseAndCompare(QWidget* parent);
};

// The main window's "Compare Images".
void doImageComparison(QWidget* parent = nullptr);
