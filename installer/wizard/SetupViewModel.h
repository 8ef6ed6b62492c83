#pragma once

#include <QString>

// The wizard's button titles by step: forward "Finish" on the final page and
// "Continue" elsewhere; back "Quit" on the licence and "Go Back" elsewhere.
namespace SetupViewModel {

QString goForwardText(int step);
QString goBackwardsText(int step);

} // namespace SetupViewModel
