// The aerial manifest belongs to the system wallpaper agent; its bytes are outside input. Reading
// it and inserting Plindo's asset must never crash, and the result must hold exactly one asset of
// Plindo's category, the one inserted.
#include "live/AerialManifestWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using plindo::AerialManifestWriter;
    const QByteArray manifest(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString id = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    AerialManifestWriter::containsAsset(manifest, id);
    AerialManifestWriter::videoPath(manifest, id);

    const std::optional<QByteArray> written = AerialManifestWriter::inserted(
        manifest, {id, QStringLiteral("/Users/u/Library/a b/v.mov"),
                   QStringLiteral("/Users/u/Library/a b/t.png"), QStringLiteral("Name")});
    if (!written)
        return 0;
    if (!AerialManifestWriter::containsAsset(*written, id))
        __builtin_trap();
    if (AerialManifestWriter::videoPath(*written, id) !=
        QStringLiteral("/Users/u/Library/a b/v.mov"))
        __builtin_trap();
    const QString category = QString::fromLatin1(AerialManifestWriter::categoryID);
    int ours = 0;
    for (const QJsonValue& asset :
         QJsonDocument::fromJson(*written).object().value("assets").toArray())
        ours += asset.toObject().value("categories").toArray().contains(category) ? 1 : 0;
    if (ours != 1)
        __builtin_trap();
    return 0;
}
