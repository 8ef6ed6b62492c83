#pragma once

#include "ThumbnailHeaderPresentation.h"

class PathGraphicsWidget;

// A group of one folder or collection: its icon and its path, drawn as a
// row of names with separators.
class ThumbnailHeaderPathPresentation : public ThumbnailHeaderPresentation
{
    Q_OBJECT

public:
    enum class Icon { Folder, Collection, SmartCollection };

    explicit ThumbnailHeaderPathPresentation(QGraphicsItem* parent = nullptr);

    void createContents() override;
    void setValue(int role, int groupBy, const QVariant& value) override;
    Icon icon() const { return m_iconKind; }
    QString path() const;

private:
    static void loadPixmaps();

    ClickableGraphicsWidget* m_icon = nullptr;
    PathGraphicsWidget* m_path = nullptr;
    Icon m_iconKind = Icon::Folder;
};
