/*
 * Recognizes osascript's single accepted statement by moving one cursor over the text. Scanner
 * provides blank skipping, case-insensitive whole-word keywords and a double-quoted literal.
 * parseDoShellScript calls these in the statement's fixed order and refuses at the first mismatch.
 */
#include "OsaScriptParser.h"

#include <QStringList>

namespace plindo::host {

namespace {

// Scanner holds only a reference to the text, so the string must outlive the scanner.
class Scanner {
public:
    explicit Scanner(const QString& text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    // Skips spaces and tabs; true when at least one was skipped.
    bool skipBlanks() {
        const qsizetype start = pos_;
        while (!atEnd() && (text_[pos_] == QLatin1Char(' ') || text_[pos_] == QLatin1Char('\t')))
            ++pos_;
        return pos_ > start;
    }

    // Takes a keyword that is not followed by another letter.
    bool keyword(QLatin1String word) {
        // Checked first so that mid() never reads past the end of the text; on failure the
        // position is left unchanged.
        if (text_.size() - pos_ < word.size())
            return false;
        if (QStringView(text_).mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = pos_ + word.size();
        // A keyword must end at a word boundary, e.g. "do" against "doshell" or "do_x" fails, so
        // keywords need blanks between them.
        if (end < text_.size() && (text_[end].isLetterOrNumber() || text_[end] == QLatin1Char('_')))
            return false;
        pos_ = end;
        return true;
    }

    // The literal's text comes back with escapes undone, e.g. "echo \"hi\"" yields echo "hi". On
    // failure the position stays wherever scanning stopped, which is harmless because the caller
    // then gives up.
    std::optional<QString> stringLiteral() {
        if (atEnd() || text_[pos_] != QLatin1Char('"'))
            return std::nullopt;
        ++pos_;
        QString value;
        while (!atEnd()) {
            const QChar c = text_[pos_++];
            if (c == QLatin1Char('"'))
                return value;
            if (c == QLatin1Char('\\')) {
                if (atEnd())
                    return std::nullopt;
                const QChar escaped = text_[pos_++];
                if (escaped != QLatin1Char('"') && escaped != QLatin1Char('\\'))
                    return std::nullopt;
                value += escaped;
                continue;
            }
            value += c;
        }
        return std::nullopt; // unterminated
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
};

} // namespace

std::optional<QString> parseDoShellScript(const QString& statement) {
    Scanner s(statement);
    s.skipBlanks();
    // The skipBlanks() calls inside the chain must return true, so at least one blank is required
    // between words; leading blanks are optional.
    if (!s.keyword(QLatin1String("do")) || !s.skipBlanks() || !s.keyword(QLatin1String("shell")) ||
        !s.skipBlanks() || !s.keyword(QLatin1String("script")) || !s.skipBlanks())
        return std::nullopt;
    std::optional<QString> command = s.stringLiteral();
    if (!command || !s.skipBlanks() || !s.keyword(QLatin1String("with")) || !s.skipBlanks() ||
        !s.keyword(QLatin1String("administrator")) || !s.skipBlanks() ||
        !s.keyword(QLatin1String("privileges")))
        return std::nullopt;
    // Trailing blanks are optional; any other text left over, such as a second statement, refuses
    // the whole statement.
    s.skipBlanks();
    if (!s.atEnd())
        return std::nullopt;
    return command;
}

} // namespace plindo::host
