#include "SettingsWidget.h"

#include "SettingsManager.h"
#include "SettingsScene.h"

#include <QEvent>
#include <QGraphicsView>
#include <QScrollBar>
#include <QVBoxLayout>

SettingsWidget::SettingsWidget(SettingsManager* library, EditWindowServices* window, QWidget* parent)
    : QWidget(parent), library_(library)
{
    setObjectName(QStringLiteral("SettingsWidget"));
    // Parented to the panel, so it goes before the library and the cache do.
    scene_ = new SettingsScene(library, window, this);
    view_ = new QGraphicsView(scene_, this);
    view_->setObjectName(QStringLiteral("SettingsView"));
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setMouseTracking(true);
    view_->setBackgroundBrush(QColor(40, 40, 40));
    view_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(scene_, &SettingsScene::AddUndoStep, this, &SettingsWidget::AddUndoStep);
    if (library_) {
        library_->setBrowser(scene_);
        scene_->restoreExpandedCategories();
    }
}

SettingsWidget::~SettingsWidget()
{
    if (library_)
        library_->setBrowser(nullptr);
}

bool SettingsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            scene_->setViewWidth(view_->viewport()->width());
            break;
        case QEvent::Enter:
            // Entering starts the 700 ms after which resting on a tile previews.
            scene_->startHoverPreview(QString());
            break;
        case QEvent::Leave:
            scene_->endHoverPreview();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
