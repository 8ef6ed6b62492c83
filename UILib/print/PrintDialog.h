#pragma once

#include "ColorManager.h"
#include "DisplayParams.h"
#include "ImageMediaItem.h"
#include "PrintCropAdjustments.h"
#include "PrintItem.h"
#include "PrintLayoutLengths.h"
#include "PrintPageGeometry.h"
#include "PrintPresetManager.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QMutex>
#include <QPair>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <QWindow>

#include <functional>
#include <memory>

class AdjustablePrintPreviewWidget;
class DoubleSliderControl;
class IntSliderControl;
class SliderControl;
class PrintPreset;
class PrintSettings;
class QAction;
class QActionGroup;
class QGridLayout;
class QMenu;
class QToolButton;
class WatermarkPresetManager;
class QCheckBox;
class Picklist;
class PicklistWidget;
class QLabel;
class QProgressBar;
class QPushButton;
class RenderManager;
class QPainter;

// Lays the selected images out on pages as a grid of cells and prints them,
// or saves them as a PDF file when the system has no printer. Each image is
// rendered for its cells in three stages of rising size (a thumbnail, the
// screen-size cell, the printer-resolution cell) through the render manager;
// the preview fills in stage by stage, and Print waits for the last stage.
// The layout and the crop of every image are kept for the next run.
class PrintDialog : public QDialog
{
    Q_OBJECT

public:
    enum Zoom { Fit = 0, Fill = 1 };
    static constexpr int LayoutDelayMs = 1000;
    static constexpr double WholeImage = 2.0;

    PrintDialog(const QList<ImageMediaItemPtr>& images, RenderManager* renderManager, bool printDebug,
                QWidget* parent = nullptr);
    ~PrintDialog() override;

    QPrinter& printer() { return printer_; }
    AdjustablePrintPreviewWidget* previewWidget() const { return preview_; }
    const PrintLayoutLengths& lengths() const { return lengths_; }
    const PrintPageGeometry& geometry() const { return *geometry_; }
    const QList<PrintItem>& printItems() const { return items_; }
    const PrintCropAdjustments& cropAdjustments() const { return crops_; }
    bool isPrintPending() const { return printPending_; }
    int pageCount() const;

    // The watermark presets of the Watermark menu, and the editor its "Edit
    // Watermarks..." opens over the dialog's images (true when accepted).
    using WatermarkEditor = std::function<bool(const QList<ImageMediaItemPtr>& images, QWidget* parent)>;
    void setWatermarks(WatermarkPresetManager* watermarks, WatermarkEditor editor = nullptr);
    QUuid selectedWatermark() const { return selectedWatermark_; }
    QMenu* watermarkMenu() const { return watermarkMenu_; }
    // "2 of 3" under the preview.
    QString navigationText() const;
    // What every render of an image gets: the chosen watermark and, when
    // Output Sharpening is on, its amount and radius (amount 0 when off).
    DisplayParams renderParams(const ImageMediaItemPtr& item) const;

    // What the user is told once a PDF is saved: by default a box naming the
    // file, which shows it in the file manager only when asked to.
    void setRevealer(std::function<void(const QString&)> revealer) { revealer_ = std::move(revealer); }
    // Saves to the PDF file now, or as soon as the renders are in.
    void printToPdf(const QString& file);

    // The print presets: the row that picks and saves them goes above the
    // layout controls, and the manager gets the dialog's capture and apply
    // functions unless another dialog holds them already.
    void setPresets(PrintPresetManager* manager, QWidget* presetRow);
    QWidget* presetRow() const { return presetRow_; }
    void saveToPreset(PrintPreset& preset) const;
    void loadFromPreset(const PrintPreset& preset);
    // The layout as stored, and a stored layout applied with every value
    // kept within its range and the margins within the page.
    PrintSettings currentSettings() const;
    void applySettings(const PrintSettings& settings);
    DoubleSliderControl* cropSlider() const { return cropSlider_; }

    // The render of one image for one cell at a stage, as the media cache
    // is asked for it; scale gets the factor below 1 when the image is
    // smaller than the area it must fill.
    struct CellRequest
    {
        int kind = 0;
        QSize targetSize;
        bool wholeImage = true;
        QRect sourceArea;
        QRect targetArea;
        double scale = 0;
    };
    static CellRequest cellRequest(int stage, const QSize& imageSize, bool rotated, int zoom, double adjustment,
                                   const QSize& screenCell, const QSize& printerCell);
    // The crop adjustment while an image is dragged in its cell: moving the
    // pointer by half the image's excess over the cell moves it by 1.
    static double liveAdjustment(double start, const QPointF& startPos, const QPointF& pos, const QSizeF& excess,
                                 bool rotated);
    // Crops, turns and scales a render to its cell (off the main thread).
    static QImage prepareRender(const QImage& render, int stage, const QSize& target, bool rotated, double scale,
                                double adjustment);

public slots:
    void print();
    void onRenderSucceeded(int renderId, const QVariant& result);
    void onRenderFailed(int renderId);

signals:
    void renderingComplete();

protected:
    // The Left and Right keys on the preview page back and forth.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first show takes the window and its screen's colour profile and
    // renders the preview again for it.
    void showEvent(QShowEvent* event) override;

private slots:
    void onScreenChanged();
    void onPaintRequested(QPrinter* printer);
    void onRenderingComplete();
    void onUnitEdited(int index);
    void onDpiEdited(int index);
    void onControlEdited();
    void onMarginSliderReset();
    void onCellSizeReset();
    void onRowsEdited(int rows);
    void onColumnsEdited(int columns);
    void onRepeatToggled(bool repeat);
    void onZoomEdited(int index);
    void onZoomCurrentIndexChanged(int index);
    void onFillAdjusterSliderChanged(double value);
    void pageSetup();
    void onPrintDialogFinished(int result);
    void onHoverMoved(int page, const QPointF& pos);
    void onDragStarted(int page, const QPointF& pos);
    void onDragMoved(const QPointF& pos);
    void onDragEnded();
    void onDoubleClicked(int page, const QPointF& pos);
    void onWatermarkActionGroupTriggered(QAction* action);
    void editWatermarks();
    void onPrintSharpeningCheckBoxToggled(bool checked);
    void onPrintSharpeningMediaTypeCurrentIndexEdited();
    void onPrintSharpeningRadiusSliderChanged();
    void onPrintSharpeningRadiusSliderReset();

private:
    struct PendingCellRender
    {
        int image = 0;
        double adjustment = 0;
        double scale = 0;
    };

    void buildForm();
    // Tab runs down the controls, then along the preview controls and the
    // bottom row.
    void setControlsTabOrder();
    void buildOutputRows(QGridLayout* grid, int& row);
    // One row of the control grid: a label (indented under a section) and
    // its control, both with the tool tip; a widget across both columns; a
    // 12-pixel gap.
    static QLabel* addGridRow(QGridLayout* grid, int& row, const QString& text, QWidget* field,
                              const QString& toolTip, bool indent, const char* labelName);
    // The named container a row's control sits in, with an expanding spacer
    // before or after it where the row asks for one.
    enum class Spacer { None, Before, After };
    static QWidget* rowControls(QWidget* parent, const char* name, QWidget* field, Spacer spacer);
    static PicklistWidget* picklist(QWidget* parent, const char* name);
    static void addGridSpan(QGridLayout* grid, int& row, QWidget* widget);
    static void addGridGap(QGridLayout* grid, int& row);
    // Page navigation and zoom under the preview.
    QWidget* buildPreviewControls();
    void onPreviewChanged();
    void showPreviousPage();
    void showNextPage();
    // A zoom button's change, and the horizontal scroll bar that goes with it.
    void zoomPreview(const std::function<void()>& zoom, Qt::ScrollBarPolicy horizontal);
    void rebuildWatermarkMenu();
    void refreshRenders();
    void connectControls();
    void populateDpiPicklist();
    void resetMarginsToMinimum();
    // The margins the printer's page layout holds now (after page setup).
    void marginsFromPageLayout();
    // The printer's smallest margins in the dialog's unit.
    QMarginsF minimumMargins() const;
    void showLengths();
    // A change of rows or columns, the crops shaped after it.
    void editGrid(const std::function<void()>& edit);
    QRectF pageInUnits() const;
    void calculateGeometry();
    void invalidateLayout(bool live);
    void updateLayout();
    void requestRenders();
    int requestCellRender(int stage, int image, double adjustment, double& scale);
    // One stage of one cell again, with the cell's crop; a stage 2 that
    // arrives asks for stage 3 of that cell.
    void rerenderCell(int cell, int stage);
    void cancelCellRenders(int cell);
    void cancelRenders();
    void updateProgress();
    void deliver(int computeId, int image, double adjustment, int stage, int cell);
    // A whole-stage render is in: the image climbs once none is left, and
    // the next stage starts once every image has.
    void advanceStage(int image, int stage);
    void requestNextStage(int stage);
    bool hasStageRenders(int image) const;
    void takeCellRender(int renderId, int& cell, int& stage);
    // A newer drag of the cell asked for it again already.
    bool hasCellRender(int cell) const;
    void storeCellPixmap(int image, double adjustment, int stage, const QPixmap& pixmap);
    void waitAndPrint();
    void cancelWaitingPrint();
    void sendToPrinter();
    void paintDocument(bool final);
    void paintPage(int page, QPainter& painter, bool final);
    void restoreSettings(bool& restored);
    void saveSettings();
    void printerDebug(const QString& label);
    void geometryDebug(const PrintPageGeometry::Input& input) const;
    static QString rectText(const QRectF& rect);
    static QString sizeText(const QSizeF& size);
    static QString marginsText(const QMarginsF& margins);
    QSizeF dragExcess(const QPixmap& whole) const;

    RenderManager* renderManager_;
    bool printDebug_;
    QPrinter printer_;
    QPageLayout::Unit unit_ = QPageLayout::Inch;
    PrintLayoutLengths lengths_;
    std::unique_ptr<PrintPageGeometry> geometry_;
    int screenResolution_;
    QList<PrintItem> items_;
    PrintCropAdjustments crops_;
    QHash<QUuid, QList<double>> storedCrops_;
    QHash<int, PendingCellRender> pendingRenders_;
    // Renders of one single cell (a crop dragged in it): render id to the
    // cell and its stage. They do not move the image's stage.
    QHash<int, QPair<int, int>> cellRenders_;
    QSet<int> renderErrors_;
    QSet<int> pendingComputations_;
    QHash<int, QImage> computed_;
    QMutex computedLock_;
    QThreadPool pool_;
    QTimer layoutTimer_;
    bool printPending_ = false;
    bool finalPainted_ = false;
    // A PDF is painted into a private folder of the program's and only then
    // put where the user chose (pdfTarget_), never by name through a link.
    bool stagePdf(const QString& file);
    QString pdfTarget_;
    std::unique_ptr<QTemporaryDir> pdfScratch_;
    void offerToShowPdf(const QString& file);
    QPixmap placeholder_;
    std::function<void(const QString&)> revealer_;
    QPageLayout layoutBeforeDialog_;
    // Null until the first show: renders wait for the screen's profile.
    QPointer<QWindow> windowHandle_;
    ColorManager::ColorProfilePtr displayProfile_;
    QString openingPrinter_;
    // The print setup read back at construction; empty when none was.
    QJsonObject restoredSetup_;
    int openingPaperSource_ = 0;

    AdjustablePrintPreviewWidget* preview_ = nullptr;
    QWidget* controlsHolder_ = nullptr;
    PicklistWidget* unitPicklist_ = nullptr;
    DoubleSliderControl* margins_[4] = {};
    IntSliderControl* rows_ = nullptr;
    IntSliderControl* columns_ = nullptr;
    DoubleSliderControl* rowSpacing_ = nullptr;
    DoubleSliderControl* columnSpacing_ = nullptr;
    DoubleSliderControl* cellWidth_ = nullptr;
    DoubleSliderControl* cellHeight_ = nullptr;
    QCheckBox* keepSquare_ = nullptr;
    QCheckBox* matchOrientation_ = nullptr;
    QCheckBox* repeatPerPage_ = nullptr;
    PicklistWidget* zoomPicklist_ = nullptr;
    QWidget* fillAdjusterControls_ = nullptr;
    QWidget* fillAdjusterFiller_ = nullptr;
    DoubleSliderControl* cropSlider_ = nullptr;
    QWidget* presetRow_ = nullptr;
    QPointer<PrintPresetManager> presets_;
    bool presetHandlersOwned_ = false;
    PicklistWidget* dpiPicklist_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* pageSetupButton_ = nullptr;
    QToolButton* marginReset_ = nullptr;
    bool showing_ = false;
    // Watermark and output sharpening.
    WatermarkPresetManager* watermarks_ = nullptr;
    WatermarkEditor watermarkEditor_;
    QUuid selectedWatermark_;
    QMenu* watermarkMenu_ = nullptr;
    QActionGroup* watermarkGroup_ = nullptr;
    QAction* noWatermark_ = nullptr;
    QAction* editWatermarks_ = nullptr;
    Picklist* watermarkPicklist_ = nullptr;
    QCheckBox* sharpening_ = nullptr;
    PicklistWidget* sharpeningAmount_ = nullptr;
    PicklistWidget* mediaType_ = nullptr;
    DoubleSliderControl* radius_ = nullptr;
    QList<QWidget*> sharpeningRows_;
    QToolButton* prevButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    QLabel* navLabel_ = nullptr;
    QToolButton* singleOverview_ = nullptr;
    // The image dragged in its cell, -1 while none is.
    int dragCell_ = -1;
    int dragPage_ = -1;
    int dragImage_ = -1;
    QPointF dragStart_;
    double dragLive_ = 0;
};
