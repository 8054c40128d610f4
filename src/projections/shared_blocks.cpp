/*
 * Names the refused operation on stderr, then aborts the process without unwinding.
 */
#include "projections/shared_blocks.h"

#include <cstdio>
#include <cstdlib>

namespace korvan {

void forbidden_on_conversion_thread(const char* operation) {
  std::fprintf(stderr, "korvan: internal error: %s on a thread that converts records\n", operation);
  // Flushed first, since abort need not write out stdio buffers.
  std::fflush(stderr);
  std::abort();
}

}  // namespace korvan
