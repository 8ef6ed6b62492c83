#pragma once

#include <QVector>

class QLabel;

// Gives a group of labels one width, the widest one's in the style's own
// font, so the controls beside them line up; extra pixels widen them all.
void shareLabelWidth(const QVector<QLabel*>& labels, int extra = 0);
