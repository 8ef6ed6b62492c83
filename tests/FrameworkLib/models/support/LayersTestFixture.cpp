/*
 * Builds edits from layer names, reads them back as string lists, and runs a layers model over
 * recording items and a recording renderer. start() fills and selects the items before it resumes
 * the model; rowNames() and rowValue() then read what the model shows.
 */
#include "LayersTestFixture.h"

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

MediaParams layeredEdit(const QStringList &names, int current)
{
    MediaParams edit;
    for (int i = 0; i < names.size(); ++i) {
        // A new edit already has layer 0, so three names need two appendLayer() calls.
        if (i > 0)
            edit.appendLayer();
        MediaParams::Layer layer = edit.layer(i);
        layer.name = names.at(i);
        layer.autoName = false;
        // Equal names give equal ids, so names must differ where a test tells layers apart by id.
        layer.uuid = QStringLiteral("id-") + names.at(i);
        edit.setLayer(i, layer);
    }
    // Set last, because the index may refer to a layer appended in the loop.
    edit.setCurrentLayer(current);
    return edit;
}

QStringList layerNames(const MediaParams &edit)
{
    QStringList names;
    for (const MediaParams::Layer &layer : edit.layers())
        names << layer.displayName();
    return names;
}

QStringList layerIds(const MediaParams &edit)
{
    QStringList ids;
    for (const MediaParams::Layer &layer : edit.layers())
        ids << layer.uuid;
    return ids;
}

LayersModelTest::LayersModelTest()
{
    brushPanel.setCheckable(true);
    model = std::make_unique<LayersTableModel>(&items, &renderer, &brushPanel);
    tester = std::make_unique<QAbstractItemModelTester>(
        model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
}

LayersModelTest::~LayersModelTest()
{
    // The tester goes first because it watches the model.
    tester.reset();
    model.reset();
}

void LayersModelTest::start(const QList<MediaParams> &edits)
{
    QList<int> rows;
    for (const MediaParams &edit : edits)
        rows << items.addImage(edit);
    // `edits` must not be empty: first() needs an element.
    items.select(rows, rows.first());
    model->setSuspended(false);
}

QStringList LayersModelTest::rowNames() const
{
    QStringList names;
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data().toString();
    return names;
}

QVariant LayersModelTest::rowValue(int row, int role) const
{
    return model->index(row, 0).data(role);
}
