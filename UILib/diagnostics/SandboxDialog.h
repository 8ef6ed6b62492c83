#pragma once

#include <QDialog>

// A plain dialog that presents one widget and says when it has been shown.
class SandboxDialog : public QDialog
{
    Q_OBJECT

public:
    SandboxDialog(QWidget* widget, QWidget* parent = nullptr);
    ~SandboxDialog() override;

signals:
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
};
