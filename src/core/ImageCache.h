#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <list>
#include <optional>

namespace plindo {

// A least-recently-used cache of images under two limits at once: a number of entries and a total
// cost. Each entry is charged the cost it is inserted with; inserting evicts the least recently
// used entries until both limits hold again, and an entry costlier than the whole budget is not
// kept. Not thread-safe: its owner guards it.
class ImageCache {
public:
    ImageCache(int countLimit, qint64 costLimit);

    void insert(const QString& key, const QImage& image, qint64 cost);
    // The image under `key`, now the most recently used; nothing when absent.
    std::optional<QImage> object(const QString& key);

    int count() const { return int(index_.size()); }
    qint64 totalCost() const { return totalCost_; }

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost;
    };
    void remove(std::list<Entry>::iterator it);

    int countLimit_;
    qint64 costLimit_;
    qint64 totalCost_ = 0;
    std::list<Entry> entries_; // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
};

} // namespace plindo
