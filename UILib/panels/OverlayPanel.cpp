/*
 * Puts the overlay browser, handed over later through setBrowser, in a roll-up with its own enable
 * switch, and relays calls and signals between the browser and the rest of the editor. Until the
 * browser arrives, or once its control has been destroyed, the forwarding methods do nothing or
 * give a neutral answer. Hiding, collapsing, leaving a valid current image and a coming layer
 * insertion all end in cancelInPreview.
 */
#include "OverlayPanel.h"

#include "BFRollUpControl.h"
#include "FourCharCode.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "OverlayBrowser.h"
#include "ParameterControl.h"

#include <QItemSelectionModel>

OverlayPanel::OverlayPanel(EditWindowServices* window, MediaItemsModel* model, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Overlays"), tr("Overlays"), parent, false, true),
      model_(model)
{
    registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_8));
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("TXen");
    options.toggleToolTip = tr("Enable Overlays processing");
    rollUp_ = new BFRollUpControl(tr("Overlays"), QStringLiteral("Overlays"), container(), options);
    // No layout is given: the roll-up becomes the content widget itself just below, so this call
    // only registers it.
    addControl(rollUp_, nullptr, true);
    // A hidden panel leaves no tool working on the preview.
    connect(this, &ControlPanel::shownChanged, this, [this](bool shown, bool) {
        if (!shown)
            cancelInPreview();
    });
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
    connect(this, &ControlPanel::expandedChanged, this, &OverlayPanel::onExpandedChanged);
    // The selection model is looked up once, here, so it has to be in place before the panel is
    // built for image changes to be followed.
    if (model_ && model_->selectionModel())
        connect(model_->selectionModel(), &QItemSelectionModel::currentChanged, this, &OverlayPanel::onCurrentChanged);
}

void OverlayPanel::setBrowser(ParameterControl* control, OverlayBrowser* browser)
{
    // The first browser wins. browser_ is not reset afterwards, so a later call is refused even if
    // the first control is gone.
    if (browser_ || !control || !browser)
        return;
    // The QPointer turns null when the control is destroyed, but the plain browser_ pointer does
    // not. That is why the other methods test both before they call the browser.
    control_ = control;
    browser_ = browser;
    // The browser's signals are its own class's; a missing one is said.
    const struct
    {
        const char* from;
        const char* to;
    } relays[] = {
        { SIGNAL(pickingCenterChanged(bool)), SIGNAL(inPreviewChanged(bool)) },
        { SIGNAL(inPreviewChanged(bool)), SIGNAL(inPreviewChanged(bool)) },
        { SIGNAL(appendLayer()), SIGNAL(appendLayer()) },
    };
    // These string-based connections are resolved at run time, so a missing signal shows only as a
    // false result. SIGNAL puts one code character before the signature; the + 1 leaves it out of
    // the log text.
    for (const auto& relay : relays)
        if (!connect(control, relay.from, this, relay.to))
            LogToConsole(QStringLiteral("OverlayPanel: the overlay browser lacks the signal %1")
                             .arg(QLatin1String(relay.from + 1)));
    addControl(control, rollUp_->contentLayout(), true);
    rollUp_->addSpacing(7);
    QItemSelectionModel* selection = model_ ? model_->selectionModel() : nullptr;
    // Image changes before this point did not reach the browser, so it is told the present state
    // once.
    browser_->setHasCurrentItem(selection && selection->currentIndex().isValid());
}

void OverlayPanel::resetTextureSelections()
{
    if (browser_ && control_)
        browser_->initTextures();
}

bool OverlayPanel::isPickingRandomTexture() const
{
    return browser_ && control_ && browser_->isPickingRandomTexture();
}

void OverlayPanel::randomTextureValue(int& key, QString& value) const
{
    // Both outputs are reset first, so a caller without a browser reads key 0 and an empty text
    // instead of its old values.
    key = 0;
    value.clear();
    if (browser_ && control_)
        browser_->randomTextureValue(key, value);
}

void OverlayPanel::cancelInPreview()
{
    if (browser_ && control_)
        browser_->cancelInPreview();
}

void OverlayPanel::onExpandedChanged(bool expanded)
{
    if (!expanded)
        cancelInPreview();
}

void OverlayPanel::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Going from no image to a first one cancels nothing; moving from one image to another, or to
    // none, does.
    if (previous.isValid())
        cancelInPreview();
    if (browser_ && control_)
        browser_->setHasCurrentItem(current.isValid());
}

void OverlayPanel::presetsImported()
{
    if (browser_ && control_)
        browser_->reloadTextureLists();
}

void OverlayPanel::itemInvalidated(const QUuid&)
{
    if (browser_ && control_)
        browser_->refreshMoveHandle();
}

void OverlayPanel::onAboutToInsertLayer(int, bool)
{
    cancelInPreview();
}
