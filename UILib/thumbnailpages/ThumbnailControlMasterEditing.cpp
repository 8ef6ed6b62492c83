// Renaming from a thumbnail and handing items to external editors.
#include "ThumbnailControlMaster.h"

#include "Analytics.h"
#include "AppLauncher.h"
#include "ClickableGraphicsWidget.h"
#include "EditableGraphicsTextItem.h"
#include "Exporter.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "ExternalEditorModel.h"
#include "FileNamingPresetManager.h"
#include "FileNamingSettings.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "ImageSaveOptions.h"
#include "LogToConsole.h"
#include "ChooseApplication.h"
#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "MetadataRotatorGraphicsWidget.h"
#include "PlatformHelpers.h"
#include "SequenceGenerator.h"
#include "ThumbnailControlFrame.h"
#include "VideoPlayer.h"
#include "WindowUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

namespace {

// The result keeps its dot: "IMG_1.CR2" gives ".CR2". A name without a dot comes back whole,
// "Beach" for "Beach", so a caller has to test for a dot itself before it trusts the result.
QString extensionOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot);
}

// Takes the extensions by value because both are lowered and stripped of their leading dot before
// comparing: ".JPG" and ".jpeg" become "jpg" and "jpeg", which the pair test accepts in either
// order.
bool extensionsAgree(QString a, QString b)
{
    a = a.toLower();
    b = b.toLower();
    if (a.startsWith(QLatin1Char('.')))
        a.remove(0, 1);
    if (b.startsWith(QLatin1Char('.')))
        b.remove(0, 1);
    const auto pair = [&](const char* x, const char* y) {
        return (a == QLatin1String(x) && b == QLatin1String(y)) || (a == QLatin1String(y) && b == QLatin1String(x));
    };
    return a == b || pair("jpg", "jpeg") || pair("tif", "tiff");
}

const char* const kMessageTitle = "Lumivane";

// The user hears of a launch that failed, not only the log.
void warnUnableToOpen(const QString& text)
{
    LogToConsole(QStringLiteral("ThumbnailControlMaster: %1").arg(text));
    LvMessageBox::warning(nullptr, QLatin1String(kMessageTitle), text);
}

// The company's own applications take every file in one request.
bool isOwnApplication(const QString& editor)
{
    // A case-sensitive search anywhere in the editor's path or name, so folders before the name
    // and version text after it do not matter.
    for (const char* name : {"Brackenfold", "Lumivane Software", "Canvora"})
        if (editor.contains(QLatin1String(name)))
            return true;
    return false;
}

// "Single Batch" (and the company's own applications) hand every file to
// one request, "Per Image" one file a launch, last file first, without
// waiting between them. Each failure is said: for a batch once, for a
// launch per file. False when any launch failed.
bool openInOneOrEach(const QString& editor, const QStringList& files, bool batch)
{
    // Nothing to open counts as success, so the caller announces no failed launch.
    if (files.isEmpty())
        return true;
    const auto say = [](const char* text) { return QCoreApplication::translate("ThumbnailControlMaster", text); };
    // An own application gets one request even when its setting says one launch per file.
    if (isOwnApplication(editor) || batch) {
        if (openFilesWithApplication(editor, files))
            return true;
        warnUnableToOpen((isOwnApplication(editor) ? say("Unable to open image(s) with '%1'")
                                                   : say("Unable to open with '%1'")).arg(editor));
        return false;
    }
    bool started = true;
    // For files a, b, c the launches are c, b, a. A failure does not end the loop: the remaining
    // files are still tried, and one failure is enough for a false result.
    for (auto file = files.crbegin(); file != files.crend(); ++file) {
        if (AppLauncher::openEach(editor, {*file}))
            continue;
        warnUnableToOpen(say("Unable to open '%1' with '%2'").arg(*file, editor));
        started = false;
    }
    return started;
}

} // namespace

// Tests the editor's path on disk and lets the user settle a missing one. Since Repair changes the
// stored path, callers read path(editorRow) after this call, not before. False covers a bad row,
// Remove, Cancel and an abandoned choice of application alike.
bool ThumbnailControlMaster::confirmEditorExists(int editorRow)
{
    if (!editors_ || editorRow < 0 || editorRow >= editors_->rowCount())
        return false;
    if (QFile::exists(editors_->path(editorRow)))
        return true;
    LvMessageBox box(QMessageBox::Warning, tr("Editor Missing"), tr("Could not find %1.").arg(editors_->name(editorRow)));
    box.setInformativeText(tr("You can Remove this editor from the list of editors, or Repair it by finding the "
                              "application on disk."));
    // The roles do not match the buttons' meanings (Repair rejects, Cancel accepts), so the
    // outcome is read from clickedButton() below and not from what exec() returns.
    QPushButton* repair = box.addButton(tr("Repair"), QMessageBox::RejectRole);
    QPushButton* remove = box.addButton(tr("Remove"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::AcceptRole);
    box.setDefaultButton(cancel);
    box.exec();
    // exec() runs an event loop of its own, in which the editor model can be destroyed; the
    // guarded pointer is therefore tested again before the row is used.
    if (!editors_)
        return false;
    if (box.clickedButton() == remove) {
        editors_->removeEditor(editorRow);
        return false;
    }
    if (box.clickedButton() != repair)
        return false;
    const QString chosen = chooseApplication();
    // No application chosen leaves the stored path as it was, and the editor still counts as
    // missing.
    if (chosen.isEmpty())
        return false;
    editors_->setPath(editorRow, chosen);
    return true;
}

// Joins the item's folder and file name with Qt's "/" separators; callers convert to native ones
// just before a launch. An invalid index or one without a media item gives an empty string.
QString ThumbnailControlMaster::filePathOf(const QModelIndex& index)
{
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    if (!item)
        return QString();
    const FilePathString& path = item->filePath();
    return QDir(path.folder()).filePath(path.fileName());
}

QString ThumbnailControlMaster::fileNameProblem(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return tr("A file name cannot contain \"/\".");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return tr("\"%1\" cannot be a file name.").arg(name);
    // The limit is counted in UTF-8 bytes, as Linux file systems commonly do, not in characters:
    // 130 times "é" is 260 bytes and is refused, while 255 plain ASCII letters pass.
    if (name.toUtf8().size() > 255)
        return tr("The name is too long.");
    // A last dot at position 0 means there is nothing before the extension, so ".CR2" is refused.
    // "Beach" (no dot, -1) and ".a.CR2" (last dot at 2) pass.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (name.trimmed().isEmpty() || dot == 0)
        return tr("The name needs more than an extension.");
    return QString();
}

QString ThumbnailControlMaster::nameWithExtension(const QString& typed, const QString& original)
{
    const QString oldExtension = extensionOf(original);
    const bool hasOld = original.contains(QLatin1Char('.'));
    // Without a dot extensionOf() would return the whole original, and "Notes" typed for "README"
    // would become "NotesREADME"; the typed name is taken as it is.
    if (!hasOld)
        return typed;
    const QString newExtension = extensionOf(typed);
    // The dot test matters because extensionsAgree() ignores a leading dot: "jpg" typed for
    // "IMG_1.jpg" would otherwise pass as already having its extension, and the file would end up
    // named "jpg" instead of "jpg.jpg".
    if (typed.contains(QLatin1Char('.')) && extensionsAgree(newExtension, oldExtension))
        return typed;
    return typed + oldExtension;
}

// The common end of both ways to rename, inline and by dialog. It completes the extension, checks
// the name, then asks the model to rename; refusals and failures are reported through
// renameRefused. An empty name or an unchanged one ends quietly.
void ThumbnailControlMaster::renameFile(const QModelIndex& index, const QString& newName)
{
    if (!model_ || !index.isValid() || newName.isEmpty())
        return;
    const QString current = index.data(MediaItemsModel::FileNameRole).toString();
    const QString name = nameWithExtension(newName, current);
    // Compared in Unicode's composed form, so "é" as one character and "e" with a combining accent
    // count as the same name and cause no rename.
    if (name.normalized(QString::NormalizationForm_C) == current.normalized(QString::NormalizationForm_C))
        return;
    QString problem = fileNameProblem(name);
    // The typed text is checked as well, since the added extension can hide a problem: three
    // blanks typed for "IMG_1.CR2" become "   .CR2", which passes by itself, but the blanks alone
    // do not.
    if (problem.isEmpty() && !fileNameProblem(newName).isEmpty())
        problem = fileNameProblem(newName);
    // The new name stays in the folder and takes no file's place; on Linux
    // "A.CR2" and "a.CR2" are two files.
    const QString path = filePathOf(index);
    const QString target = QFileInfo(path).dir().filePath(name);
    if (problem.isEmpty() && QFileInfo::exists(target))
        problem = tr("\"%1\" already exists.").arg(name);
    if (!problem.isEmpty()) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: rename of %1 refused: %2").arg(path, problem));
        emit renameRefused(problem);
        return;
    }
    // The model does the renaming on disk, which can still fail after the checks above; the
    // message then names the file by its present name.
    if (!model_->renameItemFile(index, name))
        emit renameRefused(tr("\"%1\" could not be renamed.").arg(current));
}

void ThumbnailControlMaster::onRenameSingle()
{
    startRename(contextIndex_, contextFrame_, false);
}

void ThumbnailControlMaster::renameCurrent()
{
    if (!model_)
        return;
    const QModelIndex current = model_->selectionModel()->currentIndex();
    ThumbnailControlFrame* frame = nullptr;
    // Looks for the frame that currently serves the current item. When none does, the frame stays
    // null and startRename() falls back to the dialog.
    for (ThumbnailControlFrame* reserved : qAsConst(reservedFrames_))
        if (reserved->index() == current) {
            frame = reserved;
            break;
        }
    startRename(current, frame, true);
}

// Edits in place when the item has a frame with a visible metadata line, otherwise asks in a
// dialog. The inline way returns at once and finishes in onMetadataEditingFinished(); the dialog
// way blocks until it is closed.
void ThumbnailControlMaster::startRename(const QModelIndex& index, ThumbnailControlFrame* frame, bool giveFocus)
{
    if (!index.isValid())
        return;
    // inlineEditor_ and editingIndex_ describe a single edit, so a running one is ended before
    // they are set to the new line and item.
    if (inlineEditor_ && inlineEditor_->isEditingMode())
        inlineEditor_->setEditingMode(false);
    // A virtual copy is renamed through its copy name, which is not a file name, so it takes the
    // dialog even when its line is visible.
    const bool isCopy = index.data(MediaItemsModel::IsVirtualCopyRole).toBool();
    if (frame && frame->isMetadataVisible() && !isCopy) {
        // Asks for the file name field before editing starts, because the text edited and selected
        // below has to be the file name and not whatever field the line was showing.
        if (metadataValue_ != MediaItemsModel::FileNameRole)
            emit metadataClicked(MediaItemsModel::FileNameRole);
        // A persistent index follows its item when rows move, so the name typed later still goes
        // to the item the edit began on.
        editingIndex_ = QPersistentModelIndex(index);
        inlineEditor_ = frame->metadataWidget();
        // The line edits the bare file name.
        inlineEditor_->setAppendCopyName(false);
        inlineEditor_->setEditingMode(true);
        EditableGraphicsTextItem* text = inlineEditor_->textItem();
        QTextCursor cursor(text->document());
        cursor.setPosition(0);
        const int dot = text->toPlainText().lastIndexOf(QLatin1Char('.'));
        // Selects the part before the last dot, so typing replaces the base name and leaves the
        // extension: in "IMG_1.CR2" positions 0 to 5 are selected. Without a dot the whole text
        // is.
        cursor.setPosition(dot < 0 ? text->toPlainText().size() : dot, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        if (giveFocus)
            text->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* window = QApplication::activeWindow();
    LvInputDialog dialog(window, Qt::Window | Qt::FramelessWindowHint);
    const QString value = isCopy ? index.data(MediaItemsModel::CopyNameRole).toString()
                                 : index.data(MediaItemsModel::sortRole(MediaItemsModel::FileNameRole)).toString();
    dialog.setLabelText(isCopy ? tr("Copy Name:") : tr("Filename:"));
    dialog.setTextValue(value);
    // Centred above the pointer, kept on the screen.
    const QSize hint = dialog.sizeHint();
    const QPoint pointer = QCursor::pos();
    // With the pointer at (500, 400) and a hint of 300 by 120 the dialog's corner is wanted at
    // (350, 280), so that its lower edge meets the pointer; the next line then moves it onto the
    // screen where needed.
    const QRect wanted(QPoint(pointer.x() - hint.width() / 2, pointer.y() - hint.height()), hint);
    dialog.move(constrainToAvailableGeometry(wanted, window ? window : &dialog).topLeft());
    // The base name is selected once the dialog has selected all on showing.
    QLineEdit* line = dialog.findChild<QLineEdit*>();
    const int dot = value.lastIndexOf(QLatin1Char('.'));
    if (!isCopy && line && dot > 0) {
        QPointer<QLineEdit> guarded = line;
        // A zero timer fires once the dialog's event loop runs, inside exec() below. The guarded
        // pointer covers the line edit being gone by then.
        QTimer::singleShot(0, this, [guarded, dot] {
            if (guarded)
                guarded->setSelection(0, dot);
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A copy name goes straight to the model: the file name checks and the kept extension concern
    // files on disk and do not apply to it.
    if (isCopy)
        model_->setData(index, dialog.textValue(), MediaItemsModel::CopyNameRole);
    else
        renameFile(index, dialog.textValue());
}

void ThumbnailControlMaster::onMetadataEditingFinished(bool committed, const QString& newText)
{
    auto* editor = qobject_cast<MetadataRotatorGraphicsWidget*>(sender());
    // Lines other than the one startRename() opened can send this too; their edits are ignored
    // here.
    if (!editor || editor != inlineEditor_)
        return;
    // The index is copied and the edit's state cleared before renaming, so that whatever the
    // rename sets off finds no edit in progress. The copy name suffix, switched off for editing,
    // comes back whether or not the edit was committed.
    const QPersistentModelIndex index = editingIndex_;
    inlineEditor_->setAppendCopyName(true);
    inlineEditor_ = nullptr;
    editingIndex_ = QPersistentModelIndex();
    // Outer blanks are dropped first, so a line left blank becomes an empty name, which
    // renameFile() ignores without a message.
    if (committed)
        renameFile(index, newText.trimmed());
}

// --- external editors ---

void ThumbnailControlMaster::openInEditor(int editorRow, const QStringList& files)
{
    if (!editors_ || editorRow < 0 || editorRow >= editors_->rowCount() || files.isEmpty())
        return;
    if (!confirmEditorExists(editorRow)) {
        emit editorLaunchFailed(editors_ ? editors_->name(editorRow) : QString());
        return;
    }
    // Read after the check above, because Repair may just have stored a new path.
    const QString path = editors_->path(editorRow);
    QStringList native;
    for (const QString& file : files)
        native << QDir::toNativeSeparators(file);
    // Mode 1 sends all files in one request; other values start the editor once per file.
    const bool batch = editors_->data(editors_->index(editorRow, ExternalEditorModel::OpenMode)).toInt() == 1;
    Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Edit in"));
    if (!openInOneOrEach(path, native, batch))
        emit editorLaunchFailed(editors_->name(editorRow));
}

// A stored favourite beyond the end of the list is treated like none. Callers need to test only
// for a row of at least 0, as the box has already told the user what is missing.
int ThumbnailControlMaster::favoriteEditorRow()
{
    if (!editors_)
        return -1;
    const int row = editors_->favorite();
    if (row >= 0 && row < editors_->rowCount())
        return row;
    LvMessageBox::information(nullptr, tr("No Favorite Editor"),
                              tr("No External Editor has been set as the Favorite Editor. Select a Favorite Editor in "
                                 "Preferences > External Editors."));
    return -1;
}

void ThumbnailControlMaster::editSelectedOriginals()
{
    if (!model_ || !editors_)
        return;
    const QModelIndex current = model_->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    // The current item alone decides between the video editor and the favourite one; the files
    // handed over are still those of the whole selection.
    if (current.data(MediaItemsModel::FileTypeRole).toInt() == VideoPlayer::kVideoFileType) {
        // The video editor the player keeps, its files handed as it says.
        if (!videoPlayer_ || videoPlayer_->editorPath().isEmpty())
            return;
        QStringList files;
        if (!selectedOriginalFiles(&files) || files.isEmpty())
            return;
        QStringList native;
        for (const QString& file : qAsConst(files))
            native << QDir::toNativeSeparators(file);
        Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Edit in"));
        if (!openInOneOrEach(videoPlayer_->editorPath(), native, videoPlayer_->editorBatchOpen()))
            emit editorLaunchFailed(videoPlayer_->editorPath());
        return;
    }
    const int row = favoriteEditorRow();
    if (row >= 0)
        editSelectedOriginals(row);
}

void ThumbnailControlMaster::editSelectedCopies()
{
    if (!editors_)
        return;
    const int row = favoriteEditorRow();
    if (row >= 0)
        editSelectedCopies(row);
}

// Files are added as the loop goes, so after a false result the list may be partly filled and must
// not be used. The model is not tested here; callers do that first.
bool ThumbnailControlMaster::selectedOriginalFiles(QStringList* files) const
{
    for (const QModelIndex& index : model_->selectionModel()->selectedIndexes()) {
        // A virtual copy has no file of its own: its edit would be lost on
        // the original, so nothing is opened ("Edit Copy in" is for it).
        if (index.data(MediaItemsModel::IsVirtualCopyRole).toBool()) {
            LogToConsole(QStringLiteral("ThumbnailControlMaster: a virtual copy is selected; no original is opened"));
            return false;
        }
        const QString file = filePathOf(index);
        // Two selected items can share one file; it is listed once, at its first place in the
        // selection.
        if (!file.isEmpty() && !files->contains(file))
            *files << file;
    }
    return true;
}

void ThumbnailControlMaster::editSelectedOriginals(int editorRow)
{
    if (!model_)
        return;
    QStringList files;
    if (selectedOriginalFiles(&files))
        openInEditor(editorRow, files);
}

void ThumbnailControlMaster::editContextItem(int editorRow)
{
    if (!editors_ || !contextIndex_.isValid() || editorRow < 0 || editorRow >= editors_->rowCount())
        return;
    if (!confirmEditorExists(editorRow)) {
        emit editorLaunchFailed(editors_ ? editors_->name(editorRow) : QString());
        return;
    }
    openContextItemInEditor(editors_->path(editorRow));
}

void ThumbnailControlMaster::openContextItemInEditor(const QString& editor)
{
    // One item is one request, whatever the editor's batch setting.
    const QString file = QDir::toNativeSeparators(filePathOf(contextIndex_));
    Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Edit in"));
    if (openFilesWithApplication(editor, {file}))
        return;
    warnUnableToOpen(tr("Unable to open '%1' with '%2'").arg(file, editor));
    emit editorLaunchFailed(editor);
}

namespace {

// "photo.tif", then "photo (1).tif", "photo (2).tif" ...: never a file on
// disk nor a path already given in the batch.
QStringList uniquePaths(const QStringList& wanted)
{
    QStringList paths;
    QSet<QString> taken;
    for (const QString& path : wanted) {
        // Splits at the last dot, so for "a.b.tif" the number goes before ".tif": "a.b (1).tif".
        const QFileInfo info(path);
        const QString base = info.dir().filePath(info.completeBaseName());
        const QString extension = info.suffix();
        QString candidate = path;
        // Both tests are needed, as the batch's own files are not on disk yet: "IMG_1.CR2" and
        // "IMG_1.JPG" both want "IMG_1.tiff", and the second gets "IMG_1 (1).tiff". The result
        // keeps the order and length of the input, which lets callers pair paths with items.
        for (int n = 1; taken.contains(candidate) || QFileInfo::exists(candidate); ++n)
            candidate = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(extension);
        taken.insert(candidate);
        paths << candidate;
    }
    return paths;
}

} // namespace

QStringList ThumbnailControlMaster::uniqueCopyNames(const QStringList& sources, const QString& extension)
{
    QStringList wanted;
    for (const QString& source : sources) {
        const QFileInfo info(source);
        // With the source's own extension the wanted path is the source itself; as that file
        // exists, "IMG_1.CR2" leads to "IMG_1 (1).CR2".
        wanted << QStringLiteral("%1.%2").arg(info.dir().filePath(info.completeBaseName()),
                                             extension.isEmpty() ? info.suffix() : extension);
    }
    return uniquePaths(wanted);
}

QStringList ThumbnailControlMaster::namedCopyPaths(const QList<MediaItemPtr>& items, const QStringList& sources,
                                                   const QString& extension, const QByteArray& namingJson,
                                                   SequenceGenerator* sequences)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(namingJson, &error);
    if (namingJson.isEmpty() || error.error != QJsonParseError::NoError || !document.isObject())
        return uniqueCopyNames(sources, extension);
    FileNamingSettings naming;
    naming.setJson(document.object());
    // The generator is borrowed. Composing names may draw numbers from it, but keeping them or
    // giving them back is left to the caller.
    naming.setSequenceGenerator(sequences);
    QStringList wanted;
    for (int i = 0; i < sources.size(); ++i) {
        const QFileInfo info(sources.at(i));
        // Items and sources are paired by position. An entry that is not an image, or has no item,
        // keeps its source's base name, as the template needs an image to work on.
        const auto* image = i < items.size() ? dynamic_cast<const ImageMediaItem*>(items.at(i).get()) : nullptr;
        const QString base = image ? naming.composeBaseName(info.completeBaseName(), *image, false)
                                   : info.completeBaseName();
        wanted << QStringLiteral("%1.%2").arg(info.dir().filePath(base),
                                             naming.convertExtension(extension.isEmpty() ? info.suffix() : extension));
    }
    return uniquePaths(wanted);
}

void ThumbnailControlMaster::editSelectedCopies(int editorRow)
{
    if (!model_ || !exporter_ || !editors_ || editorRow < 0 || editorRow >= editors_->rowCount())
        return;
    // pendingCopies_ and copyEditorPath_ hold one run, and a second export started now would mix
    // with the first; the user is asked to wait.
    if (exporter_->isExporting()) {
        LvMessageBox::information(nullptr, QLatin1String(kMessageTitle),
                                  tr("An export job is currently in progress.  Please wait for this to finish before "
                                     "exporting more images."));
        return;
    }
    if (!confirmEditorExists(editorRow)) {
        emit editorLaunchFailed(editors_ ? editors_->name(editorRow) : QString());
        return;
    }
    const QString path = editors_->path(editorRow);
    QList<MediaItemPtr> items;
    QStringList sources;
    // A menu item outside the selection is copied alone; in other cases the selection is taken.
    const QModelIndexList indexes = contextIndex_.isValid() && !contextSelected()
                                        ? QModelIndexList{contextIndex_}
                                        : model_->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : indexes) {
        const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        // Skipped in both lists together, so that each source stays at the same position as its
        // item.
        if (!item)
            continue;
        items << item;
        sources << filePathOf(index);
    }
    if (items.isEmpty())
        return;
    const int format = editors_->formatId(editorRow);
    // Without a format of its own each copy keeps its original's extension.
    const QString extension = format ? fileFormatExtension(format) : QString();
    // Copies number on in the export's own sequences.
    SequenceGenerator* sequences = nullptr;
    if (exportPresets_)
        if (auto* naming = qobject_cast<FileNamingPresetManager*>(exportPresets_->partManager(ExportPresetType::FileNaming)))
            sequences = naming->sequenceGenerator();
    const QStringList targets =
        namedCopyPaths(items, sources, extension, editors_->fileNamingSettingsJson(editorRow), sequences);
    ImageSaveOptions options;
    options.fileType = format;
    // A depth of 16 bits or more is written with two bytes per channel, a lower one such as 8 with
    // one.
    options.bytesPerChannel = editors_->bitDepthId(editorRow) >= 16 ? 2 : 1;
    options.colorSpace = editors_->data(editors_->index(editorRow, ExternalEditorModel::ColorSpaceID)).toInt();
    options.jpegQuality = editors_->data(editors_->index(editorRow, ExternalEditorModel::JpegQuality)).toInt();
    options.tiffCompression = editors_->data(editors_->index(editorRow, ExternalEditorModel::TiffCompressionType)).toString();
    options.resolution = editors_->data(editors_->index(editorRow, ExternalEditorModel::Resolution)).toInt();
    options.resolutionUnit = editors_->data(editors_->index(editorRow, ExternalEditorModel::ResolutionUnit)).toInt();
    options.reservedFlag = true;
    // A copy never takes an existing file's place.
    options.replaceExisting = false;
    // The run's state and the connection are set up before the export starts, so that a path
    // reported early, even during the call, is already recognised.
    copyEditorPath_ = path;
    copyEditorBatch_ = editors_->data(editors_->index(editorRow, ExternalEditorModel::OpenMode)).toInt() == 1;
    pendingCopies_ = QSet<QString>(targets.begin(), targets.end());
    // The connection stays between runs; the unique flag keeps a second run from having its paths
    // delivered twice.
    connect(exporter_, &Exporter::finishedRenderingPaths, this, &ThumbnailControlMaster::onExportCompleteForExternalEditor,
            Qt::UniqueConnection);
    Analytics::track(QStringLiteral("Filesystem"), QStringLiteral("Edit Copy in"));
    const bool started = exporter_->exportItemsToPaths(items, targets, options);
    // Nothing will be rendered for this run, so its paths are forgotten and a later export of the
    // same names cannot reach the editor.
    if (!started) {
        LogToConsole(QStringLiteral("ThumbnailControlMaster: the copies for %1 could not be exported").arg(path));
        pendingCopies_.clear();
        copyEditorPath_.clear();
    }
    // As an export does: the numbers are kept when the copies go ahead,
    // given back when they do not.
    if (sequences) {
        if (started)
            sequences->commit();
        else
            sequences->revert();
    }
}

void ThumbnailControlMaster::onExportCompleteForExternalEditor(const QStringList& paths)
{
    // Only the copies this run asked for; other exports never reach the editor.
    QStringList mine;
    for (const QString& path : paths)
        if (pendingCopies_.remove(path))
            mine << QDir::toNativeSeparators(path);
    if (mine.isEmpty() || copyEditorPath_.isEmpty())
        return;
    if (!openInOneOrEach(copyEditorPath_, mine, copyEditorBatch_))
        emit editorLaunchFailed(copyEditorPath_);
    // Copies may arrive in several reports. The editor's path is kept until the last awaited one
    // has come.
    if (pendingCopies_.isEmpty())
        copyEditorPath_.clear();
}

void ThumbnailControlMaster::onEditVideoSingle()
{
    // Without a video editor set the entry does nothing and shows no box; the favourite editor is
    // not used in its place.
    if (!contextIndex_.isValid() || !videoPlayer_ || videoPlayer_->editorPath().isEmpty())
        return;
    openContextItemInEditor(videoPlayer_->editorPath());
}
