// The editor window tests, and the morvane-host runs they make, use an X server
// of their own (see PrivateXServer).
#include "support/privatexserver.h"

namespace {

[[maybe_unused]] ::testing::Environment* const privateXServer =
    ::testing::AddGlobalTestEnvironment(new PrivateXServer);

} // namespace
