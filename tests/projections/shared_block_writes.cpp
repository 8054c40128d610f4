// Compiled by the test SharedBlocks.WritesOutsideTheSetUpDoNotCompile
// (tests/projections/tests.cmake), once for each KORVAN_WRITE: a write to a
// shared block through the name that every routine reads it by must not
// compile, while the same writes through the blocks' set-up access must.
#include "projections/constants.h"
#include "report/report.h"
#include "zones/zone_table.h"

void write_shared_blocks() {
#if KORVAN_WRITE == 1
  korvan::const_.eccsq = 0;
#elif KORVAN_WRITE == 2
  korvan::tab.izc[0] = 0;
#elif KORVAN_WRITE == 3
  korvan::char_.ap[0] = 'L';
#elif KORVAN_WRITE == 4
  korvan::report.iprint = 1;
#elif KORVAN_WRITE == 5
  korvan::files.lines = 0;
#else
  korvan::const_block.to_write("a test").eccsq = 0;
  korvan::tab_block.to_write("a test").izc[0] = 0;
  korvan::char_block.to_write("a test").ap[0] = 'L';
  korvan::report_block.to_write("a test").iprint = 1;
  korvan::files_block.to_write("a test").lines = 0;
#endif
}
