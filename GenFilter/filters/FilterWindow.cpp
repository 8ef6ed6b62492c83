#include "FilterWindow.h"

FilterWindow::FilterWindow(QWidget* parent, std::shared_ptr<QObject> shared)
    : QWidget(parent)
    , m_shared(std::move(shared))
{
}

FilterWindow::~FilterWindow() = default;
