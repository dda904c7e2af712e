/*
 * Reads and rewrites only the `image=` lines of swaylock's config. `imageLine` builds a line
 * swaylock's shell expansion cannot turn into a command. `withImageLine` splices that line in
 * place of the existing image lines, and `setImage` reads the file, keeps its mode and writes it
 * atomically. `imageIn` and `unquoted` read back the first output-less line, undoing shell quoting
 * and refusing anything that needs expansion.
 */
#include "platform/wlroots/SwaylockConfig.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

namespace plindo::wlroots {

namespace {

const QLatin1String imageKey("image=");

bool isImageLine(const QString& line) {
    // Leading whitespace is allowed, but "image =" with a space is not an image line.
    return line.trimmed().startsWith(imageKey);
}

} // namespace

bool SwaylockConfig::isPlainWord(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('~')))
        return false;
    for (const QChar c : path) {
        if (c.isLetterOrNumber())
            continue;
        // ':' is not allowed, so a plain path is never read as an output name.
        if (!QStringLiteral("/._-+,@%=").contains(c))
            return false;
    }
    return true;
}

namespace {

// Undoes a shell word's quoting: single quotes, double quotes and backslashes, and a leading `~/`.
// Anything a shell would expand or run reads as nothing.
std::optional<QString> unquoted(const QString& word, const QString& home) {
    QString out;
    qsizetype i = 0;
    // "~" alone or "~/x" becomes home plus the rest, starting at index 1; "~user" is kept
    // literally.
    if (word == QLatin1String("~") || word.startsWith(QLatin1String("~/"))) {
        out = home;
        i = 1;
    }
    bool inDouble = false;
    for (; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c == QLatin1Char('\'') && !inDouble) {
            // A single-quoted run is copied verbatim, backslashes included: 'a\b' gives a\b.
            const qsizetype end = word.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return std::nullopt;
            out += word.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('"')) {
            inDouble = !inDouble;
        } else if (c == QLatin1Char('\\')) {
            // A trailing lone backslash has nothing to escape; inside double quotes a backslash
            // also escapes any character.
            if (++i >= word.size())
                return std::nullopt;
            out += word[i];
        } else if (c == QLatin1Char('$') || c == QLatin1Char('`')) {
            return std::nullopt;
        } else if (!inDouble && (c.isSpace() || QStringLiteral("|&;<>(){}*?[").contains(c))) {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    // An unclosed double quote or an empty result, such as '', reads as nothing.
    if (inDouble || out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

SwaylockConfig::SwaylockConfig(QString configHome, QString home)
    : path_(configHome + QStringLiteral("/swaylock/config")), home_(std::move(home)) {}

Result<QString> SwaylockConfig::imageLine(const QString& file) {
    // A newline would split the config line, and a NUL cannot be written into it.
    if (file.isEmpty() || file.contains(QLatin1Char('\n')) || file.contains(QLatin1Char('\r')) ||
        file.contains(QChar(0)))
        return Error::platform(QStringLiteral("swaylock's config can't name this file: ") + file);
    if (isPlainWord(file))
        return imageKey + file;
    QString quoted = file;
    // Closes the quote, adds an escaped quote and reopens it: it's.png becomes
    // image=:'it'\''s.png'. The leading colon gives an empty output name, so the line covers every
    // output.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return imageKey + QStringLiteral(":'") + quoted + QLatin1Char('\'');
}

QString SwaylockConfig::withImageLine(const QString& text, const QString& line) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last entry, kept so the file still ends with one.
    const bool endsWithNewline = !text.isEmpty() && text.endsWith(QLatin1Char('\n'));
    // Empty text splits into one empty entry, which is cleared so the result is the line alone.
    if (endsWithNewline)
        lines.removeLast();
    else if (text.isEmpty())
        lines.clear();
    QStringList out;
    bool placed = false;
    for (const QString& existing : std::as_const(lines)) {
        if (!isImageLine(existing)) {
            out.append(existing);
        } else if (!placed) {
            out.append(line);
            placed = true;
        }
    }
    if (!placed)
        out.append(line);
    // The result always ends with exactly one newline, even when the input had none.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<QString> SwaylockConfig::imageIn(const QString& text, const QString& home) {
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        if (!isImageLine(raw))
            continue;
        const QString value = raw.trimmed().mid(imageKey.size());
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        // A colon after the first character marks an output name. A leading colon is an empty name
        // and is stripped: ":'/a b/c.png'" gives "/a b/c.png".
        if (colon > 0)
            continue; // one output's picture
        // Only the first output-less line is tried; if it cannot be unquoted, later lines are not
        // consulted.
        return unquoted(colon == 0 ? value.mid(1) : value, home);
    }
    return std::nullopt;
}

Result<std::optional<QString>> SwaylockConfig::image() const {
    QFile file(path_);
    // A missing file means no picture, not an error.
    if (!file.exists())
        return std::optional<QString>();
    if (!file.open(QIODevice::ReadOnly))
        return Error::platform(
            QStringLiteral("Can't read swaylock's config %1: %2").arg(path_, file.errorString()));
    return imageIn(QString::fromUtf8(file.readAll()), home_);
}

Result<void> SwaylockConfig::setImage(const QString& picture) const {
    Result<QString> line = imageLine(picture);
    if (!line)
        return line.error();
    QString text;
    QFile file(path_);
    // A new file gets 0644; an existing file keeps its mode unless `stat` fails.
    mode_t permissions = 0644;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return Error::platform(QStringLiteral("Can't read swaylock's config %1: %2")
                                       .arg(path_, file.errorString()));
        text = QString::fromUtf8(file.readAll());
        // The person's own mode stays (a config may be kept private).
        struct stat info {};
        if (::stat(QFile::encodeName(path_).constData(), &info) == 0)
            permissions = info.st_mode & 07777;
    }
    return AtomicFile::write(path_, withImageLine(text, line.value()).toUtf8(), permissions);
}

} // namespace plindo::wlroots
