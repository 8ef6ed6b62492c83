#pragma once

#include "BFThread.h"

#include <QString>

#include <memory>
#include <vector>

// Renders the split toning preview row on the thread pool from its own
// copies of the inks, film mode and buffer; complete() reports the end.
class UpdateGradientThread : public BFThread
{
    Q_OBJECT

public:
    using Buffer = std::shared_ptr<std::vector<unsigned char>>;

    void setParameters(int filmMode, int position1, int position2, int strength1, int strength2,
                       const QString& ink1, const QString& ink2, int width, Buffer buffer);

signals:
    void complete();

public slots:
    void process() override;

private:
    int filmMode_ = 0;
    int position1_ = 0;
    int position2_ = 0;
    int strength1_ = 0;
    int strength2_ = 0;
    int width_ = 0;
    QString ink1_;
    QString ink2_;
    Buffer buffer_;
};
