// The one seam record of the stand-in.
#include "compat/seams.h"

namespace compat {

SeamRecord& Seams() {
    static SeamRecord record;
    return record;
}

}  // namespace compat
