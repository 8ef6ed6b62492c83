#pragma once

#include "ControlPanel.h"
#include "HistoryTableModel.h"

#include <QModelIndex>
#include <QPointer>
#include <QTimer>

class HistoryTableView;
class QToolButton;

// The current image's edit history, newest first. A click makes a state
// the image's current one; resting on a row for half a second shows that
// state until the pointer leaves the list; History Forward and Back step one
// state, also while the panel is collapsed.
class HistoryPanel : public ControlPanel
{
    Q_OBJECT

public:
    HistoryPanel(const QString& identifier = QStringLiteral("History"), const QString& displayName = tr("History"),
                 QWidget* parent = nullptr);
    ~HistoryPanel() override;

    void setModel(HistoryTableModel* model);
    HistoryTableModel* model() const { return model_; }
    HistoryTableView* view() const { return view_; }
    QToolButton* clearButton() const { return clear_; }
    void setHoverPreviewEnabled(bool enabled);
    bool isHoverPreviewEnabled() const { return hoverPreviewEnabled_; }
    bool isPreviewing() const { return previewStart_.isValid(); }
    // For tests: the rest before a hovered row is shown.
    void setHoverDelay(int milliseconds) { hoverTimer_.setInterval(milliseconds); }

    void refreshState() override;

signals:
    void hoveringPreviewChanged(bool hoveringPreview);

public slots:
    void historyForward();
    void historyBack();

private slots:
    void onExpandedChanged(bool expanded);
    void onAnimationFinished();
    void onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onViewHoverEntered(const QModelIndex& modelIndex);
    void onHoverTimeout();
    void onViewHoverLeft();
    void onViewClicked(const QModelIndex& index);
    void onModelCurrentRowChanged(int currentRow);

private:
    void endPreview();
    void step(int delta);

    QWidget* content_;
    QWidget* controlBar_;
    HistoryTableView* view_;
    QPointer<HistoryTableModel> model_;
    QToolButton* clear_;
    bool hoverPreviewEnabled_ = false;
    QTimer hoverTimer_;
    QPersistentModelIndex pendingHover_;
    QPersistentModelIndex previewStart_;
    // Set while the panel itself moves the view's current row, which is no
    // user's choice of a state.
    bool following_ = false;
};
