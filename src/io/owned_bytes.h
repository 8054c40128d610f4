// Bytes handed to a file that writes behind, written where they lie.
#pragma once

#include <memory>
#include <string_view>

namespace korvan {

// Bytes to be written where they lie, and what keeps them there until they
// are. The owner may be null where a later piece of the same hand-over has
// the owner of these bytes: it is kept until every piece before it is
// written, and a piece with no bytes may carry an owner alone.
struct OwnedBytes {
  std::string_view bytes;
  std::shared_ptr<const void> owner;
};

}  // namespace korvan
