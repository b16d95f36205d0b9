/*
 * Makes the GL host component opaque and passes every click through.
 */
#include "ui/shell/GLRegion.h"

namespace tessival
{
GLRegion::GLRegion()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}
} // namespace tessival
