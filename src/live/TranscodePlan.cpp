/*
 * Turns a source's nominal frame rate into the plan's rates, stride and key-frame interval, and
 * builds the x265 parameter string from that interval.
 */
#include "live/TranscodePlan.h"

#include <algorithm>
#include <cmath>

namespace plindo {

TranscodePlan TranscodePlan::forSourceRate(double nominalRate) {
    TranscodePlan plan;
    plan.sourceRate = std::isfinite(nominalRate) ? std::max(1.0, nominalRate) : 1.0;
    plan.targetRate = std::min(maxFrameRate, plan.sourceRate);
    // For example, a 120 fps source gives target 60, stride 2, key interval 300 and base layer 30.
    plan.stride = std::max(1, int(std::round(plan.sourceRate / plan.targetRate)));
    plan.maxKeyFrameInterval = int(5.0 * plan.targetRate);
    plan.baseLayerRate = 0.5 * plan.targetRate;
    return plan;
}

QString TranscodePlan::x265Params() const {
    return QStringLiteral("keyint=%1:bframes=3:b-adapt=0:b-pyramid=1:scenecut=0:open-gop=0:"
                          "temporal-layers=1:colorprim=bt709:transfer=bt709:colormatrix=bt709:"
                          "log-level=error")
        .arg(maxKeyFrameInterval);
}

} // namespace plindo
