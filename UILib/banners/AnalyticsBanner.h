#pragma once

#include "Banner.h"

// Asks whether usage data may be recorded. The answer is the setting
// "FilterDialog/AnalyticsEnabled", which the next start of the usage
// recorder reads; until it is given the main window decides when to ask.
class AnalyticsBanner : public Banner
{
    Q_OBJECT

public:
    AnalyticsBanner();

public slots:
    // The consent dialog, modal: only its two buttons end it.
    void showAnalyticsDialog();
};
