/*
 * Runs a modal-style LUT chooser by handing the work to a shared form, which fills the view,
 * tracks the current preset and remembers its settings. The dialog itself only binds data when
 * shown and answers queries from the form.
 */
#include "LUTBrowser.h"

#include "BrowseGraphicsWidget.h"
#include "LUTGraphicsView.h"
#include "LookBrowserForm.h"

LUTBrowser::LUTBrowser(const ImageMediaItem& image, PresetManager* presetManager, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , image_(image)
    , presetManager_(presetManager)
    , view_(new LUTGraphicsView(this))
    , form_(new LookBrowserForm(this, QStringLiteral("LUTBrowser"), tr("Browse LUTs"),
                                tr("Search for LUTs that match the given text"), view_,
                                QStringLiteral("lutGraphicsView")))
{
}

LUTBrowser::~LUTBrowser()
{
    // Done here, while the form and view still exist; QWidget deletes child objects only after
    // this body ends.
    form_->saveSettings();
    disconnect(view_->grid(), nullptr, this, nullptr);
}

QUuid LUTBrowser::currentPresetId() const
{
    return form_->currentPresetId();
}

bool LUTBrowser::importRequested() const
{
    return form_->importRequested();
}

void LUTBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every show binds again, with a fresh copy of the image.
    form_->bind(std::make_shared<ImageMediaItem>(image_), presetManager_);
}
