#include "SettingsWidget.h"

#include "SettingsManager.h"
#include "PresetStyleRotator.h"
#include "SettingsScene.h"

#include <QEvent>
#include <QGraphicsView>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSettings>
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
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, scene_, &SettingsScene::scheduleVisibleUpdate);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("searchLineEdit"));
    search_->setPlaceholderText(tr("Search Presets"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, scene_, &SettingsScene::setFilterText);
    rotator_ = new PresetStyleRotator(this);
    const int stored = QSettings().value(QStringLiteral("FilterDialog/PresetNumberColumns"), 3).toInt();
    rotator_->setPresetStyle(PresetStyleRotator::PresetStyle(qBound(0, stored, 3)));
    scene_->setPresetStyle(rotator_->presetStyle());
    connect(rotator_, &PresetStyleRotator::presetStyleChanged, this, [this](PresetStyleRotator::PresetStyle style) {
        scene_->setPresetStyle(style);
        QSettings().setValue(QStringLiteral("FilterDialog/PresetNumberColumns"), int(style));
    });
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    bar->setSpacing(4);
    bar->addWidget(search_, 1);
    bar->addWidget(rotator_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(bar);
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
