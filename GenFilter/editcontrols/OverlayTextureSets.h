#pragma once

#include <QString>

#include <functional>

// Prepares overlay texture sets from a folder of source images with
// transparency: for each image a colour JPEG, an alpha JPEG, a PNG
// thumbnail within 100 x 100 and a ".r1o" settings file, all under one base
// name, in the folder "Processed" inside it. A maintenance routine that no
// menu reaches.
class OverlayTextureSets
{
public:
    // layerKey: "TBLy", "TLLy" or "TDLy", which names the kind.
    explicit OverlayTextureSets(int layerKey);

    // The report of one folder: a line per source that could not be read or
    // written, or "All done no problems".
    QString process(const QString& folder) const;
    // Explains, asks for the folder and shows the report; the folder and
    // message steps can be replaced, for tests.
    void run() const;

    std::function<void(const QString&)> inform;
    std::function<QString()> chooseFolder;

    // "Corner Glow.PNG" -> "Corner Glow": the name up to its first dot, "_rgb"
    // dropped, each word capitalised; the one base name of the whole set.
    static QString setName(const QString& fileName);

private:
    QString processOne(const QString& folder, const QString& fileName) const;

    int layerKey_;
    QString kindName_;
};
