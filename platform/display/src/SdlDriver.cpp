#include "display/Display.h"

namespace display {

std::unique_ptr<user::DisplayDriver> CreateSdlDriver() { return nullptr; }

}  // namespace display
