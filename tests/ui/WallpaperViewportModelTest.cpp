/*
 * Tests that the viewport model for one wallpaper side derives its captions, video flag and
 * previews from the URL it is given, and turns drops into a single file handed to its owner. The
 * fixture builds a Login-side model over a fake image loader and fake preview sources. The fakes'
 * drops folder lies inside a temporary directory. Tests either call setUrl and inspect what the
 * fakes recorded, or call handleDrop and read the result back from acceptRequested. A drop that
 * emits nothing therefore reads as nullopt, even when handleDrop itself returns true. A last,
 * fixture-free test checks the static drag filters.
 */
#include "ui/WallpaperViewportModel.h"

#include "support/FakeImageLoader.h"
#include "support/FakePairBackend.h"
#include "ui/DropResolver.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

class WallpaperViewportModelTest : public ::testing::Test {
protected:
    // Pointing the drops folder inside the temporary directory keeps written drops out of the real
    // file system and lets dropFiles list them; one test re-points it to make writing fail.
    WallpaperViewportModelTest() { sources.drops = dir.filePath("Support/Drops"); }

    // Runs a drop and returns the file handed to the owner, if any.
    std::optional<QUrl> drop(const QMimeData& data, bool* accepted = nullptr) {
        // The spy is attached before handleDrop so a signal emitted during the call is caught;
        // only the first emission's first argument is returned.
        QSignalSpy spy(&viewport, &WallpaperViewportModel::acceptRequested);
        const bool result = viewport.handleDrop(data);
        if (accepted)
            *accepted = result;
        if (spy.isEmpty())
            return std::nullopt;
        return spy.first().first().toUrl();
    }
    QStringList dropFiles() const {
        // Only regular files are listed, and a folder that was never created lists as empty, so an
        // empty result means no drop was written.
        return QDir(sources.drops).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    FakeImageLoader images;
    FakePreviewSources sources;
    // Declared after images and sources, whose addresses it takes, so it is constructed after them
    // and destroyed before them.
    WallpaperViewportModel viewport{ImportTarget::Login, &images, &sources};
};

TEST_F(WallpaperViewportModelTest, TitlesFollowTheSide) {
    WallpaperViewportModel desktop(ImportTarget::Desktop, &images, &sources);
    EXPECT_EQ(desktop.accessibilityLabel(), "Desktop wallpaper");
    EXPECT_EQ(desktop.dropPrompt(), "Drop to use as Desktop");
    EXPECT_EQ(viewport.accessibilityLabel(), "Lock Screen wallpaper");
    EXPECT_EQ(viewport.dropPrompt(), "Drop to use as Lock Screen");
    EXPECT_EQ(importTargetSymbol(ImportTarget::Desktop), "menubar.dock.rectangle");
    EXPECT_EQ(importTargetSymbol(ImportTarget::Login), "lock");
}

TEST_F(WallpaperViewportModelTest, CaptionAndVideoByExtensionInAnyCase) {
    EXPECT_EQ(viewport.fileName(), "Nothing chosen yet");
    EXPECT_TRUE(viewport.filePath().isEmpty());
    struct Row {
        const char* path;
        bool video;
        const char* name;
    };
    // Only mov, mp4 and m4v count as video, in any letter case, so webm does not. The caption
    // drops only the last suffix: "a.b.M4v" gives "a.b".
    const Row rows[] = {
        {"/p/Beach.MOV", true, "Beach"},   {"/p/clip.mp4", true, "clip"},
        {"/p/a.b.M4v", true, "a.b"},       {"/p/Sunset.heic", false, "Sunset"},
        {"/p/movie.webm", false, "movie"}, {"/p/noext", false, "noext"},
    };
    for (const Row& row : rows) {
        viewport.setUrl(QUrl::fromLocalFile(row.path));
        EXPECT_EQ(viewport.isVideo(), row.video) << row.path;
        EXPECT_EQ(viewport.fileName(), row.name);
        EXPECT_EQ(viewport.filePath(), row.path);
    }
}

TEST_F(WallpaperViewportModelTest, ImagePreviewAppearsWhenTheStoreHasDecodedIt) {
    const QUrl file = QUrl::fromLocalFile("/p/Sunset.jpg");
    // Setting an image URL issues one decode request capped at 1800 pixels, but the source stays
    // empty until that request finishes.
    viewport.setUrl(file);
    ASSERT_EQ(images.requests.size(), 1);
    EXPECT_EQ(images.requests[0].maxPixelSize, 1800);
    EXPECT_TRUE(viewport.imageSource().isEmpty());
    QSignalSpy spy(&viewport, &WallpaperViewportModel::previewChanged);
    images.cache.insert(file, FakeImageLoader::solidImage(Qt::blue));
    images.finish(0, FakeImageLoader::solidImage(Qt::blue));
    EXPECT_EQ(viewport.cacheGeneration(), 1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(viewport.imageSource().toString().startsWith("image://preview/1/"));
}

TEST_F(WallpaperViewportModelTest, UndecodableImageLeavesTheWell) {
    viewport.setUrl(QUrl::fromLocalFile("/p/broken.jpg"));
    // A failed decode leaves the generation at 0 and the source empty, so the well keeps its
    // placeholder.
    images.finish(0, std::nullopt);
    EXPECT_EQ(viewport.cacheGeneration(), 0);
    EXPECT_TRUE(viewport.imageSource().isEmpty());
}

TEST_F(WallpaperViewportModelTest, VideoShowsProgressUntilItsPosterArrives) {
    const QUrl video = QUrl::fromLocalFile("/p/Beach.mov");
    // The poster is registered before setUrl so the poster request finds it; that request carries
    // the caption "Beach" as its second element.
    sources.posters.insert(video, QUrl::fromLocalFile("/posters/Beach-poster.png"));
    viewport.setUrl(video);
    ASSERT_EQ(sources.posterRequests.size(), 1);
    EXPECT_EQ(sources.posterRequests[0].second, "Beach");
    EXPECT_EQ(viewport.videoPreview(), QUrl::fromLocalFile("/posters/Beach-poster.png"));
    EXPECT_FALSE(viewport.showsProgress());

    // A video with no registered poster leaves the preview empty and shows progress instead.
    viewport.setUrl(QUrl::fromLocalFile("/p/NoPoster.mp4"));
    EXPECT_TRUE(viewport.videoPreview().isEmpty());
    EXPECT_TRUE(viewport.showsProgress());
}

TEST_F(WallpaperViewportModelTest, ActionsGoToTheOwner) {
    QSignalSpy pick(&viewport, &WallpaperViewportModel::pickRequested);
    QSignalSpy browse(&viewport, &WallpaperViewportModel::browseRequested);
    QSignalSpy clear(&viewport, &WallpaperViewportModel::clearRequested);
    viewport.pick();
    viewport.browse();
    // Without a URL there is nothing to reveal, so the first showInFinder records nothing; only
    // the call after setUrl reaches the sources.
    viewport.showInFinder();
    EXPECT_TRUE(sources.revealed.isEmpty()) << "nothing to show without a file";
    viewport.setUrl(QUrl::fromLocalFile("/p/a.jpg"));
    viewport.showInFinder();
    viewport.clear();
    EXPECT_EQ(pick.count(), 1);
    EXPECT_EQ(browse.count(), 1);
    EXPECT_EQ(clear.count(), 1);
    EXPECT_EQ(sources.revealed, QList<QUrl>{QUrl::fromLocalFile("/p/a.jpg")});
}

TEST_F(WallpaperViewportModelTest, DroppedFileIsUsedWhereItIsStandardized) {
    QMimeData data;
    // Only the first URL is used, and its "a/../" is resolved away; a local file is handed over in
    // place rather than copied.
    data.setUrls({QUrl::fromLocalFile(dir.filePath("a/../Sunset.jpg")),
                  QUrl::fromLocalFile(dir.filePath("Second.jpg"))});
    EXPECT_EQ(drop(data), QUrl::fromLocalFile(dir.filePath("Sunset.jpg")));
    EXPECT_TRUE(dropFiles().isEmpty()) << "nothing is copied";
}

TEST_F(WallpaperViewportModelTest, DroppedImageDataIsWrittenIntoTheDropsFolder) {
    QMimeData data;
    // The HTML entry is passed over for the PNG bytes. These are written as-is to "drop-" plus
    // eight uppercase hex digits and ".png" in the drops folder.
    data.setData("text/html", "<img>");
    data.setData("image/png", "PNGDATA");
    const auto file = drop(data);
    ASSERT_TRUE(file);
    const QString name = QFileInfo(file->toLocalFile()).fileName();
    EXPECT_TRUE(QRegularExpression("^drop-[0-9A-F]{8}\\.png$").match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(QFileInfo(file->toLocalFile()).absolutePath(), QDir(sources.drops).absolutePath());
    QFile written(file->toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "PNGDATA");
}

TEST_F(WallpaperViewportModelTest, DroppedDataTypesPickTheirExtension) {
    struct Row {
        const char* type;
        const char* extension;
    };
    // The extension follows the MIME type, not a literal suffix of it: image/jpeg becomes jpg and
    // video/quicktime becomes mov.
    const Row rows[] = {{"image/jpeg", "jpg"},
                        {"image/heic", "heic"},
                        {"video/mp4", "mp4"},
                        {"video/quicktime", "mov"}};
    for (const Row& row : rows) {
        QMimeData data;
        data.setData(row.type, "bytes");
        const auto file = drop(data);
        ASSERT_TRUE(file) << row.type;
        EXPECT_EQ(QFileInfo(file->toLocalFile()).suffix(), row.extension) << row.type;
    }
}

TEST_F(WallpaperViewportModelTest, TypesWithoutAnExtensionFallBackByKind) {
    // An empty extension falls back to mov for video and png otherwise; a known extension passes
    // through unchanged.
    EXPECT_EQ(DropResolver::extensionFor("", true), "mov");
    EXPECT_EQ(DropResolver::extensionFor("", false), "png");
    EXPECT_EQ(DropResolver::extensionFor("tiff", false), "tiff");
}

TEST_F(WallpaperViewportModelTest, SomethingElseChangesNothing) {
    QMimeData text;
    text.setText("hello");
    text.setData("application/x-unknown-thing", "zzz");
    bool accepted = false;
    // Text plus an unknown type is accepted by handleDrop yet yields no file; a remote URL
    // likewise yields nothing. Empty data is refused outright, and none of the three writes a
    // file.
    EXPECT_FALSE(drop(text, &accepted));
    EXPECT_TRUE(accepted) << "the drop is taken, then yields nothing";

    QMimeData web;
    web.setUrls({QUrl("https://example.invalid/picture.jpg")});
    EXPECT_FALSE(drop(web));

    QMimeData empty;
    EXPECT_FALSE(drop(empty, &accepted));
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(dropFiles().isEmpty());
}

TEST_F(WallpaperViewportModelTest, UnwritableDropsFolderYieldsNothing) {
    // A plain file named "blocker" makes "blocker/Drops" impossible to create as a folder, so the
    // image bytes cannot be written and no URL is emitted.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sources.drops = dir.filePath("blocker/Drops");
    QMimeData data;
    data.setData("image/png", "PNG");
    EXPECT_FALSE(drop(data));
}

TEST_F(WallpaperViewportModelTest, QmlDropPathBuildsTheSameOffer) {
    QSignalSpy spy(&viewport, &WallpaperViewportModel::acceptRequested);
    // The QML path passes formats and their data separately; accepting a drop clears the dropping
    // flag. It picks PNG over text/plain, as handleDrop does.
    viewport.setDropping(true);
    EXPECT_TRUE(
        viewport.acceptDrop({}, {"text/plain", "image/png"},
                            {{"text/plain", QByteArray("x")}, {"image/png", QByteArray("PNG")}}));
    EXPECT_FALSE(viewport.dropping());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(QFileInfo(spy.first().first().toUrl().toLocalFile()).suffix(), "png");
}

} // namespace

namespace {

// A drag is taken for a URI list or any image or video type. dropDataFormat names the image or
// video type to read, and is empty for a plain URI list or when the drag is refused.
TEST(WallpaperViewportDrag, AnyImageOrMovieTypeOrAFileIsTakenByItsContentType) {
    struct Row {
        QStringList formats;
        bool accepted;
        const char* dataFormat;
    };
    const Row rows[] = {
        {{"text/uri-list"}, true, ""},
        {{"image/png"}, true, "image/png"},
        {{"image/x-portable-pixmap"}, true, "image/x-portable-pixmap"},
        {{"image/jxl"}, true, "image/jxl"},
        {{"video/x-matroska"}, true, "video/x-matroska"},
        {{"video/webm"}, true, "video/webm"},
        {{"text/plain", "image/bmp"}, true, "image/bmp"},
        {{"text/plain"}, false, ""},
        {{"application/pdf", "text/html"}, false, ""},
        {{}, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.formats.join(',').toStdString());
        EXPECT_EQ(WallpaperViewportModel::acceptsDrag(row.formats), row.accepted);
        EXPECT_EQ(WallpaperViewportModel::dropDataFormat(row.formats),
                  QString::fromLatin1(row.dataFormat));
    }
}

} // namespace
