// The window title: the product, the current image (with its copy name) and
// the setting its current layer carries.
#include "FilterWindow.h"

#include "BaseGraphicsApplication.h"
#include "IHostAdapter.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "SecondaryWindow.h"

#include <QItemSelectionModel>

// Built from left to right, for example "Product | a.jpg | Warm (Auditioning)". Without a model, a
// selection model or a current item, the product name stands alone.
QString FilterWindow::titleText() const
{
    auto* app = BaseGraphicsApplication::app();
    QString title = app ? app->productNameForVersion(-1) : QStringLiteral("Lumivane X7");
    if (!m_model || !m_model->selectionModel())
        return title;
    const QModelIndex current = m_model->selectionModel()->currentIndex();
    if (!current.isValid())
        return title;
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    // Only a plug-in server launch leaves the file name out; a missing host counts as any other
    // launch.
    if (!host || host->launchMode() != IHostAdapter::PluginServer) {
        QString name = m_model->data(current, MediaItemsModel::sortRole(MediaItemsModel::FileNameRole)).toString();
        m_model->appendCopyName(current, name);
        title += QStringLiteral(" | ") + name;
    }
    const QString layer = m_currentParams.currentLayer().displayName();
    if (!layer.isEmpty())
        title += QStringLiteral(" | ") + layer;
    if (m_mainWidget && m_mainWidget->isAuditioning())
        title += tr(" (Auditioning)");
    return title;
}

void FilterWindow::updateWindowTitle()
{
    const QString title = titleText();
    // An empty text leaves the titles of both windows as they were.
    if (title.isEmpty())
        return;
    setWindowTitle(title);
    if (m_secondary)
        m_secondary->setWindowTitle(secondaryTitleText(title));
}

QString FilterWindow::secondaryTitleText(const QString& title)
{
    // The product's name gives way to the display's; the rest stays.
    const int bar = title.indexOf(QLatin1Char('|'));
    // Cuts at the first bar: in "Product | a.jpg" it is at index 8, which gives "Secondary Display
    // | a.jpg". The space before the bar comes from the translated text, so a translation must
    // keep it.
    return bar < 0 ? tr("Secondary Display") : tr("Secondary Display ") + title.mid(bar);
}
