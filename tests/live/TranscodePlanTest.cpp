/*
 * Checks the frame-rate plan derived from a source rate and the x265 parameter string built from
 * it. The rate cases expect the target capped at 60 and clamped to at least 1, the stride as the
 * source over the target rounded (90 / 60 = 1.5 gives 2), the base layer at half the target, and a
 * key frame interval of five times the target truncated (29.97 gives 149.85, so 149).
 */
#include "live/TranscodePlan.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace plindo {
namespace {

struct RateCase {
    double source;
    double target;
    int stride;
    double baseLayer;
    int keyFrameInterval;
};

class TranscodePlanRates : public testing::TestWithParam<RateCase> {};

TEST_P(TranscodePlanRates, TargetStrideBaseLayerAndKeyFrames) {
    const RateCase c = GetParam();
    const TranscodePlan plan = TranscodePlan::forSourceRate(c.source);
    EXPECT_DOUBLE_EQ(plan.targetRate, c.target);
    EXPECT_EQ(plan.stride, c.stride);
    EXPECT_DOUBLE_EQ(plan.baseLayerRate, c.baseLayer);
    EXPECT_EQ(plan.maxKeyFrameInterval, c.keyFrameInterval);
}

// The last two cases expect a 0.5 and a 0 source to give the same plan as a source of 1.
INSTANTIATE_TEST_SUITE_P(Rates, TranscodePlanRates,
                         testing::Values(RateCase{240, 60, 4, 30, 300},
                                         RateCase{120, 60, 2, 30, 300},
                                         RateCase{90, 60, 2, 30, 300}, // 1.5 rounds away from zero
                                         RateCase{30, 30, 1, 15, 150}, RateCase{24, 24, 1, 12, 120},
                                         RateCase{29.97, 29.97, 1, 14.985, 149},
                                         RateCase{0.5, 1, 1, 0.5, 5}, // below 1 counts as 1
                                         RateCase{0, 1, 1, 0.5, 5}));

TEST(TranscodePlan, EncoderParametersCarryKeyFrameIntervalAndTemporalLayers) {
    const QString params = TranscodePlan::forSourceRate(29.97).x265Params();
    // The trailing colon proves that keyint is followed by another setting and is exactly 149, not
    // a longer number that starts with it.
    EXPECT_TRUE(params.contains(QStringLiteral("keyint=149:")));
    // Each setting must be a whole colon-separated entry, so a longer value with the same prefix
    // does not pass.
    for (const char* setting :
         {"temporal-layers=1", "b-adapt=0", "bframes=3", "scenecut=0", "open-gop=0",
          "colorprim=bt709", "transfer=bt709", "colormatrix=bt709"})
        EXPECT_TRUE(params.split(':').contains(QString::fromLatin1(setting))) << setting;
}

} // namespace
} // namespace plindo
