#include "platform/desktop/GreeterDesktopPictures.h"

namespace plindo::desktop {

GreeterDesktopPictures::GreeterDesktopPictures(GreeterBackground& greeter,
                                               SessionDesktopPictures& backdrop,
                                               const BackdropCanvasWindowFactory& desktop,
                                               QObject* parent)
    : SessionDesktopPictures(parent), greeter_(greeter), backdrop_(backdrop), desktop_(desktop) {
    connect(&greeter, &GreeterBackground::changed, this, &SessionDesktopPictures::changed);
    connect(&backdrop, &SessionDesktopPictures::changed, this, &SessionDesktopPictures::changed);
}

QString GreeterDesktopPictures::problem() const {
    if (QString problem = greeter_.problem(); !problem.isEmpty())
        return problem;
    return backdrop_.problem();
}

std::optional<QUrl> GreeterDesktopPictures::desktopImageUrl(const Display& display) const {
    if (std::optional<QUrl> outside = desktop_.outsideChoice(display))
        return outside;
    // The person's own greeter picture is the lock side's to adopt: the sweep sees Plindo's.
    if (greeter_.outsideChoice())
        return greeter_.written();
    return greeter_.read();
}

Result<void> GreeterDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display&,
                                                        const DesktopImageOptions&) {
    const Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    return greeter_.write(file.value());
}

} // namespace plindo::desktop
