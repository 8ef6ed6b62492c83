// The print preview's page navigation and zoom.
#include "PrintDialog.h"

#include "AdjustablePrintPreviewWidget.h"

#include <QEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

// The side is spliced into the resource name, so "L" loads ":/res/L-Arrow-Side-Passive.png" and
// its two siblings. The Disabled picture is for the state onPreviewChanged sets at the first or
// last page.
QIcon arrow(const QString& side)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/%1-Arrow-Side-Passive.png").arg(side), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/%1-Arrow-Side-Disabled.png").arg(side), QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/%1-Arrow-Side-Hover.png").arg(side), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

} // namespace

// Needs preview_ to exist already: its page view gets the event filter here and its signals are
// connected. The row is a child of the dialog and the buttons are children of the row, so nobody
// has to delete them.
QWidget* PrintDialog::buildPreviewControls()
{
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("previewControls"));
    auto* row = new QHBoxLayout(controls);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // A call appends to the row at once, so the order of the calls is the order of the buttons.
    auto button = [controls, row](const char* name, const QString& text) {
        auto* tool = new QToolButton(controls);
        tool->setObjectName(QLatin1String(name));
        tool->setText(text);
        row->addWidget(tool);
        return tool;
    };
    prevButton_ = button("prevButton", QStringLiteral("<"));
    prevButton_->setIcon(arrow(QStringLiteral("L")));
    prevButton_->setIconSize(QSize(11, 11));
    nextButton_ = button("nextButton", QStringLiteral(">"));
    nextButton_->setIcon(arrow(QStringLiteral("R")));
    nextButton_->setIconSize(QSize(11, 11));
    // Easy to hit, whatever the icons' size.
    for (QToolButton* arrowButton : { prevButton_, nextButton_ })
        arrowButton->setFixedSize(24, 22);
    navLabel_ = new QLabel(controls);
    navLabel_->setContentsMargins(6, 0, 0, 0);
    navLabel_->setObjectName(QStringLiteral("navLabel"));
    row->addWidget(navLabel_);
    row->addStretch();
    singleOverview_ = button("singleOverviewButton", tr("Single"));
    row->addStretch();
    QToolButton* fit = button("fitButton", tr("Fit"));
    QToolButton* fill = button("fillButton", tr("Fill"));
    QToolButton* oneToOne = button("oneToOneButton", tr("1:1"));
    QToolButton* zoomOut = button("zoomOutButton", QStringLiteral("-"));
    QToolButton* zoomIn = button("zoomInButton", QStringLiteral("+"));

    connect(prevButton_, &QToolButton::clicked, this, &PrintDialog::showPreviousPage);
    connect(nextButton_, &QToolButton::clicked, this, &PrintDialog::showNextPage);
    if (QGraphicsView* view = preview_->pageView())
        view->installEventFilter(this);
    // Single page, or every page side by side.
    connect(singleOverview_, &QToolButton::clicked, this, [this] {
        // Read before the switch, since both choices below depend on the mode being left. The text
        // names the mode now showing: leaving the single page gives "Overview", coming back gives
        // "Single".
        const bool single = preview_->viewMode() == QPrintPreviewWidget::SinglePageView;
        preview_->setViewMode(single ? QPrintPreviewWidget::AllPagesView : QPrintPreviewWidget::SinglePageView);
        singleOverview_->setText(single ? tr("Overview") : tr("Single"));
        onPreviewChanged();
    });
    // Fill fits the width: a horizontal scroll bar would only take room.
    connect(fit, &QToolButton::clicked, this,
            [this] { zoomPreview([this] { preview_->fitInView(); }, Qt::ScrollBarAsNeeded); });
    connect(fill, &QToolButton::clicked, this,
            [this] { zoomPreview([this] { preview_->fitToWidth(); }, Qt::ScrollBarAlwaysOff); });
    connect(oneToOne, &QToolButton::clicked, this, [this] {
        zoomPreview(
            [this] {
                // Out of the fitting modes first: in those the widget works out the factor itself,
                // and 1.0 would not last through a resize.
                preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
                preview_->setZoomFactor(1.0);
            },
            Qt::ScrollBarAsNeeded);
    });
    connect(zoomOut, &QToolButton::clicked, this,
            [this] { zoomPreview([this] { preview_->zoomOut(1.1); }, Qt::ScrollBarAsNeeded); });
    connect(zoomIn, &QToolButton::clicked, this,
            [this] { zoomPreview([this] { preview_->zoomIn(1.1); }, Qt::ScrollBarAsNeeded); });
    // onPreviewChanged writes to the label and both arrows without a null test, so they have to be
    // built before this connection.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &PrintDialog::onPreviewChanged);
    return controls;
}

QString PrintDialog::navigationText() const
{
    return navLabel_ ? navLabel_->text() : QString();
}

// Brings label and arrows in line with the preview. On page 1 of 3 the label reads "1 of 3", the
// left arrow is off and the right one on; with a single page both are off.
void PrintDialog::onPreviewChanged()
{
    const int page = preview_->currentPage();
    const int pages = preview_->pageCount();
    navLabel_->setText(tr("%1 of %2").arg(page).arg(pages));
    prevButton_->setEnabled(page > 1);
    nextButton_->setEnabled(page < pages);
}

// The second test matters when the page count has shrunk below the current page: from page 5 of 4
// it goes to 4, from page 6 of 4 it stays put.
void PrintDialog::showPreviousPage()
{
    const int page = preview_->currentPage();
    if (page >= 2 && page - 1 <= preview_->pageCount()) {
        preview_->setCurrentPage(page - 1);
        onPreviewChanged();
    }
}

// A current page of 0 is let through, so the first page can be reached from there. On the last
// page nothing happens.
void PrintDialog::showNextPage()
{
    const int page = preview_->currentPage();
    if (page >= 0 && page < preview_->pageCount()) {
        preview_->setCurrentPage(page + 1);
        onPreviewChanged();
    }
}

// Runs the zoom at once, then sets the scroll bar. The zoom buttons all come through here, which
// is how the policy set by Fill is undone by the next zoom.
void PrintDialog::zoomPreview(const std::function<void()>& zoom, Qt::ScrollBarPolicy horizontal)
{
    zoom();
    if (QGraphicsView* view = preview_->pageView())
        view->setHorizontalScrollBarPolicy(horizontal);
}

bool PrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == preview_->pageView()) {
        // The cast is valid because the event type was tested above.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consumed at either end too: the view would scroll instead.
        if (key == Qt::Key_Right) {
            showNextPage();
            return true;
        }
        if (key == Qt::Key_Left) {
            showPreviousPage();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
