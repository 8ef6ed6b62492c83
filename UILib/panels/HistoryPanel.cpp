/*
 * Shows a HistoryTableModel in a HistoryTableView and turns hovering, clicks, shortcuts and the
 * model's own changes into moves of one current row. A hover first waits on hoverTimer_ with its
 * row in pendingHover_; once shown, the row to return to stands in previewStart_, and endPreview()
 * undoes either stage. Previews move the model with setCurrentRow(), while clicks and steps go
 * through applyRow(). The model's row changes come back to the view with following_ set, so they
 * are not taken for a user's choice.
 */
#include "HistoryPanel.h"

#include "HistoryTableModel.h"
#include "HistoryTableView.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QToolButton>
#include <QVBoxLayout>

HistoryPanel::HistoryPanel(const QString& identifier, const QString& displayName, QWidget* parent)
    : ControlPanel(identifier, displayName, parent, false, true)
    , content_(new QWidget(this))
    , controlBar_(new QWidget(this))
    , view_(new HistoryTableView(content_))
    , clear_(new QToolButton(controlBar_))
{
    registerShortcut(QKeySequence());
    content_->setProperty("HistoryPanel", true);
    setContentWidget(content_);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setControlBarWidget(controlBar_);
    setControlBarWidgetOnlyWhenExpanded(true);
    auto* bar = new QHBoxLayout(controlBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    clear_->setText(tr("Clear"));
    clear_->setObjectName(QStringLiteral("clearButton"));
    clear_->setAutoRaise(true);
    clear_->setToolTip(tr("Clear history"));
    bar->addWidget(clear_);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(500);
    connect(&hoverTimer_, &QTimer::timeout, this, &HistoryPanel::onHoverTimeout);

    // Redo is Ctrl+Y here, so Ctrl+Shift+Z is free for stepping back.
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QStringList category { tr("Tools") };
    // The texts are only marked for translation here; tr() looks them up in the loop below. Each
    // entry's slot is a member pointer, so one connect() serves them all.
    const struct
    {
        const char* identifier;
        const char* text;
        QKeySequence key;
        void (HistoryPanel::*slot)();
    } actions[] = {
        { "historyForward", QT_TR_NOOP("History Forward"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Y),
          &HistoryPanel::historyForward },
        { "historyBack", QT_TR_NOOP("History Back"), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z),
          &HistoryPanel::historyBack },
    };
    for (const auto& entry : actions) {
        const QString id = QLatin1String(entry.identifier);
        QAction* action = shortcuts->addWindowAction(id, tr(entry.text), { entry.key }, new QAction(tr(entry.text), this));
        if (!action)
            continue;
        shortcuts->setDefaultCategory(id, category);
        connect(action, &QAction::triggered, this, entry.slot);
    }
}

HistoryPanel::~HistoryPanel()
{
    // A preview never outlives the panel that showed it.
    endPreview();
}

void HistoryPanel::setModel(HistoryTableModel* model)
{
    model_ = model;
    view_->setModel(model);
    if (!model)
        return;
    // The view gets a new selection model with each model it is given, so this connection must
    // come after view_->setModel().
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &HistoryPanel::onViewCurrentChanged);
    connect(view_, &HistoryTableView::hoverEntered, this, &HistoryPanel::onViewHoverEntered);
    connect(view_, &HistoryTableView::hoverLeft, this, &HistoryPanel::onViewHoverLeft);
    connect(view_, &QAbstractItemView::clicked, this, &HistoryPanel::onViewClicked);
    connect(model, &HistoryTableModel::currentRowChanged, this, &HistoryPanel::onModelCurrentRowChanged);
    connect(clear_, &QToolButton::clicked, model, &HistoryTableModel::clearHistory);
    // A panel that is already expanded has no expandedChanged to wait for, so the model is woken
    // here.
    if (isExpanded())
        model->setSuspended(false);
    // These two signals belong to the panel, not to the model; the unique connection keeps a
    // second setModel() from doubling them.
    connect(this, &ControlPanel::expandedChanged, this, &HistoryPanel::onExpandedChanged, Qt::UniqueConnection);
    connect(this, &ControlPanel::animationFinished, this, &HistoryPanel::onAnimationFinished,
            Qt::UniqueConnection);
}

void HistoryPanel::onExpandedChanged(bool expanded)
{
    if (expanded && model_)
        model_->setSuspended(false);
}

// Suspending waits for the end of the animation, while waking happens as soon as expansion is
// signalled, so the list stays live while the panel is still closing.
void HistoryPanel::onAnimationFinished()
{
    if (!isExpanded() && model_)
        model_->setSuspended(true);
}

void HistoryPanel::setHoverPreviewEnabled(bool enabled)
{
    if (enabled == hoverPreviewEnabled_)
        return;
    hoverPreviewEnabled_ = enabled;
    // The starting row has to be read before previewStart_ is cleared; clearing it is what makes
    // isPreviewing() false.
    if (!enabled && previewStart_.isValid() && model_) {
        model_->setCurrentRow(previewStart_.row());
        previewStart_ = QModelIndex();
        model_->forgetCurrentLayer();
    }
}

// The timer is not restarted by a second row: entering row 2 and then row 5 after 400 ms shows row
// 5 at 500 ms. Once a preview is running, further rows are shown at once.
void HistoryPanel::onViewHoverEntered(const QModelIndex& modelIndex)
{
    if (!hoverPreviewEnabled_ || !model_)
        return;
    if (hoverTimer_.isActive()) {
        pendingHover_ = modelIndex;
    } else if (previewStart_.isValid()) {
        model_->setCurrentRow(modelIndex.row());
    } else {
        pendingHover_ = modelIndex;
        hoverTimer_.start();
    }
}

void HistoryPanel::onHoverTimeout()
{
    // pendingHover_ is a persistent index, so it turns invalid if its row is removed during the
    // wait, and then no preview starts.
    if (!model_ || !pendingHover_.isValid())
        return;
    emit hoveringPreviewChanged(true);
    // Taken before setCurrentRow() below, which moves the view's current row to the hovered one
    // and would lose the place to return to.
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // With no current row the preview comes back to the model's own.
    previewStart_ = current.isValid() ? QModelIndex(current) : model_->index(model_->currentRow(), 0);
    model_->rememberCurrentLayer();
    following_ = true;
    model_->setCurrentRow(pendingHover_.row());
    following_ = false;
    pendingHover_ = QModelIndex();
}

// Stops a waiting hover, or takes a shown preview back to its start and forgets the layer that
// onHoverTimeout() remembered. With neither under way it does nothing and sends no signal. Because
// previewStart_ is persistent, a start at row 3 is restored as row 4 if a row was inserted above
// it meanwhile.
void HistoryPanel::endPreview()
{
    if (hoverTimer_.isActive()) {
        hoverTimer_.stop();
        pendingHover_ = QModelIndex();
    }
    if (!previewStart_.isValid())
        return;
    if (model_) {
        following_ = true;
        model_->setCurrentRow(previewStart_.row());
        following_ = false;
        model_->forgetCurrentLayer();
    }
    previewStart_ = QModelIndex();
    emit hoveringPreviewChanged(false);
}

void HistoryPanel::onViewHoverLeft()
{
    endPreview();
}

void HistoryPanel::refreshState()
{
    endPreview();
    ControlPanel::refreshState();
}

void HistoryPanel::onViewClicked(const QModelIndex& index)
{
    if (hoverTimer_.isActive()) {
        hoverTimer_.stop();
        pendingHover_ = QModelIndex();
    }
    // Dropping the start without going back to it makes the clicked state stay: when the pointer
    // later leaves the list, endPreview() finds nothing to restore.
    previewStart_ = QModelIndex();
    if (index.isValid() && model_)
        model_->applyRow(index.row());
    emit hoveringPreviewChanged(false);
}

void HistoryPanel::onViewCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    // The panel moves the view's row itself to follow the model; only a
    // change from elsewhere is a choice of state.
    if (!current.isValid() || following_ || !model_)
        return;
    // With hover preview on, a new current row is only shown here, and the click handler applies
    // it. With it off, the row is applied at once.
    if (hoverPreviewEnabled_) {
        model_->setCurrentRow(current.row());
    } else {
        model_->rememberCurrentLayer();
        model_->applyRow(current.row());
    }
}

void HistoryPanel::onModelCurrentRowChanged(int currentRow)
{
    QItemSelectionModel* selection = view_->selectionModel();
    if (!selection || !model_)
        return;
    // Moving the selection below calls onViewCurrentChanged() straight away; the flag makes that
    // call return without passing the row back to the model.
    following_ = true;
    if (currentRow == -1)
        selection->clearCurrentIndex();
    else
        selection->setCurrentIndex(model_->index(currentRow, 0),
                                   QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    following_ = false;
    view_->viewport()->update();
}

// Rows run newest first, so back adds 1 and forward subtracts 1. A collapsed panel's model is
// suspended; it is woken for the step and suspended again afterwards.
void HistoryPanel::step(int delta)
{
    if (!model_)
        return;
    const bool suspended = model_->isSuspended();
    if (suspended)
        model_->setSuspended(false);
    // With no current state, back lands on the newest one and forward stays.
    const int target = model_->currentRow() + delta;
    // With five rows, back from row 4 gives 5 and is dropped. With no current row (-1), back gives
    // 0 and forward gives -2, which is dropped.
    if (target >= 0 && target < model_->rowCount()) {
        model_->rememberCurrentLayer();
        model_->applyRow(target);
    }
    if (suspended)
        model_->setSuspended(true);
}

void HistoryPanel::historyForward()
{
    step(-1);
}

void HistoryPanel::historyBack()
{
    step(1);
}
