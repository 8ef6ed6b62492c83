#pragma once

class QFrame;
class QString;
class QWidget;

// A horizontal line (dynamic property "HorizontalDivider") followed by 7 px
// of space, between the groups of a panel.
QWidget* createHorizontalDivider(QWidget* parent);

// A sunken horizontal line of that object name (dynamic property
// "HorizontalDivider"), for pages whose style rules name their lines.
QFrame* createHorizontalLine(const QString& name, QWidget* parent = nullptr);
