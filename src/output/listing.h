// The listings of the generated code beside the source lines.
#pragma once
#include "base/output.h"

// The listing of the code of pass 9, 10 or 11 beside the source lines,
// written to sink (its write alone is used). The messages of a source file
// that cannot be read go to the run's output, as every message does.
void print_listing(int pass, const OutputSink& sink);
