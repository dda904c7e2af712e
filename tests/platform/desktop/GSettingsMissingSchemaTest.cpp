/*
 * Checks what happens when no background schema is installed. Each desktop kind reports a problem
 * naming its schema, every set fails with that same text as its error, and nothing is read back.
 */
#include "platform/desktop/GSettingsDesktopPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

// No schemas at all: GIO looks only in an empty data folder, chosen before it first looks (this
// test is a process of its own).
TEST(GSettingsMissingSchema, IsAProblemAndEverySetSaysSo) {
    QTemporaryDir folder;
    // XDG_DATA_DIRS points at a folder that does not exist and the schema-folder override is
    // removed, so GIO has no schema to find.
    qputenv("XDG_DATA_DIRS", folder.filePath("share").toUtf8());
    qunsetenv("GSETTINGS_SCHEMA_DIR");
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    // An empty but real file, so a failed set can only come from the missing schema and not from
    // the picture.
    const QString path = folder.filePath("lock.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const plindo::Display display{1u, QRectF(0, 0, 800, 600), 1.0};
    struct Case {
        DesktopKind kind;
        const char* schema;
    };
    for (const Case& c : {Case{DesktopKind::gnome, "org.gnome.desktop.background"},
                          Case{DesktopKind::cinnamon, "org.cinnamon.desktop.background"},
                          Case{DesktopKind::mate, "org.mate.background"}}) {
        GSettingsDesktopPictures pictures(c.kind);
        EXPECT_TRUE(pictures.problem().contains(c.schema)) << pictures.problem().toStdString();
        const Result<void> result =
            pictures.setDesktopImageUrl(QUrl::fromLocalFile(path), display, {});
        ASSERT_FALSE(result.ok()) << c.schema;
        EXPECT_EQ(result.error().localizedDescription(), pictures.problem());
        EXPECT_EQ(pictures.desktopImageUrl(display), std::nullopt);
    }
}

} // namespace
