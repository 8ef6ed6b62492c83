/*
 * Builds a ControlPanel around one label of fixed height, so that a test can reckon with a known
 * content size.
 */
#pragma once

#include "ControlPanel.h"

#include <QLabel>
#include <QVBoxLayout>

// A side panel whose content is a block of a given height.
inline ControlPanel* makeStubPanel(const QString& identifier, int contentHeight = 80, bool expanded = true,
                                   QWidget* parent = nullptr)
{
    auto* panel = new ControlPanel(identifier, identifier, parent, expanded);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // Without margins the content asks for just the block's height, 80 by default.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* block = new QLabel(QStringLiteral("%1 controls").arg(identifier));
    block->setFixedHeight(contentHeight);
    block->setMinimumWidth(120);
    layout->addWidget(block);
    panel->setContentWidget(content);
    return panel;
}
