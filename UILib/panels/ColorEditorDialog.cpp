#include "ColorEditorDialog.h"

#include "ColorEditorWidget.h"
#include "NativeSettings.h"

#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString GeometryKey = QStringLiteral("ColorEditorDialog/geometry");

} // namespace

ColorEditorDialog::ColorEditorDialog(ColorEditorWidget* editor, QWidget* parent)
    : QDialog(parent), editor_(editor)
{
    setObjectName(QStringLiteral("ColorEditorDialog"));
    setProperty("ColorEditorDialog", true);
    setWindowTitle(tr("Advanced Color Editor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (editor_) {
        layout->addWidget(editor_);
        editor_->show();
    }
    const QByteArray geometry = QSettings().value(GeometryKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(708, 450);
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
