/*
 * Entry point for reading and writing property lists as Qt values. parse caps the input size, then
 * chooses binary or XML by the eight-byte magic. Binary input goes through
 * PlistVariant::readBinary's checks; XML input goes through a byte scan that rejects NUL and
 * bounds the nesting before libplist parses it. Both paths end in PlistVariant::toVariant with its
 * depth and node limits. The writers build a tree from the value and serialise it, giving nothing
 * when no tree can be built.
 */
#include "formats/PropertyList.h"

#include "formats/PlistVariant.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>

namespace plindo {

namespace {

bool looksBinary(const QByteArray& data) {
    return data.startsWith("bplist00");
}

// libplist's XML reader nests recursively; refuse documents nested deeper than the cap before
// handing them over, so a hostile file cannot exhaust the stack.
bool xmlNestingWithinCap(const QByteArray& data) {
    // libplist asserts that its strings hold no NUL character: refuse raw NUL bytes and
    // character references to NUL.
    if (data.contains('\0'))
        return false;
    // Matches decimal references made only of zeros and hexadecimal ones with only zeros or no
    // digits, such as &#0;, &#000; or &#x0;.
    static const QRegularExpression nulReference(QStringLiteral("&#([xX]0*|0+);"));
    // Latin-1 maps each byte to one character, so the search runs over the raw bytes whatever the
    // document's encoding.
    if (QString::fromLatin1(data).contains(nulReference))
        return false;
    int depth = 0;
    const char* p = data.constData();
    const char* end = p + data.size();
    // Counts only opening and closing dict and array tags, matched by prefix; self-closing ones
    // such as <dict/> leave the depth unchanged. For example, <array><dict> reaches depth 2.
    for (; p < end; ++p) {
        if (*p != '<')
            continue;
        const char* tag = p + 1;
        const bool closing = tag < end && *tag == '/';
        if (closing)
            ++tag;
        auto is = [&](const char* name, size_t length) {
            return static_cast<size_t>(end - tag) >= length && memcmp(tag, name, length) == 0;
        };
        if (!(is("dict", 4) || is("array", 5)))
            continue;
        const char* close = static_cast<const char*>(memchr(tag, '>', end - tag));
        const bool selfClosing = close && close > tag && close[-1] == '/';
        if (closing)
            --depth;
        else if (!selfClosing && ++depth > PropertyList::maximumDepth)
            return false;
    }
    return true;
}

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray& data) {
    if (data.isEmpty() || data.size() > maximumFileSize)
        return std::nullopt;
    PlistHandle root;
    if (looksBinary(data)) {
        root = PlistVariant::readBinary(data, maximumDepth);
    } else if (xmlNestingWithinCap(data)) {
        plist_t raw = nullptr;
        plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &raw);
        root.reset(raw);
    }
    if (!root)
        return std::nullopt;
    return PlistVariant::toVariant(root.get());
}

std::optional<QVariant> PropertyList::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > maximumFileSize)
        return std::nullopt;
    // Reads one byte past the cap, so a file that grew after the size check arrives too large and
    // parse refuses it.
    return parse(file.read(maximumFileSize + 1));
}

std::optional<QByteArray> PropertyList::toBinary(const QVariant& value) {
    const PlistHandle root = PlistVariant::fromVariant(value);
    // A null tree means the value nested too deep.
    return root ? PlistVariant::binary(root.get()) : std::nullopt;
}

std::optional<QByteArray> PropertyList::toXml(const QVariant& value) {
    const PlistHandle root = PlistVariant::fromVariant(value);
    return root ? PlistVariant::xml(root.get()) : std::nullopt;
}

} // namespace plindo
