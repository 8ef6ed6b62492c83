/*
 * The modified state lives twice, in a member and as an entry inside the edit, and the setter
 * writes both so they agree.
 */
#include "FilterWindow.h"

#include "EditParameterKeys.h"

FilterWindow::FilterWindow(QWidget* parent, std::shared_ptr<QObject> shared)
    : QWidget(parent)
    , m_shared(std::move(shared))
{
}

FilterWindow::~FilterWindow() = default;

void FilterWindow::setModifiedFlag(bool val)
{
    m_settingModified = val;
    if (val)
        m_currentParams.setValue(EditKey::SettingModified, QVariant(true));
    else
        m_currentParams.removeValue(EditKey::SettingModified);
}
