#pragma once

#include <memory>

class LibRaw;

// A new LibRaw processor (no options) that nobody else holds. LibRaw's
// construction touches process-wide state, so processors are created one at
// a time under a process-wide lock; using and destroying a processor needs
// no lock. Throws std::bad_alloc when the processor cannot be created (the
// lock is released and nothing is left allocated).
std::shared_ptr<LibRaw> createLibRawProcessor();
