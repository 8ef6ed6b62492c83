#pragma once

#include "WatermarkImagePrompter.h"

#include <QPointer>
#include <QWidget>

// The questions of importing, renaming and deleting watermark images, asked
// with the program's dialogs over a parent window.
class WatermarkImageDialogs : public WatermarkImagePrompter
{
public:
    explicit WatermarkImageDialogs(QWidget* parent) : parent_(parent) {}

    QString chooseImage(const QString& startFolder, const QString& filter) override;
    void warnUnsupported() override;
    bool confirmOverwrite() override;
    QString askNewName(const QString& current) override;
    bool confirmDeletion(const QString& fileName) override;

private:
    QPointer<QWidget> parent_;
};
