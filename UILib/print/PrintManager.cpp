#include "PrintManager.h"

#include "NativeSettings.h"
#include "PrintDialog.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QSettings>
#include <QWidget>

PrintManager::PrintManager(SelectedImages selectedImages, RenderManager* renderManager, Pause pausePrecache,
                           QObject* parent)
    : QObject(parent)
    , selectedImages_(std::move(selectedImages))
    , renderManager_(renderManager)
    , pausePrecache_(std::move(pausePrecache))
    , runner_([](QDialog& dialog) { dialog.exec(); })
{
    setObjectName(QStringLiteral("PrintManager"));
    action_ = ShortcutManager::instance()->addWindowAction(QStringLiteral("print"), tr("Print..."),
                                                           { QKeySequence(Qt::CTRL | Qt::Key_P) },
                                                           new QAction(tr("Print..."), this));
    // Held by another owner: a plain action of its own.
    if (!action_)
        action_ = new QAction(tr("Print..."), this);
    ShortcutManager::instance()->setDefaultCategory(QStringLiteral("print"), { tr("Tools") });
    action_->setEnabled(false);
    connect(action_, &QAction::triggered, this, &PrintManager::print);
    printDebug_ = QSettings().value(QStringLiteral("Debug/PrintDebug"), false).toBool();
}

PrintManager::~PrintManager()
{
    NativeSettings().setValue(QStringLiteral("Debug/PrintDebug"), printDebug_);
}

void PrintManager::print()
{
    const QList<ImageMediaItemPtr> images = selectedImages_ ? selectedImages_() : QList<ImageMediaItemPtr>();
    if (images.isEmpty())
        return;
    if (pausePrecache_)
        pausePrecache_(true);
    {
        // Over the window that owns the command, when there is one.
        PrintDialog dialog(images, renderManager_, printDebug_, qobject_cast<QWidget*>(parent()));
        // The watermark editor belongs to the export dialogs; until it takes
        // a host here, the menu offers the presets only.
        dialog.setWatermarks(watermarks_);
        if (watermarkEditor_)
            dialog.setWatermarks(watermarks_, watermarkEditor_);
        if (presets_)
            dialog.setPresets(presets_, presetRowFactory_ ? presetRowFactory_(presets_, &dialog) : nullptr);
        runner_(dialog);
    }
    if (pausePrecache_)
        pausePrecache_(false);
}
