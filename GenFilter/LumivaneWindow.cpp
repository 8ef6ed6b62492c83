#include "LumivaneWindow.h"

#include "BFRollUpMonitor.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"

LumivaneWindow::LumivaneWindow(QWidget* parent, std::shared_ptr<QObject> shared)
    : FilterWindow(parent, std::move(shared))
    , m_filterMode(EditValue::toInt(ParameterRegistry::instance().defaultValue(fourCharCode("FiMO"))))
{
    // Before any panel: every roll-up registers with it as it is built.
    m_rollUpMonitor = BFRollUpMonitor::create(this);
}

LumivaneWindow::~LumivaneWindow()
{
    // Before the panels and their roll-ups go.
    if (m_rollUpMonitor && BFRollUpMonitor::instance() == m_rollUpMonitor)
        BFRollUpMonitor::destroy();
    m_rollUpMonitor = nullptr;
}
