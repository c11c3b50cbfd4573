// Pass 10: the peephole optimiser.
#pragma once
#include "driver/pass.h"

void pass10_prepare();
int pass10_record(PassRecord& rec, bool& again);
