/*
 * Images sit in a list ordered by recent use and are found through a hash of list iterators, so
 * lookup, promotion and eviction need no search.
 */
#include "core/ImageCache.h"

namespace plindo {

ImageCache::ImageCache(int countLimit, qint64 costLimit)
    : countLimit_(countLimit), costLimit_(costLimit) {}

void ImageCache::remove(std::list<Entry>::iterator it) {
    totalCost_ -= it->cost;
    index_.remove(it->key);
    entries_.erase(it);
}

void ImageCache::insert(const QString& key, const QImage& image, qint64 cost) {
    // Replacing a key drops the old entry first, so a rejected replacement leaves the key absent.
    if (auto found = index_.constFind(key); found != index_.constEnd())
        remove(*found);
    cost = std::max<qint64>(0, cost);
    if (cost > costLimit_ || countLimit_ <= 0)
        return;
    entries_.push_front({key, image, cost});
    index_.insert(key, entries_.begin());
    totalCost_ += cost;
    // Evicts from the back, the least recently used end. With a cost limit of 100 holding 60 and
    // then 30, inserting 50 evicts only the 60.
    while (count() > countLimit_ || totalCost_ > costLimit_)
        remove(std::prev(entries_.end()));
}

std::optional<QImage> ImageCache::object(const QString& key) {
    const auto found = index_.constFind(key);
    if (found == index_.constEnd())
        return std::nullopt;
    entries_.splice(entries_.begin(), entries_, *found);
    return entries_.front().image;
}

} // namespace plindo
