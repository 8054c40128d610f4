#include "dialogue/dialogues.h"

namespace korvan {

void gppc83() {}

}  // namespace korvan
