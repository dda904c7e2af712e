/*
 * Reads and writes the GNOME, Cinnamon or MATE wallpaper through GIO's GSettings. The constructor
 * picks the schema and picture keys for the kind, checks the schema is installed, keeps only the
 * keys it has and opens the store; when the check fails `settings_` stays null, reads give nothing
 * and sets return the stored problem. A change to a kept key is forwarded as `changed`. Reads use
 * the first key; a set writes every kept key in one delayed batch under the mutex, then waits for
 * the backend outside it.
 */
#include "platform/desktop/GSettingsDesktopPictures.h"

// GLib names a structure member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

namespace plindo::desktop {

namespace {

GSettings* settings(void* handle) {
    return static_cast<GSettings*>(handle);
}

} // namespace

GSettingsDesktopPictures::GSettingsDesktopPictures(DesktopKind kind, QObject* parent)
    : SessionDesktopPictures(parent) {
    QString desktop;
    switch (kind) {
    case DesktopKind::cinnamon:
        schema_ = QStringLiteral("org.cinnamon.desktop.background");
        pictureKeys_ = {QStringLiteral("picture-uri")};
        desktop = QStringLiteral("Cinnamon");
        break;
    case DesktopKind::mate:
        schema_ = QStringLiteral("org.mate.background");
        pictureKeys_ = {QStringLiteral("picture-filename")};
        keysHoldUris_ = false;
        desktop = QStringLiteral("MATE");
        break;
    // Any kind other than Cinnamon and MATE, including xfce, x11 or plasma if passed, uses the
    // GNOME schema.
    default:
        schema_ = QStringLiteral("org.gnome.desktop.background");
        pictureKeys_ = {QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")};
        desktop = QStringLiteral("GNOME");
        break;
    }

    // g_settings_new aborts the process for a schema that is not installed: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, schema_.toUtf8().constData(), TRUE)
               : nullptr;
    // Only the first key decides whether the schema counts as installed, since it is the one read;
    // a missing default schema source counts as not installed.
    if (!schema || !g_settings_schema_has_key(schema, pictureKeys_.first().toUtf8().constData())) {
        problem_ = QStringLiteral("The %1 desktop settings (%2) aren't installed, so Plindo can't "
                                  "set the lock screen picture.")
                       .arg(desktop, schema_);
        if (schema)
            g_settings_schema_unref(schema);
        return;
    }
    // Older schemas lack picture-uri-dark; only the keys the schema has are written.
    QStringList present;
    for (const QString& key : std::as_const(pictureKeys_))
        if (g_settings_schema_has_key(schema, key.toUtf8().constData()))
            present.append(key);
    // Example: a GNOME schema without picture-uri-dark shrinks the list from two keys to
    // picture-uri alone.
    pictureKeys_ = present;
    g_settings_schema_unref(schema);

    settings_ = g_settings_new(schema_.toUtf8().constData());
    g_signal_connect(settings(settings_), "changed",
                     G_CALLBACK(&GSettingsDesktopPictures::onChanged), this);
    // GSettings reports a change only for keys read at least once.
    for (const QString& key : std::as_const(pictureKeys_))
        g_free(g_settings_get_string(settings(settings_), key.toUtf8().constData()));
}

GSettingsDesktopPictures::~GSettingsDesktopPictures() {
    if (settings_) {
        g_signal_handlers_disconnect_by_data(settings_, this);
        g_object_unref(settings_);
    }
}

void GSettingsDesktopPictures::onChanged(void*, const char* key, void* self) {
    auto* pictures = static_cast<GSettingsDesktopPictures*>(self);
    // Keys outside the kept picture keys, such as picture-options which a set also writes, emit
    // nothing.
    if (pictures->pictureKeys_.contains(QString::fromUtf8(key)))
        emit pictures->changed();
}

std::optional<QUrl> GSettingsDesktopPictures::desktopImageUrl(const Display&) const {
    QMutexLocker lock(&mutex_);
    if (!settings_)
        return std::nullopt;
    // Only the first key is read; a set writes every kept key with the same value, so after it
    // they agree.
    gchar* raw =
        g_settings_get_string(settings(settings_), pictureKeys_.first().toUtf8().constData());
    const QString value = QString::fromUtf8(raw);
    g_free(raw);
    if (value.isEmpty())
        return std::nullopt;
    // MATE stores a plain path, made a file URL here; the others store URIs, parsed as they are.
    const QUrl url = keysHoldUris_ ? QUrl(value) : QUrl::fromLocalFile(value);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

Result<void> GSettingsDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display&,
                                                          const DesktopImageOptions&) {
    // With no installed schema `settings_` is null, so the problem is returned before the store is
    // touched.
    if (!problem_.isEmpty())
        return Error::platform(problem_);
    Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    const QByteArray value =
        keysHoldUris_ ? QUrl::fromLocalFile(file.value()).toEncoded() : file.value().toUtf8();
    QMutexLocker lock(&mutex_);
    GSettings* store = settings(settings_);
    // The first key's writability stands for all of them; a locked key ends the set before
    // anything is written.
    if (!g_settings_is_writable(store, pictureKeys_.first().toUtf8().constData()))
        return Error::platform(QStringLiteral("The desktop settings (%1) are locked by the "
                                              "administrator.")
                                   .arg(schema_));
    // Delay mode collects the picture keys and picture-options so `g_settings_apply` sends them as
    // one change.
    g_settings_delay(store);
    for (const QString& key : std::as_const(pictureKeys_))
        g_settings_set_string(store, key.toUtf8().constData(), value.constData());
    g_settings_set_string(store, "picture-options", "zoom");
    g_settings_apply(store);
    lock.unlock();
    // Waits for the backend's writes without holding the store, so a change handler on the main
    // thread that reads it meanwhile is never blocked behind this wait.
    g_settings_sync();
    return Result<void>::success();
}

} // namespace plindo::desktop
