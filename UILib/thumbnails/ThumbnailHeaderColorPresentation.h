/*
 * Declares a group header that shows one clickable icon and remembers its resource name. The icon
 * stays null until createContents, so that has to run before a value can show.
 */
#pragma once

#include "ThumbnailHeaderPresentation.h"

// A group of one colour label: its coloured square.
class ThumbnailHeaderColorPresentation : public ThumbnailHeaderPresentation
{
    Q_OBJECT

public:
    explicit ThumbnailHeaderColorPresentation(QGraphicsItem* parent = nullptr);

    void createContents() override;
    void setValue(int role, int groupBy, const QVariant& value) override;
    QString iconName() const { return m_iconName; }

private:
    ClickableGraphicsWidget* m_icon = nullptr;
    QString m_iconName;
};
