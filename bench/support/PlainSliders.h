#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// The reference of a panel's construction: rows of a label, a plain
// QSlider and a value label.
inline std::unique_ptr<QWidget> buildPlainSliders(int rows)
{
    auto panel = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(panel.get());
    for (int row = 0; row < rows; ++row) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("Slider %1").arg(row)));
        line->addWidget(new QSlider(Qt::Horizontal));
        line->addWidget(new QLabel(QStringLiteral("0")));
        layout->addLayout(line);
    }
    return panel;
}
