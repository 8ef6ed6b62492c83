#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

// Routes settings files into the folders their set and filter name below the
// user folder, asking before a file of the same name is replaced and telling
// the outcome of each copy. The questions and messages go through hooks, so
// the program shows message boxes and its tests answer them.
class SettingsRouter
{
public:
    // Note: what no box tells of: what became of a copy after the question
    // (a file kept or replaced), the file refused, why a copy failed.
    enum class Tone { Information, Warning, Note };
    using Ask = std::function<bool(const QString& question)>;
    using Tell = std::function<void(Tone tone, const QString& text)>;

    SettingsRouter(Ask ask, Tell tell);

    // Routes one file; false when it was refused or a copy failed.
    bool process(const QString& path);

private:
    enum class CopyResult { Copied, Replaced, AlreadyThere, Declined, Failed };
    // Failed with why set to the reason.
    CopyResult copy(const QFileInfo& file, const QString& folder, QString* why) const;
    bool toFolder(const QFileInfo& file, const QString& folder, const QString& userFolder);
    bool route(const QFileInfo& file, const QString& folder, const QString& userFolder);
    // The warning that the copy into folder failed, and why as a note; false.
    bool failed(const QString& folder, const QString& why);

    Ask ask_;
    Tell tell_;
};
