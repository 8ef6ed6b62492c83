/*
 * Gives a borrowed curve editor a window of its own and lets its canvas grow with it. Adding the
 * editor to the layout makes the dialog its parent, so takeEditor() must be called before the
 * dialog is destroyed if the editor is to live on; it also fixes the canvas size again.
 */
#include "ToneCurveDialog.h"

#include "NativeSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QSize kCanvasSize(210, 210);
const QString kGeometryKey = QStringLiteral("geometry");
} // namespace

ToneCurveDialog::ToneCurveDialog(QWidget* editor, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowCloseButtonHint),
      editor_(editor)
{
    // Also the settings group of the geometry, so it has to be set before restoreSavedGeometry()
    // runs.
    setObjectName(QStringLiteral("ToneCurveDialog"));
    setProperty("ToneCurveDialog", true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 10, 10, 10);
    if (editor)
        layout->addWidget(editor);
    if (QWidget* canvas = curveCanvas(editor)) {
        canvas->setMinimumSize(kCanvasSize);
        canvas->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    restoreSavedGeometry();
}

ToneCurveDialog::~ToneCurveDialog()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(kGeometryKey, saveGeometry());
}

QWidget* ToneCurveDialog::curveCanvas(QWidget* editor)
{
    if (!editor)
        return nullptr;
    for (QWidget* child : editor->findChildren<QWidget*>()) {
        // Compared by class name, which needs no header of the canvas class.
        if (child->inherits("CurveCanvas"))
            return child;
    }
    return nullptr;
}

void ToneCurveDialog::restoreSavedGeometry()
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QByteArray saved = settings.value(kGeometryKey).toByteArray();
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        // Restored onto a screen that is gone: start over where it is seen.
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(geometry()))
                return;
        }
        resize(sizeHint());
        // Resized first, because the centring uses the new size: a 300 x 200 window on a centre of
        // (960, 520) moves to (811, 421).
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            move(primary->availableGeometry().center() - rect().center());
        return;
    }
    resize(sizeHint());
}

QWidget* ToneCurveDialog::takeEditor()
{
    QWidget* editor = editor_;
    editor_ = nullptr;
    if (!editor)
        return nullptr;
    // From here on the caller owns the editor, which Qt also hides when its parent changes.
    editor->setParent(nullptr);
    if (QWidget* canvas = curveCanvas(editor))
        canvas->setFixedSize(kCanvasSize);
    return editor;
}
