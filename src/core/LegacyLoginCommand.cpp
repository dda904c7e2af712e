#include "core/LegacyLoginCommand.h"

#include <QStringList>

namespace plindo {

QString LegacyLoginCommand::shellQuoted(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString LegacyLoginCommand::commandLine(const Locations& l) {
    const QString png = shellQuoted(l.pngPath);
    const QString shared = shellQuoted(l.sharedPicture);
    // The GeneratedUID comes from the directory service at run time; it is kept in a variable and
    // only ever expanded inside double quotes, so whatever it holds stays part of one word.
    const QStringList steps{
        QStringLiteral("uid=$(%1 . -read %2 GeneratedUID | awk '{print $2}')")
            .arg(shellQuoted(l.dscl), shellQuoted(QStringLiteral("/Users/") + l.userName)),
        QStringLiteral("dir=%1\"$uid\"").arg(shellQuoted(l.perUserFolderBase)),
        QStringLiteral("mkdir -p \"$dir\""),
        QStringLiteral("rm -f \"$dir/lockscreen.png\""),
        QStringLiteral("cp %1 \"$dir/lockscreen.png\"").arg(png),
        QStringLiteral("chmod 644 \"$dir/lockscreen.png\""),
        QStringLiteral("cp %1 %2").arg(png, shared),
        QStringLiteral("chmod 644 %1").arg(shared),
    };
    return steps.join(QLatin1String("; "));
}

QString LegacyLoginCommand::appleScript(const QString& commandLine) {
    QString literal = commandLine;
    literal.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    literal.replace(QLatin1String("\""), QLatin1String("\\\""));
    return QStringLiteral("do shell script \"") + literal +
           QStringLiteral("\" with administrator privileges");
}

} // namespace plindo
