#pragma once

// Decides when a database thread may end: readyToQuit sets ok to true when
// the thread may quit now.
class AbstractDBThreadController
{
public:
    virtual void readyToQuit(bool& ok) = 0;
    virtual ~AbstractDBThreadController() = default;
};
