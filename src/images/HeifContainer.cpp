/*
 * Finds a HEIF file's primary picture and gathers its coded HEVC data, transforms, colour matrix
 * and optional alpha picture without decoding any pixels. primaryPicture splits the file into
 * top-level boxes, then splits the 'meta' box into its children, and hands 'iinf', 'iloc', 'iref',
 * 'idat' and the 'iprp' and 'ipco' lists to an Items value, which resolves an item's type,
 * properties and bytes. Every box body is a QByteArrayView into the caller's QByteArray, so the
 * file must outlive every Box, Items and Reader made from it; only item data and hvcC
 * configurations are copied out. Parsing is bounded by maxBoxes, maxExtents, maxDataSize and
 * maxPixels, and a malformed or unsupported structure gives nothing rather than a partial picture.
 */
#include "images/HeifContainer.h"

#include <QByteArrayView>
#include <QHash>

namespace plindo {

namespace {

// Packs four characters big-endian into the value the box readers produce, so fourcc("meta")
// equals the 32-bit type read from a 'meta' header. Being constexpr, it can also label switch
// cases.
constexpr quint32 fourcc(const char (&code)[5]) {
    return quint32(quint8(code[0])) << 24 | quint32(quint8(code[1])) << 16 |
           quint32(quint8(code[2])) << 8 | quint32(quint8(code[3]));
}

// Big-endian fields from a byte range; a read past the end sets `ok` to false and gives 0.
struct Reader {
    QByteArrayView bytes;
    qsizetype pos = 0;
    bool ok = true;

    // Reads `size` bytes, most significant first: the bytes 01 02 give 258. Once ok is false,
    // every later read gives 0 without moving, so callers can read a run of fields and check ok
    // once. A size of 0 reads nothing and gives 0, which lets fields of width 0 pass through.
    quint64 read(int size) {
        if (!ok || size < 0 || size > 8 || bytes.size() - pos < size) {
            ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(bytes[pos++]);
        return value;
    }
    quint32 u8() { return quint32(read(1)); }
    quint32 u16() { return quint32(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    // Empty after a failed read.
    QByteArrayView rest() const { return ok ? bytes.sliced(pos) : QByteArrayView(); }
};

struct Box {
    quint32 type;
    QByteArrayView body;
};

// The boxes laid end to end in `data`; nothing when a header does not fit.
std::optional<QList<Box>> boxesIn(QByteArrayView data) {
    QList<Box> boxes;
    Reader r{data};
    // Each header is a 32-bit size and a 32-bit type. Size 1 means a 64-bit size follows, and size
    // 0 means the box runs to the end of the data. For example, a header of size 16 and type
    // 'ftyp' gives an 8-byte body, and the next box starts 16 bytes later.
    while (r.pos < data.size()) {
        const qsizetype start = r.pos;
        quint64 size = r.u32();
        const quint32 type = r.u32();
        if (size == 1)
            size = r.read(8);
        else if (size == 0)
            size = quint64(data.size() - start);
        const qsizetype header = r.pos - start;
        // The size must cover its own header and fit in what remains, so every box moves the
        // position forward by at least 8 bytes and the loop ends. A header cut short fails, and a
        // box beyond maxBoxes fails.
        if (!r.ok || size < quint64(header) || size > quint64(data.size() - start) ||
            boxes.size() >= HeifContainer::maxBoxes)
            return std::nullopt;
        boxes.append({type, data.sliced(r.pos, qsizetype(size) - header)});
        r.pos = start + qsizetype(size);
    }
    return boxes;
}

// Gives the first box of the type; later boxes of the same type are ignored.
const Box* find(const QList<Box>& boxes, quint32 type) {
    for (const Box& box : boxes) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

// A full box: version, flags, then the payload.
struct FullBox {
    int version = 0;
    quint32 flags = 0;
    Reader payload;
};

std::optional<FullBox> fullBox(QByteArrayView body) {
    Reader r{body};
    const quint32 word = r.u32();
    if (!r.ok)
        return std::nullopt;
    // The top 8 bits are the version and the low 24 the flags; the payload reader starts after
    // those four bytes.
    return FullBox{int(word >> 24), word & 0xffffff, Reader{body.sliced(4)}};
}

struct Extent {
    quint64 offset;
    quint64 length;
};

struct Location {
    int constructionMethod = 0;
    QList<Extent> extents;
};

std::optional<Location> locationOf(QByteArrayView iloc, quint32 item) {
    // Scans the 'iloc' box for `item`. Every entry before the match is still parsed, so the reader
    // stays aligned. Each extent's absolute offset is its base plus its offset, refused if the sum
    // would overflow 64 bits. An item whose data lies in another file, or an item not found, gives
    // nothing.
    auto box = fullBox(iloc);
    if (!box || box->version > 2)
        return std::nullopt;
    Reader& r = box->payload;
    const quint32 sizes = r.u16();
    // Field widths come from nibbles of the first 16 bits: with 0x4400, offsets and lengths are 4
    // bytes wide and there is no base offset.
    const int offsetSize = int(sizes >> 12), lengthSize = int(sizes >> 8 & 15),
              baseOffsetSize = int(sizes >> 4 & 15);
    const int indexSize = box->version >= 1 ? int(sizes & 15) : 0;
    // Versions 0 and 1 use 16-bit counts and item ids; version 2 uses 32-bit ones.
    const quint32 count = box->version < 2 ? r.u16() : r.u32();
    for (quint32 i = 0; i < count && r.ok; ++i) {
        const quint32 id = box->version < 2 ? r.u16() : r.u32();
        Location location;
        if (box->version >= 1)
            location.constructionMethod = int(r.u16() & 15);
        const quint32 dataReference = r.u16();
        const quint64 base = r.read(baseOffsetSize);
        const quint32 extents = r.u16();
        // Checked before the extent loop, so a claimed count cannot drive a long loop or a large
        // list.
        if (extents > quint32(HeifContainer::maxExtents))
            return std::nullopt;
        for (quint32 e = 0; e < extents && r.ok; ++e) {
            // Skips the extent index, whose width is 0 before version 1.
            r.read(indexSize);
            const quint64 offset = r.read(offsetSize);
            const quint64 length = r.read(lengthSize);
            if (offset > ~quint64(0) - base)
                return std::nullopt;
            location.extents.append({base + offset, length});
        }
        if (r.ok && id == item) {
            if (dataReference != 0) // data in another file
                return std::nullopt;
            return location;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> dataOf(const Location& location, QByteArrayView file,
                                 QByteArrayView idat) {
    QByteArrayView source;
    // Method 0 takes the extents from the whole file and method 1 from the 'idat' body; any other
    // method fails.
    if (location.constructionMethod == 0)
        source = file;
    else if (location.constructionMethod == 1)
        source = idat;
    else
        return std::nullopt;
    QByteArray data;
    for (const Extent& extent : location.extents) {
        // A length of zero means "to the end"; nothing we read is written that way.
        if (extent.length == 0 || extent.offset > quint64(source.size()) ||
            extent.length > quint64(source.size()) - extent.offset ||
            extent.length > quint64(HeifContainer::maxDataSize - data.size()))
            return std::nullopt;
        data.append(source.sliced(qsizetype(extent.offset), qsizetype(extent.length)));
    }
    // An item with no extents has no data and fails.
    if (data.isEmpty())
        return std::nullopt;
    return data;
}

// The item's type and whether it is protected, from 'iinf'.
std::optional<quint32> itemType(QByteArrayView iinf, quint32 item) {
    // Skips the entry count (16 bits in version 0, 32 otherwise) and reads the rest as 'infe'
    // boxes. Only 'infe' versions 2 and up carry an item type, so older entries are passed over. A
    // protected item gives nothing, as does an item that is not listed.
    auto box = fullBox(iinf);
    if (!box)
        return std::nullopt;
    Reader& r = box->payload;
    if (box->version == 0)
        r.u16();
    else
        r.u32();
    const auto entries = boxesIn(r.rest());
    if (!r.ok || !entries)
        return std::nullopt;
    for (const Box& entry : *entries) {
        if (entry.type != fourcc("infe"))
            continue;
        auto infe = fullBox(entry.body);
        if (!infe || infe->version < 2)
            continue;
        Reader& e = infe->payload;
        const quint32 id = infe->version == 2 ? e.u16() : e.u32();
        const quint32 protection = e.u16();
        const quint32 type = e.u32();
        if (e.ok && id == item)
            return protection == 0 ? std::optional<quint32>(type) : std::nullopt;
    }
    return std::nullopt;
}

struct Association {
    int index; // 1-based into 'ipco'
    bool essential;
};

// The properties associated with `item`, in order, from every 'ipma' box.
std::optional<QList<Association>> associationsOf(const QList<Box>& iprp, quint32 item) {
    // Parses every entry of every 'ipma' box so the reader stays aligned, but keeps only the
    // entries for `item`. Flag bit 0 selects 16-bit associations; the top bit of each is the
    // essential flag and the rest is the index. For example, the byte 0x83 gives index 3,
    // essential.
    QList<Association> found;
    for (const Box& ipma : iprp) {
        if (ipma.type != fourcc("ipma"))
            continue;
        auto box = fullBox(ipma.body);
        if (!box)
            return std::nullopt;
        Reader& r = box->payload;
        const quint32 count = r.u32();
        for (quint32 i = 0; i < count && r.ok; ++i) {
            const quint32 id = box->version < 1 ? r.u16() : r.u32();
            const quint32 n = r.u8();
            for (quint32 a = 0; a < n && r.ok; ++a) {
                const bool wide = box->flags & 1;
                const quint32 value = wide ? r.u16() : r.u8();
                const quint32 top = wide ? 0x8000 : 0x80;
                if (id == item)
                    found.append({int(value & (top - 1)), (value & top) != 0});
            }
        }
        if (!r.ok)
            return std::nullopt;
    }
    return found;
}

// The references of `type` in the file's 'iref' box, each as (from, to).
std::optional<QList<std::pair<quint32, quint32>>> referencesOf(const Box* iref, quint32 type) {
    QList<std::pair<quint32, quint32>> found;
    // A missing 'iref' means no references: an empty list, not a failure.
    if (!iref)
        return found;
    auto box = fullBox(iref->body);
    if (!box)
        return std::nullopt;
    const auto references = boxesIn(box->payload.rest());
    if (!references)
        return std::nullopt;
    for (const Box& reference : *references) {
        if (reference.type != type)
            continue;
        // Each child box of 'iref' is one reference group: a from id, a 16-bit count and that many
        // to ids. Ids are 16 bits wide in version 0 and 32 bits in later versions.
        Reader r{reference.body};
        const quint32 from = box->version == 0 ? r.u16() : r.u32();
        const quint32 count = r.u16();
        for (quint32 i = 0; i < count && r.ok; ++i)
            found.append({from, box->version == 0 ? r.u16() : r.u32()});
        // The running total across all groups is capped at maxBoxes.
        if (!r.ok || found.size() > HeifContainer::maxBoxes)
            return std::nullopt;
    }
    return found;
}

bool isAlphaUrn(const Box& property) {
    // The 'auxC' body is four version and flag bytes followed by the URN, and only the URN's
    // prefix is compared. A body of four bytes or fewer is never alpha.
    if (property.type != fourcc("auxC") || property.body.size() <= 4)
        return false;
    const QByteArrayView urn = property.body.sliced(4);
    return urn.startsWith("urn:mpeg:hevc:2015:auxid:1") ||
           urn.startsWith("urn:mpeg:mpegB:cicp:systems:auxiliary:alpha");
}

// The auxiliary item that holds `item`'s transparency ('auxl' reference, alpha 'auxC'): none
// (0), its id, or nothing when the boxes cannot be read or there are several.
std::optional<quint32> alphaItemOf(const Box* iref, quint32 item, const QList<Box>& properties,
                                   const QList<Box>& iprp) {
    // An item with an 'auxl' reference to the picture counts as its alpha only if one of its
    // properties is an alpha 'auxC'. Two different candidates give nothing, while the same item
    // matching twice is accepted. Property indices out of range are skipped here rather than
    // refused.
    const auto references = referencesOf(iref, fourcc("auxl"));
    if (!references)
        return std::nullopt;
    quint32 found = 0;
    for (const auto& [from, to] : *references) {
        if (to != item)
            continue;
        const auto associations = associationsOf(iprp, from);
        if (!associations)
            return std::nullopt;
        for (const Association& a : *associations) {
            if (a.index < 1 || a.index > properties.size() || !isAlphaUrn(properties[a.index - 1]))
                continue;
            if (found != 0 && found != from)
                return std::nullopt;
            found = from;
        }
    }
    return found;
}

// The items the file's 'iref' box lists as `type` references from `item`, in order.
std::optional<QList<quint32>> referencesFrom(const Box* iref, quint32 type, quint32 item) {
    // Keeps the order of 'iref', which fixes the order of a grid's tiles.
    const auto references = referencesOf(iref, type);
    if (!references)
        return std::nullopt;
    QList<quint32> to;
    for (const auto& [from, target] : *references) {
        if (from == item)
            to.append(target);
    }
    return to;
}

// The boxes of a file's 'meta' box that locate and describe its items.
struct Items {
    QByteArrayView file;
    QList<Box> properties; // 'ipco', in order
    // All the boxes inside 'iprp', among them the 'ipma' boxes that the association lookups scan.
    QList<Box> iprp;
    // These point into the meta box list that primaryPicture holds, so Items must not outlive that
    // list. iref may be null; iinf and iloc are checked to be non-null before any lookup.
    const Box* iinf = nullptr;
    const Box* iloc = nullptr;
    const Box* iref = nullptr;
    // Empty when the file has no 'idat', so construction method 1 then finds no bytes and fails.
    QByteArrayView idat;

    std::optional<QByteArray> data(quint32 item) const {
        const auto location = locationOf(iloc->body, item);
        if (!location)
            return std::nullopt;
        return dataOf(*location, file, idat);
    }

    // Reads the item's properties into `picture` (transforms, colour) and `tile` (the coded
    // picture's configuration); nothing when one of them changes the picture in a way this
    // reader does not apply.
    bool readProperties(quint32 item, HeifContainer::Picture* picture,
                        HeifContainer::Tile* tile) const {
        // Walks the item's properties in association order. hvcC is copied into the tile, irot and
        // imir append transforms in the order they appear, and an nclx colr sets the matrix; size,
        // pixel, aspect and auxiliary properties are accepted with no effect. Index 0 is skipped,
        // and an index past the end of ipco fails. Any other property fails when marked essential,
        // and clap fails even when it is not. When a tile is given, success also needs a
        // configuration.
        const auto associations = associationsOf(iprp, item);
        if (!associations)
            return false;
        for (const Association& a : *associations) {
            if (a.index == 0)
                continue;
            if (a.index > properties.size())
                return false;
            const Box& property = properties[a.index - 1];
            Reader r{property.body};
            switch (property.type) {
            case fourcc("hvcC"):
                if (!tile)
                    return false;
                tile->configuration = property.body.toByteArray();
                break;
            case fourcc("irot"):
            case fourcc("imir"):
                if (!picture)
                    return false; // a turned tile inside a grid
                // Keeps the low two bits of irot and the low bit of imir.
                picture->transforms.append(
                    property.type == fourcc("irot")
                        ? HeifContainer::Transform{HeifContainer::Transform::rotate,
                                                   int(r.u8() & 3)}
                        : HeifContainer::Transform{HeifContainer::Transform::mirror,
                                                   int(r.u8() & 1)});
                break;
            case fourcc("colr"):
                // A colour box that is not nclx, or one seen without a picture, is passed over.
                if (picture && r.u32() == fourcc("nclx")) {
                    r.u16(); // colour primaries
                    r.u16(); // transfer characteristics
                    const int coefficients = int(r.u16());
                    const bool fullRange = (r.u8() & 0x80) != 0;
                    if (r.ok)
                        picture->matrix = HeifContainer::ColourMatrix{coefficients, fullRange};
                }
                break;
            case fourcc("ispe"):
            case fourcc("pixi"):
            case fourcc("pasp"):
            case fourcc("auxC"):
                break;
            default:
                // A crop, a layer selection or anything else that changes what is shown.
                if (a.essential || property.type == fourcc("clap"))
                    return false;
                break;
            }
            // A truncated irot, imir or colr body fails the item.
            if (!r.ok)
                return false;
        }
        return !tile || !tile->configuration.isEmpty();
    }

    std::optional<HeifContainer::Tile> tile(quint32 item) const {
        // A grid tile must itself be an hvc1 item. Passing no picture makes any transform on the
        // tile fail.
        if (itemType(iinf->body, item) != fourcc("hvc1"))
            return std::nullopt;
        HeifContainer::Tile tile;
        if (!readProperties(item, nullptr, &tile))
            return std::nullopt;
        auto coded = data(item);
        if (!coded)
            return std::nullopt;
        tile.data = std::move(*coded);
        return tile;
    }

    // The coded form of `item`, a single HEVC picture or a grid of them; its transforms and
    // colour go into `picture`, and an item that has transforms without one is not read.
    std::optional<HeifContainer::Coded> coded(quint32 item, HeifContainer::Picture* picture) const {
        // An hvc1 item becomes a single tile. A grid item's own data is a descriptor: a version
        // byte, a flags byte whose bit 0 selects 32-bit over 16-bit dimensions, rows minus one,
        // columns minus one, then the output width and height. Its 'dimg' references give the
        // tiles in order.
        HeifContainer::Coded coded;
        const std::optional<quint32> type = itemType(iinf->body, item);
        if (type == fourcc("hvc1")) {
            HeifContainer::Tile tile;
            if (!readProperties(item, picture, &tile))
                return std::nullopt;
            auto bytes = data(item);
            if (!bytes)
                return std::nullopt;
            tile.data = std::move(*bytes);
            coded.tiles.append(std::move(tile));
            return coded;
        }
        if (type != fourcc("grid") || !readProperties(item, picture, nullptr))
            return std::nullopt;

        const auto descriptor = data(item);
        if (!descriptor)
            return std::nullopt;
        Reader grid{*descriptor};
        const quint32 version = grid.u8();
        const int fieldSize = (grid.u8() & 1) ? 4 : 2;
        // Stored minus one, so a byte of 1 gives 2 rows.
        coded.rows = int(grid.u8()) + 1;
        coded.columns = int(grid.u8()) + 1;
        const quint64 width = grid.read(fieldSize);
        const quint64 height = grid.read(fieldSize);
        // Each dimension is at most 32 bits wide, so the product fits in 64 bits before it is
        // compared with maxPixels.
        if (!grid.ok || version != 0 || width == 0 || height == 0 ||
            width * height > HeifContainer::maxPixels)
            return std::nullopt;
        coded.width = int(width);
        coded.height = int(height);
        const auto tileItems = referencesFrom(iref, fourcc("dimg"), item);
        // A 2×2 grid needs exactly four 'dimg' references.
        if (!tileItems || tileItems->size() != coded.rows * coded.columns)
            return std::nullopt;
        for (quint32 tileItem : *tileItems) {
            auto codedTile = tile(tileItem);
            if (!codedTile)
                return std::nullopt;
            coded.tiles.append(std::move(*codedTile));
        }
        return coded;
    }
};

} // namespace

std::optional<HeifContainer::Picture> HeifContainer::primaryPicture(const QByteArray& file) {
    const auto top = boxesIn(file);
    if (!top)
        return std::nullopt;
    const Box* metaBox = find(*top, fourcc("meta"));
    // 'meta' is a full box; its four version and flag bytes are skipped before its children are
    // split.
    if (!metaBox || metaBox->body.size() < 4)
        return std::nullopt;
    const auto meta = boxesIn(metaBox->body.sliced(4));
    if (!meta)
        return std::nullopt;

    const Box* hdlr = find(*meta, fourcc("hdlr"));
    const Box* pitm = find(*meta, fourcc("pitm"));
    const Box* iprpBox = find(*meta, fourcc("iprp"));
    Items items;
    items.file = file;
    items.iinf = find(*meta, fourcc("iinf"));
    items.iloc = find(*meta, fourcc("iloc"));
    items.iref = find(*meta, fourcc("iref"));
    if (const Box* idat = find(*meta, fourcc("idat")))
        items.idat = idat->body;
    // hdlr, pitm, iinf, iloc and iprp are required; iref and idat are optional.
    if (!hdlr || !pitm || !items.iinf || !items.iloc || !iprpBox)
        return std::nullopt;
    Reader handler{hdlr->body};
    handler.u32(); // version and flags
    handler.u32(); // pre_defined
    // The handler type is the third word, after version and flags and after pre_defined; anything
    // other than 'pict' is not an image.
    if (handler.u32() != fourcc("pict") || !handler.ok)
        return std::nullopt;

    auto primaryBox = fullBox(pitm->body);
    if (!primaryBox)
        return std::nullopt;
    // The item id is 16 bits in version 0 and 32 bits in later versions.
    const quint32 primary =
        primaryBox->version == 0 ? primaryBox->payload.u16() : primaryBox->payload.u32();
    if (!primaryBox->payload.ok)
        return std::nullopt;

    auto iprp = boxesIn(iprpBox->body);
    if (!iprp)
        return std::nullopt;
    const Box* ipco = find(*iprp, fourcc("ipco"));
    if (!ipco)
        return std::nullopt;
    auto properties = boxesIn(ipco->body);
    if (!properties)
        return std::nullopt;
    items.iprp = std::move(*iprp);
    items.properties = std::move(*properties);
    // Alpha is resolved before the picture is read, so a file with several alpha candidates fails
    // before any data is copied.
    const std::optional<quint32> alpha =
        alphaItemOf(items.iref, primary, items.properties, items.iprp);
    if (!alpha)
        return std::nullopt;

    Picture picture;
    auto coded = items.coded(primary, &picture);
    if (!coded)
        return std::nullopt;
    // Assigns only the Coded part of the picture, leaving the transforms and matrix that
    // readProperties filled in.
    static_cast<Coded&>(picture) = std::move(*coded);
    if (*alpha != 0) {
        // Transparency stored premultiplied ('prem' from the picture to its alpha) is libheif's.
        const auto premultiplied = referencesFrom(items.iref, fourcc("prem"), primary);
        if (!premultiplied || premultiplied->contains(*alpha))
            return std::nullopt;
        // The alpha is read without a Picture, so any transform on it makes the file fail.
        picture.alpha = items.coded(*alpha, nullptr);
        if (!picture.alpha)
            return std::nullopt;
    }
    return picture;
}

} // namespace plindo
