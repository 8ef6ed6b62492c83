#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ClickableLabel;
class EngravedLabel;
class MediaItemsModel;
class QScrollBar;
class QStackedWidget;
class ThumbnailControlMaster;
class ThumbnailGroupView;
struct ThumbnailPageServices;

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

    // Once; later calls and a null model do nothing. The grid's master
    // gets the services it uses (ThumbnailPageServices::handTo).
    void initialize(const ThumbnailPageServices& services);
    bool isScanning() const { return scanning_; }
    // What the empty grid says in place of "Scanning..." when no photograph
    // can come (the catalog could not be opened); empty for the usual texts.
    void setUnavailableMessage(const QString& message);
    // Null once the window has deleted the view.
    ThumbnailGroupView* grid() const;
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
    // The grid view's own step for being shown (ThumbnailGroupView::onShown),
    // when the grid page is the one shown.
    void refreshShownGrid();
    void updateEmptyMessage();

    MediaItemsModel* model_ = nullptr;
    ThumbnailControlMaster* master_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    // The window may delete the view before the page. A guard, not a
    // handler of the view's destroyed signal: the page's own children go in
    // QWidget's destructor, after this class's part is gone, and a handler
    // would write into the torn-down page.
    QPointer<ThumbnailGroupView> grid_;
    QScrollBar* scrollBar_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    EngravedLabel* emptyLabel_ = nullptr;
    ClickableLabel* clearFilterLabel_ = nullptr;
    bool activeFilter_ = false;
    bool scanning_ = false;
    QString unavailable_;
    bool searching_ = false;
};
