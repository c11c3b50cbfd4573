// Pass 9: code generation.
#pragma once
#include "driver/pass.h"

void pass9_prepare();
int pass9_record(PassRecord& rec, bool& again);
