#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

// The base of the editing window: a widget that keeps the shared object the
// application's window factory hands over for the window's lifetime.
class FilterWindow : public QWidget
{
    Q_OBJECT

public:
    FilterWindow(QWidget* parent, std::shared_ptr<QObject> shared);
    ~FilterWindow() override;

    std::shared_ptr<QObject> sharedObject() const { return m_shared; }

private:
    std::shared_ptr<QObject> m_shared;
};
