#include "platform/Host.h"

namespace plindo {

Host::~Host() = default;

} // namespace plindo
