#pragma once

#include "BaseGraphicsApplication.h"
#include "DestinationSettings.h"
#include "Exporter.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "PicklistWidget.h"
#include "SaveDialog.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// Exports what the window has selected through its export dialog, as the
// catalog program's launch opens it, into the folder: the file type (a
// file-type code) and, when given (1 or 2 bytes), the bit depth picked in
// the dialog. Succeeds once `files` files are in the folder and the run has
// ended.
inline ::testing::AssertionResult exportThroughTheDialog(LumivaneWindow& window, const QString& folder, int fileType,
                                                         int bitDepth, int files, int limitMs = 120000)
{
    DestinationSettings destination;
    destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    destination.setDestinationPath(folder);
    QJsonObject json;
    destination.toJson(json);
    QSettings().setValue("SaveDialog/DestinationSettings", QJsonDocument(json).toJson(QJsonDocument::Compact));
    const std::shared_ptr<Exporter> exporter = BaseGraphicsApplication::app()->exporter();
    if (!exporter)
        return ::testing::AssertionFailure() << "the program has no exporter";
    exporter->setLaunchModeQuery([] { return int(Exporter::Standalone); });
    bool answered = false;
    whenModal<SaveDialog>([&](SaveDialog* dialog) {
        answered = true;
        auto* type = dialog->findChild<PicklistWidget*>("fileTypePicklist");
        auto* depth = dialog->findChild<PicklistWidget*>("bitDepthPicklist");
        auto* button = dialog->findChild<QPushButton*>("exportButton");
        if (!type || !depth || !button) {
            dialog->reject();
            return;
        }
        type->editCurrentIndex(type->findData(fileType));
        if (bitDepth)
            depth->editCurrentIndex(depth->findData(bitDepth));
        QTest::mouseClick(button, Qt::LeftButton);
    });
    window.onExport();
    const bool written = answered && waitFor([&] {
        return QDir(folder).entryList(QDir::Files).size() == files && !exporter->isExporting();
    }, limitMs);
    exporter->setLaunchModeQuery({});
    if (!answered)
        return ::testing::AssertionFailure() << "the export dialog did not open";
    if (!written)
        return ::testing::AssertionFailure() << "exported to " << folder.toStdString() << ": "
                                             << QDir(folder).entryList(QDir::Files).join(", ").toStdString();
    return ::testing::AssertionSuccess();
}

// The flat-row index of the photograph of that file name; invalid when the
// model has none.
inline QModelIndex indexOfFileName(const MediaItemsModel& model, const QString& name)
{
    for (int row = 0; row < model.mediaItemCount(); ++row) {
        const QModelIndex index = model.indexForFlatRow(row);
        if (index.data(MediaItemsModel::FileNameRole).toString() == name)
            return index;
    }
    return QModelIndex();
}
