#include "ColorEditorDialog.h"

#include "ColorEditorWidget.h"
#include "NativeSettings.h"

#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString GeometryKey = QStringLiteral("ColorEditorDialog/geometry");

} // namespace

ColorEditorDialog::ColorEditorDialog(ColorEditorWidget* editor, QWidget* parent)
    // It floats over the edit window while the preview is worked on, so it
    // stays on top and has no minimise button.
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      editor_(editor)
{
    setObjectName(QStringLiteral("ColorEditorDialog"));
    setProperty("ColorEditorDialog", true);
    setWindowTitle(tr("Advanced Color Editor"));
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    if (editor_) {
        layout->addWidget(editor_);
        editor_->show();
    }
    const QByteArray geometry = QSettings().value(GeometryKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(sizeHint());
}

ColorEditorDialog::~ColorEditorDialog()
{
    NativeSettings().setValue(GeometryKey, saveGeometry());
    // The panel owns the editor: it outlives this window.
    if (editor_) {
        editor_->closeTools();
        editor_->hide();
        editor_->setParent(nullptr);
    }
}
