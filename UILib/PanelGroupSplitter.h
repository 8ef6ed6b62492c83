#pragma once

#include <QSplitter>

// The splitter of a side's panel dock between its upper and lower panel
// groups. The workspaces save and restore it together with the position the
// user last chose for it.
class PanelGroupSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit PanelGroupSplitter(QWidget* parent = nullptr);
    ~PanelGroupSplitter() override;

    // The position the user chose; -1 for none.
    int preferredPosition = -1;
};
