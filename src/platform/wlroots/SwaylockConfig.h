#pragma once

#include "platform/Result.h"

#include <QString>
#include <optional>

namespace plindo::wlroots {

// swaylock's config file ($XDG_CONFIG_HOME/swaylock/config, else ~/.config/swaylock/config): one
// long option a line ("image=PATH", "color=...", "# comments"). Plindo owns only the `image=`
// lines and writes one for every output; every other line stays as the person wrote it.
//
// swaylock takes `image=[[OUTPUT]:]PATH` and then expands PATH as a shell word (quotes, `~`,
// variables, command substitution). A path Plindo writes is therefore a plain word when it is
// one, and otherwise single-quoted after an empty output name (`image=:'/a b/c.png'`), so no
// file name can run a command. Safe from any thread (no state beyond the file).
class SwaylockConfig {
public:
    // `configHome` is $XDG_CONFIG_HOME (or ~/.config); `home` is the user's home, for `~`.
    SwaylockConfig(QString configHome, QString home);

    const QString& path() const { return path_; }

    // The picture the lock shows on every output (the `image=` line with no output name), or
    // nothing when there is none or the file is missing. A path that only a shell could work out
    // (`$VAR`, `$(...)`) reads as nothing.
    Result<std::optional<QString>> image() const;
    // Makes `file` the one picture of every output: the file's `image=` lines give way to one line
    // in the place of the first of them (at the end when there was none); nothing else changes.
    // Creates the file (and its folder) when missing; replaces it atomically.
    Result<void> setImage(const QString& file) const;

    // Whether `path` is one shell word as it is: nothing a shell would expand, quote or split,
    // no `~` in front, no `:`.
    static bool isPlainWord(const QString& path);

    // The pure parts, for tests.
    // The `image=` line that names `file` for every output; an error for a name no line can hold.
    static Result<QString> imageLine(const QString& file);
    // `text` with its `image=` lines replaced by `line`.
    static QString withImageLine(const QString& text, const QString& line);
    // The path of the first `image=` line of `text` that names no output.
    static std::optional<QString> imageIn(const QString& text, const QString& home);

private:
    QString path_;
    QString home_;
};

} // namespace plindo::wlroots
