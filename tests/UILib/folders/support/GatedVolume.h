#pragma once

#include "GatedVolumeSource.h"
#include "OneVolume.h"

// The test's one volume behind a gate the test closes.
using GatedVolume = GatedVolumeSource<OneVolume>;
