#pragma once

#include <QList>
#include <QStandardItemModel>

// A two-level model as the grouped browser model has it: top-level rows
// "Group 0", "Group 1", ... with the given numbers of item rows under them.
inline void fillGroups(QStandardItemModel& model, const QList<int>& sizes)
{
    for (int g = 0; g < sizes.size(); ++g) {
        auto* group = new QStandardItem(QStringLiteral("Group %1").arg(g));
        for (int i = 0; i < sizes.at(g); ++i)
            group->appendRow(new QStandardItem(QStringLiteral("item %1.%2").arg(g).arg(i)));
        model.appendRow(group);
    }
}
