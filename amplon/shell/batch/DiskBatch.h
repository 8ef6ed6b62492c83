#pragma once

#include <QList>

namespace amplon {

class GeneralFilter;

// The standalone batch: a progress window, then every listed image rendered
// and saved as the dialog chose (beside the original under the suffix, or
// over it), failures reported at the end, on a worker thread while the
// calling (main) thread turns its event loop. Returns the last image's
// result; savedCount, when given, receives the number of files written.
class DiskBatch
{
public:
    static int Run(GeneralFilter& filter, QList<int> const& ids, int* savedCount = nullptr);
};

} // namespace amplon
