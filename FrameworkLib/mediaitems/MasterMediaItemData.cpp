/*
 * Starts a master's record with its id, which stays fixed thereafter.
 */
#include "MasterMediaItemData.h"

MasterMediaItemData::MasterMediaItemData(const QUuid& masterId)
    : m_masterId(masterId)
{
}
