// The X11 window tests run in an X server of their own (see PrivateXServer).
#include "support/privatexserver.h"

namespace {

[[maybe_unused]] ::testing::Environment* const privateXServer =
    ::testing::AddGlobalTestEnvironment(new PrivateXServer);

} // namespace
