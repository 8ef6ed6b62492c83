/*
 * Polishes each label before measuring, because the style sheet's font applies only then, and
 * fixes the shared width.
 */
#include "LabelWidth.h"

#include <QLabel>

#include <algorithm>

void shareLabelWidth(const QVector<QLabel*>& labels, int extra)
{
    int width = 0;
    for (QLabel* label : labels)
    {
        label->ensurePolished();
        width = std::max(width, label->sizeHint().width());
    }
    for (QLabel* label : labels)
        label->setFixedWidth(width + extra);
}
