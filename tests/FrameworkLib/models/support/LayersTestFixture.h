#pragma once

#include "FakeRenderManager.h"
#include "LayersTableModel.h"
#include "RecordingMediaItemsModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QStringList &list, std::ostream *out);

// An edit with one explicitly named layer per name, identified "id-<name>";
// the first layer is current unless told.
MediaParams layeredEdit(const QStringList &names, int current = 0);
// The layer names of an edit, in order.
QStringList layerNames(const MediaParams &edit);
QStringList layerIds(const MediaParams &edit);

// Items model, render manager and brush-panel action around one layers model,
// watched by a model tester that fails the test on any inconsistency.
class LayersModelTest : public ::testing::Test
{
protected:
    LayersModelTest();
    ~LayersModelTest() override;

    // Adds the images, selects them (the first is current) and resumes the model.
    void start(const QList<MediaParams> &edits);
    QStringList rowNames() const;
    QVariant rowValue(int row, int role) const;

    RecordingMediaItemsModel items;
    FakeRenderManager renderer;
    QAction brushPanel;
    std::unique_ptr<LayersTableModel> model;
    // Checks every notification of the model against its rows.
    std::unique_ptr<QAbstractItemModelTester> tester;
};
