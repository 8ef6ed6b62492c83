/*
 * Builds a record from two loosely typed stored values, marking the edit's text as format 0
 * instead of the member default of 2.
 */
#include "MediaParamsHistoryRecord.h"

MediaParamsHistoryRecord::MediaParamsHistoryRecord(const QVariant &history, const QVariant &params,
                                                   bool compressed)
    : history(history.toByteArray())
    , params(params.toString())
    , paramsFormat(0)
    , compressed(compressed)
{
}
