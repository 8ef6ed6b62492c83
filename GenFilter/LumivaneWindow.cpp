#include "LumivaneWindow.h"

#include "BFRollUpMonitor.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "ParameterRegistry.h"

LumivaneWindow::LumivaneWindow(QWidget* parent, std::shared_ptr<QObject> shared)
    : FilterWindow(parent, std::move(shared))
    , m_filterMode(EditValue::toInt(ParameterRegistry::instance().defaultValue(fourCharCode("FiMO"))))
{
    m_rollUpMonitor = new BFRollUpMonitor(this);
}

LumivaneWindow::~LumivaneWindow() = default;
