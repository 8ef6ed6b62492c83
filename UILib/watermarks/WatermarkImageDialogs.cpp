/*
 * Asks the questions that come up while watermark images are managed, as modal dialogs over
 * parent_, and returns each answer as a plain value. A cancelled file choice or rename comes back
 * as an empty string and a refused confirmation as false.
 */
#include "WatermarkImageDialogs.h"

#include "LvInputDialog.h"
#include "LvMessageBox.h"
#include "WindowUtils.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QString tr(const char* text)
{
    // The lookup context is "WatermarkPresetManager", so a translation must be filed under that
    // name to be found.
    return QCoreApplication::translate("WatermarkPresetManager", text);
}

} // namespace

QString WatermarkImageDialogs::chooseImage(const QString& startFolder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, tr("Select Image"), startFolder, filter);
}

void WatermarkImageDialogs::warnUnsupported()
{
    LvMessageBox::warning(parent_, tr("Unsupported File"),
                          tr("This file could not be added because it is in an unsupported format."),
                          QMessageBox::Ok);
}

bool WatermarkImageDialogs::confirmOverwrite()
{
    LvMessageBox box(QMessageBox::Question, tr("File Exists"),
                     tr("A file by that name already exists. Do you want to overwrite it?"), QMessageBox::NoButton,
                     parent_);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    // Enter therefore overwrites. Cancel, or closing the box, leaves another clicked button and
    // gives false.
    box.setDefaultButton(overwrite);
    box.exec();
    return box.clickedButton() == overwrite;
}

QString WatermarkImageDialogs::askNewName(const QString& current)
{
    LvInputDialog dialog(parent_, Qt::Window | Qt::FramelessWindowHint);
    dialog.setLabelText(tr("Filename:"));
    dialog.setTextValue(current);
    dialog.adjustSize();
    // Centred on the pointer with its lower edge there, kept on the screen.
    const QPoint pointer = QCursor::pos();
    // With the pointer at (500, 400) and a 300 x 120 dialog, the top left corner is (350, 280).
    QRect place(QPoint(pointer.x() - dialog.width() / 2, pointer.y() - dialog.height()), dialog.size());
    dialog.setGeometry(constrainToAvailableGeometry(place, parent_.data()));
    // Runs once exec() below has started its event loop. "photo.png" gets its first 5 characters
    // selected, so typing keeps the extension; a name without a dot is selected whole.
    QTimer::singleShot(0, &dialog, [&dialog, current] {
        if (auto* edit = dialog.findChild<QLineEdit*>()) {
            const int dot = current.lastIndexOf(QLatin1Char('.'));
            edit->setSelection(0, dot < 0 ? current.size() : dot);
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

bool WatermarkImageDialogs::confirmDeletion(const QString& fileName)
{
    return LvMessageBox::question(parent_, tr("Confirm Deletion"), tr("Delete '%1': are you sure?").arg(fileName),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}
