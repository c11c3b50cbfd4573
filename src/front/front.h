// Passes 4 to 8: the structured statement front end.
#pragma once
#include "driver/pass.h"

void pass4_prepare();
int pass4_record(PassRecord& rec, bool& again);
void pass5_prepare();
int pass5_record(PassRecord& rec, bool& again);
int pass5_finish();  // after the last record; returns the records written
void pass6_prepare();
int pass6_record(PassRecord& rec, bool& again);
int pass6_finish();
void pass7_prepare();
int pass7_record(PassRecord& rec, bool& again);
void pass8_prepare();
int pass8_record(PassRecord& rec, bool& again);
