// The image store's cache: least recently used entries go first, until both the entry limit and
// the cost limit hold.
#include "core/ImageCache.h"

#include <gtest/gtest.h>
#include <vector>

using namespace plindo;

namespace {

// Builds a one-row image; its byte size plays no part because each insert passes its own cost.
QImage image(int width) {
    QImage i(width, 1, QImage::Format_RGB32);
    i.fill(Qt::gray);
    return i;
}

} // namespace

// Each case replays its steps on a fresh cache, then checks which keys survive, their summed cost,
// and that the count equals the kept list. For example, with limits 10 and 100, costs 30, 30 and
// 30 followed by 70 total 160, so a and then b go, leaving 30 + 70 = 100.
TEST(ImageCache, theLeastRecentlyUsedEntriesGoUntilBothLimitsHold) {
    struct Step {
        const char* key; // inserted, or read when cost is negative
        qint64 cost;
    };
    const struct {
        const char* name;
        int countLimit;
        qint64 costLimit;
        std::vector<Step> steps;
        std::vector<const char*> kept;
        std::vector<const char*> gone;
        qint64 totalCost;
    } cases[] = {
        {"count", 2, 1000, {{"a", 1}, {"b", 1}, {"c", 1}}, {"b", "c"}, {"a"}, 2},
        {"cost", 10, 100, {{"a", 40}, {"b", 40}, {"c", 40}}, {"b", "c"}, {"a"}, 80},
        {"a read makes it recent",
         2,
         1000,
         {{"a", 1}, {"b", 1}, {"a", -1}, {"c", 1}},
         {"a", "c"},
         {"b"},
         2},
        {"one costly entry pushes out several",
         10,
         100,
         {{"a", 30}, {"b", 30}, {"c", 30}, {"d", 70}},
         {"c", "d"},
         {"a", "b"},
         100},
        {"costlier than the whole budget is not kept",
         10,
         100,
         {{"a", 30}, {"b", 101}},
         {"a"},
         {"b"},
         30},
        {"inserting a key again replaces its cost",
         10,
         100,
         {{"a", 60}, {"a", 10}, {"b", 80}},
         {"a", "b"},
         {},
         90},
        {"cheap entries are charged what they cost",
         400,
         1000,
         {{"a", 1}, {"b", 1}, {"c", 990}},
         {"a", "b", "c"},
         {},
         992},
    };
    for (const auto& c : cases) {
        ImageCache cache(c.countLimit, c.costLimit);
        for (const Step& step : c.steps) {
            // A negative cost marks a read, which makes that key the most recently used, as the
            // third case relies on.
            if (step.cost < 0)
                cache.object(step.key);
            else
                cache.insert(step.key, image(8), step.cost);
        }
        // Reading kept keys here also refreshes them, which cannot change the outcome because no
        // inserts follow.
        for (const char* key : c.kept)
            EXPECT_TRUE(cache.object(key)) << c.name << ": " << key;
        for (const char* key : c.gone)
            EXPECT_FALSE(cache.object(key)) << c.name << ": " << key;
        EXPECT_EQ(cache.totalCost(), c.totalCost) << c.name;
        EXPECT_EQ(cache.count(), int(c.kept.size())) << c.name;
    }
}
