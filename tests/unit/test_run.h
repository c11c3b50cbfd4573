// The run context of a unit test program: the one it hands to the passes and
// stages it drives, as the driver hands its own.
#pragma once
#include "base/run.h"

inline Run& test_run() {
    static Run run;
    return run;
}
