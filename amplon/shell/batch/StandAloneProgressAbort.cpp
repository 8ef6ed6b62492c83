/*
 * Shows the progress of a batch and turns each way of closing the window into a cancel flag that
 * the render polls. The bars are set through their own thread, while the flag is atomic, so the
 * render may run elsewhere.
 */
#include "StandAloneProgressAbort.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProductIdentity.h"

namespace amplon {

namespace {

void SetLater(QProgressBar* bar, double fraction)
{
    // The overall bar does not exist for a single image, so its updates end here.
    if (!bar)
        return;
    // The bars keep Qt's default range of 0 to 100; 0.567 shows as 56.
    int const value = int(fraction * 100.0);
    // Called from the bar's own thread this runs at once, from another it is queued there. The bar
    // as context drops the call if it is destroyed first.
    QMetaObject::invokeMethod(bar, [bar, value] { bar->setValue(value); }, Qt::AutoConnection);
}

} // namespace

StandAloneProgressAbort::StandAloneProgressAbort(bool multipleImages, QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(ProductIdentity::productDisplayName());
    setMinimumSize(250, 50);
    auto* layout = new QVBoxLayout(this);
    imageBar = new QProgressBar(this);
    imageBar->setObjectName(QStringLiteral("imageBar"));
    layout->addWidget(imageBar);
    if (multipleImages)
    {
        overallBar = new QProgressBar(this);
        overallBar->setObjectName(QStringLiteral("overallBar"));
        layout->addWidget(overallBar);
    }
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    row->addStretch();
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &StandAloneProgressAbort::onCancel);
}

void StandAloneProgressAbort::closeEvent(QCloseEvent* event)
{
    // Hidden, the render would go on unseen and write its file.
    onCancel();
    event->ignore();
}

void StandAloneProgressAbort::UpdateProgress(double fraction)
{
    SetLater(imageBar, fraction);
}

void StandAloneProgressAbort::UpdateOverallProgress(double fraction)
{
    SetLater(overallBar, fraction);
}

} // namespace amplon
