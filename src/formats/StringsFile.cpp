/*
 * Parses old-style .strings text into a key-to-string map. decoded turns the bytes into text
 * according to the byte-order mark and fails on any invalid sequence. parse then drives a Reader
 * over that text: skip space and comments, read a key, then either ';' or '=' value ';'. Reader
 * holds a reference to the decoded QString and a position that only moves forward, so the text
 * must outlive it. Any step that fails makes the whole file unreadable, and a later duplicate key
 * replaces an earlier one.
 */
#include "formats/StringsFile.h"

#include <QStringDecoder>

namespace plindo {

namespace {

// A reader over the decoded text; every step either advances or fails.
class Reader {
public:
    // Keeps a reference, not a copy; parse's local string must outlive the reader.
    explicit Reader(const QString& text) : text_(text) {}

    // Skips white space and comments; false on a comment that never ends.
    bool skipSpace() {
        while (at_ < text_.size()) {
            const QChar c = text_[at_];
            if (c.isSpace()) {
                ++at_;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = text_.indexOf(QStringLiteral("*/"), at_ + 2);
                if (end < 0)
                    return false;
                at_ = end + 2;
            } else if (c == u'/' && peek(1) == u'/') {
                // A line comment stops at the newline without consuming it; the next pass skips
                // the newline as white space.
                while (at_ < text_.size() && text_[at_] != u'\n')
                    ++at_;
            } else {
                return true;
            }
        }
        return true;
    }
    bool atEnd() const { return at_ >= text_.size(); }
    bool take(QChar c) {
        if (atEnd() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }

    // Reads a quoted string or a bare word. If the next character cannot start either, the bare
    // word is empty and the read fails.
    std::optional<QString> string() {
        if (take(u'"'))
            return quoted();
        QString word;
        while (!atEnd() && isWordCharacter(text_[at_]))
            word += text_[at_++];
        if (word.isEmpty())
            return std::nullopt;
        return word;
    }

private:
    static bool isWordCharacter(QChar c) {
        // Only ASCII letters and digits count, plus the listed punctuation, so a bare word such as
        // en_US.UTF-8 reads as one string.
        return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'$' || c == u'+' ||
               c == u'/' || c == u':' || c == u'.' || c == u'-';
    }
    QChar peek(qsizetype offset) const {
        // Past the end this gives a null QChar, which matches none of the characters tested
        // against it.
        return at_ + offset < text_.size() ? text_[at_ + offset] : QChar();
    }

    std::optional<QString> quoted() {
        QString out;
        while (!atEnd()) {
            // An unescaped quote ends the string; reaching the end of the text first fails it.
            const QChar c = text_[at_++];
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out += c;
                continue;
            }
            // A backslash as the last character fails.
            if (atEnd())
                return std::nullopt;
            const QChar e = text_[at_++];
            switch (e.unicode()) {
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case 'a':
                out += QChar(7);
                break;
            case 'b':
                out += QChar(8);
                break;
            case 'f':
                out += QChar(12);
                break;
            case 'v':
                out += QChar(11);
                break;
            case 'U': {
                char16_t unit = 0;
                // Exactly four hex digits must follow \U and form one UTF-16 unit; for example,
                // \U00e9 gives é.
                for (int i = 0; i < 4; ++i) {
                    const int digit = atEnd() ? -1 : hexValue(text_[at_]);
                    if (digit < 0)
                        return std::nullopt;
                    unit = char16_t(unit * 16 + digit);
                    ++at_;
                }
                out += QChar(unit);
                break;
            }
            default:
                // One to three octal digits: \101 gives 'A' (65) and \0 gives NUL; three digits
                // can reach 511.
                if (e >= u'0' && e <= u'7') {
                    int value = e.unicode() - '0';
                    for (int i = 0; i < 2 && !atEnd() && text_[at_] >= u'0' && text_[at_] <= u'7';
                         ++i)
                        value = value * 8 + (text_[at_++].unicode() - '0');
                    out += QChar(char16_t(value));
                } else {
                    out += e; // \" \\ \' and any other character stand for themselves
                }
            }
        }
        return std::nullopt;
    }
    static int hexValue(QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    const QString& text_;
    qsizetype at_ = 0;
};

std::optional<QString> decoded(const QByteArray& data) {
    // The byte-order mark decides; without one the text is UTF-8.
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    // Only FF FE or FE FF selects UTF-16. Both no mark and a UTF-8 mark decode as UTF-8, and a
    // leading U+FEFF that is still present is removed below.
    if (data.startsWith("\xFF\xFE"))
        encoding = QStringDecoder::Utf16LE;
    else if (data.startsWith("\xFE\xFF"))
        encoding = QStringDecoder::Utf16BE;
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // Decodes the whole buffer in one call; any invalid sequence sets hasError and the file is
    // refused.
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<QVariantMap> StringsFile::parse(const QByteArray& data) {
    // The size cap applies before decoding, to the raw bytes.
    if (data.size() > maximumFileSize)
        return std::nullopt;
    const std::optional<QString> text = decoded(data);
    if (!text)
        return std::nullopt;
    Reader reader(*text);
    QVariantMap entries;
    for (;;) {
        if (!reader.skipSpace())
            return std::nullopt;
        // The map is returned only at the end of the text after complete entries; empty input
        // gives an empty map.
        if (reader.atEnd())
            return entries;
        const std::optional<QString> key = reader.string();
        if (!key || !reader.skipSpace())
            return std::nullopt;
        // `"key";` maps the key to itself.
        if (reader.take(u';')) {
            entries.insert(*key, *key);
            continue;
        }
        if (!reader.take(u'=') || !reader.skipSpace())
            return std::nullopt;
        const std::optional<QString> value = reader.string();
        if (!value || !reader.skipSpace() || !reader.take(u';'))
            return std::nullopt;
        // insert replaces, so the last of several duplicate keys wins.
        entries.insert(*key, *value);
    }
}

} // namespace plindo
