// The values of the preview that the Preview page of the preferences edits.
#include "MainWidget.h"

#include "MainScene.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"

namespace {

const QString kWarnKey = QStringLiteral("MainWidget/multipleSelectionWarn");
constexpr uint kWarnChoices = 4;

} // namespace

void MainWidget::setBackgroundBrush(const QBrush& brush)
{
    if (brush == m_backgroundBrush)
        return;
    m_backgroundBrush = brush;
    for (MainView* view : m_views)
        view->scene()->setBackgroundBrush(brush);
}

// Text that is not a number, or a number outside 0 to 3, reads as 0; the stored entry itself is
// not corrected.
int MainWidget::storedMultipleSelectionWarn()
{
    bool ok = false;
    const int stored = SharedSettings().value(kWarnKey, 0).toInt(&ok);
    // Unsigned: negatives are out of range too.
    return ok && uint(stored) < kWarnChoices ? stored : 0;
}

void MainWidget::setMultipleSelectionWarn(int warn)
{
    // Here an invalid choice is refused rather than replaced by 0: 4 or -1 leaves both the member
    // and the setting as they were.
    if (uint(warn) >= kWarnChoices || warn == m_multipleSelectionWarn)
        return;
    m_multipleSelectionWarn = warn;
    SharedSettings().setValue(kWarnKey, warn);
}

QList<int> MainWidget::availableSummaryFields() const
{
    // A null model or one of another type fails the cast and gets the default fields.
    if (auto* items = qobject_cast<MediaItemsModel*>(m_model))
        return items->summaryFieldRoles();
    return defaultSummaryFields();
}
