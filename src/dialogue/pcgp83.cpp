#include "dialogue/dialogues.h"

namespace korvan {

void pcgp83() {}

}  // namespace korvan
