#pragma once

#include <QPixmap>
#include <QWidget>

class ClickableLabel;
class CollectionManager;
class CopyPaster;
class EngravedLabel;
class Exporter;
class ExportPresetManager;
class ExternalEditorModel;
class FolderItemsModel;
class KeywordManager;
class MediaItemsModel;
class PreferencesManager;
class QScrollBar;
class QStackedWidget;
class ThumbnailControlMaster;
class ThumbnailGroupView;
class ThumbnailRenderer;
class VideoPlayer;

// The browsing page in the window's middle: the thumbnail grid with its
// outer scroll bar, or, when nothing is there to show, a centred message
// ("Scanning...", "Searching...", "No images matching filter", "No images")
// with a link that resets the filter. It owns the grid's control master and
// remembers the grid's column count.
class CenterGrid : public QWidget
{
    Q_OBJECT

public:
    explicit CenterGrid(QWidget* parent = nullptr);
    ~CenterGrid() override;

    // Once; later calls and a null model do nothing. Every service but the
    // model may be null; the collection, keyword and folder services reach
    // the master only when both managers are there.
    void initialize(MediaItemsModel* model, ThumbnailRenderer* renderer, Exporter* exporter,
                    ExportPresetManager* exportPresets, CopyPaster* copyPaster, CollectionManager* collections,
                    KeywordManager* keywords, FolderItemsModel* folders, PreferencesManager* preferences,
                    VideoPlayer* videoPlayer, bool standalone, ExternalEditorModel* externalEditors);
    bool isScanning() const { return scanning_; }
    PreferencesManager* preferencesManager() const { return preferences_; }
    ThumbnailGroupView* grid() const { return grid_; }
    ThumbnailControlMaster* controlMaster() const { return master_; }
    QStackedWidget* stack() const { return stack_; }
    QString emptyMessage() const;
    // The page as a picture for the preview's zoom animations, without the
    // outer scroll bar.
    QPixmap renderToPixmap();

signals:
    void fileOperationInProgressChanged(bool inProgress);

public slots:
    void onStartedScanning();
    void onDoneScanning();
    void onStartedSearching();
    void onDoneSearching();

protected:
    void showEvent(QShowEvent* event) override;

protected slots:
    void onControlVisibilityChanged();
    void onCountChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter);
    void onEmptyMenuRequested(const QPoint& pos);

private:
    void showPage(int page);
    void updateEmptyMessage();

    MediaItemsModel* model_ = nullptr;
    ThumbnailControlMaster* master_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    // The window may delete the view before the page.
    ThumbnailGroupView* grid_ = nullptr;
    PreferencesManager* preferences_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    EngravedLabel* emptyLabel_ = nullptr;
    ClickableLabel* clearFilterLabel_ = nullptr;
    bool activeFilter_ = false;
    bool scanning_ = false;
    bool searching_ = false;
};
