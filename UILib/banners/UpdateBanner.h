#pragma once

#include "Banner.h"

class QLabel;

// Tells of a newer version the update service offers. The update checker
// sets the message and shows it; "More Info" asks for its dialog.
class UpdateBanner : public Banner
{
    Q_OBJECT

public:
    UpdateBanner();

    void setMinorUpdateText();
    void setMajorUpdateText();
    QString message() const;

signals:
    void presentDialog();

private:
    QLabel* message_;
};
