#include "InstallStateController.h"

void InstallStateController::gotoStartingState()
{
    moveTo(0);
}

bool InstallStateController::advance(const CanProceed& canProceed)
{
    if (state_ < 0 || state_ > 4 || (canProceed && !canProceed(1)))
        return false;
    moveTo(state_ + 1);
    return true;
}

bool InstallStateController::retreat(const CanProceed& canProceed)
{
    if (state_ < 0 || state_ > 4 || (canProceed && !canProceed(-1)))
        return false;
    moveTo(state_ == 4 ? 1 : state_ - 1);
    return true;
}

void InstallStateController::moveTo(int state)
{
    const int old = state_;
    state_ = state;
    emit stateDidChange(old);
}
