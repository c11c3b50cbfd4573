// The control flow of the placed program: where execution goes after each
// placed word, by the rule of assemble/flow.h from the operands the encoder
// kept, and the entries of its computed jumps.
#pragma once

#include "assemble/flow.h"

// Takes the placed program and reads the label table: where the program's
// labels stand. Before flow_step.
struct Images;
void flow_prepare(const Images& images);

// The flow after the placed word at address a.
FlowStep flow_step(int a);

// Whether the placed word at a writes PCL: a computed jump.
bool writes_pcl(int a);

// The low seven bits of the core registers, which every bank maps to the
// same register.
constexpr int kIndfLow = 0x00, kPclLow = 0x02, kStatusLow = 0x03, kFsrLow = 0x04, kPclathLow = 0x0A;
