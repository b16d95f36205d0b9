#include "model/PublishedCurves.h"

namespace tessival
{
PublishedCurves::PublishedCurves()
{
    for (auto& slot : slots)
        slot.store (std::make_shared<const TransferCurve> (TransferCurve::makeDefault()));
}
} // namespace tessival
