// The listings of the generated code beside the source lines.
#pragma once

// The listing of the code of pass 9, 10 or 11 beside the source lines.
void print_listing(int pass);
