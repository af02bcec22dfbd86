#include "Internal.h"

namespace user::detail {

void RegisterToolTipClass() {}

}  // namespace user::detail
