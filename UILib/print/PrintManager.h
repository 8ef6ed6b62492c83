#pragma once

#include "ImageMediaItem.h"
#include "PrintDialog.h"

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QDialog;
class PresetManager;
class PrintPresetManager;
class RenderManager;
class WatermarkPresetManager;

// Owns the "Print..." command (Ctrl+P): runs the print dialog over the
// images selected in the browser, with the preview's speculative renders
// paused meanwhile. The window enables the command while images are
// selected.
class PrintManager : public QObject
{
    Q_OBJECT

public:
    using SelectedImages = std::function<QList<ImageMediaItemPtr>()>;
    using Pause = std::function<void(bool paused)>;
    // Runs the dialog modally; by default QDialog::exec.
    using DialogRunner = std::function<void(QDialog& dialog)>;

    PrintManager(SelectedImages selectedImages, RenderManager* renderManager, Pause pausePrecache = nullptr,
                 QObject* parent = nullptr);
    ~PrintManager() override;

    QAction* printAction() const { return action_; }
    bool isPrintDebug() const { return printDebug_; }
    void setPrintDebug(bool debug) { printDebug_ = debug; }
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    // The watermark presets each dialog offers (may be null).
    void setWatermarks(WatermarkPresetManager* watermarks) { watermarks_ = watermarks; }
    // What the dialog's "Edit Watermarks..." runs (the editor lives above).
    void setWatermarkEditor(PrintDialog::WatermarkEditor editor) { watermarkEditor_ = std::move(editor); }
    const PrintDialog::WatermarkEditor& watermarkEditor() const { return watermarkEditor_; }
    // The print presets and the row each dialog shows them in; the row's
    // widget lives above this library, so the window makes it.
    using PresetRowFactory = std::function<QWidget*(PresetManager* manager, QWidget* parent)>;
    void setPresets(PrintPresetManager* presets, PresetRowFactory rowFactory)
    {
        presets_ = presets;
        presetRowFactory_ = std::move(rowFactory);
    }
    // What holds the preview's pre-caching while a print runs, when it is
    // known only after the manager was made.
    void setPausePrecache(Pause pausePrecache) { pausePrecache_ = std::move(pausePrecache); }

public slots:
    void print();

private:
    SelectedImages selectedImages_;
    RenderManager* renderManager_;
    Pause pausePrecache_;
    DialogRunner runner_;
    WatermarkPresetManager* watermarks_ = nullptr;
    PrintPresetManager* presets_ = nullptr;
    PresetRowFactory presetRowFactory_;
    PrintDialog::WatermarkEditor watermarkEditor_;
    QAction* action_;
    bool printDebug_ = false;
};
