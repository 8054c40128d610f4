#include "dialogue/dialogues.h"

namespace korvan {

void lstftn() {}

}  // namespace korvan
