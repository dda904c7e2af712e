/*
 * Combines the greeter's per-user picture with the desktop backdrop into one system-wallpaper
 * view. Reads prefer a backdrop someone else set on that display. When someone else changed the
 * greeter, they give Plindo's own greeter picture; otherwise they give the greeter's entry. Sets
 * go to the greeter alone. Every greeter change runs answerEcho before being relayed as `changed`,
 * together with backdrop changes.
 */
#include "platform/desktop/GreeterDesktopPictures.h"

namespace plindo::desktop {

GreeterDesktopPictures::GreeterDesktopPictures(GreeterBackground& greeter,
                                               SessionDesktopPictures& backdrop,
                                               const BackdropCanvasWindowFactory& desktop,
                                               const Screens& screens, QObject* parent)
    : SessionDesktopPictures(parent), greeter_(greeter), backdrop_(backdrop), desktop_(desktop),
      screens_(screens) {
    // Qt calls slots in the order they were connected, so the echo is answered before the relay
    // below announces the change.
    connect(&greeter, &GreeterBackground::changed, this, &GreeterDesktopPictures::answerEcho);
    connect(&greeter, &GreeterBackground::changed, this, &SessionDesktopPictures::changed);
    connect(&backdrop, &SessionDesktopPictures::changed, this, &SessionDesktopPictures::changed);
}

// An outside greeter file is an echo when the desktop canvas holds it or any display's backdrop
// names the same URL; with no screens only the canvas test can match.
bool GreeterDesktopPictures::isBackdropEcho(const QUrl& file) const {
    if (desktop_.holds(file))
        return true;
    for (const Display& display : screens_.screens())
        if (backdrop_.desktopImageUrl(display) == file)
            return true;
    return false;
}

void GreeterDesktopPictures::answerEcho() {
    const std::optional<QUrl> outside = greeter_.outsideChoice();
    const std::optional<QUrl> lock = greeter_.written();
    // Both are needed: without an outside choice there is nothing to undo, and without a prior
    // write there is no lock picture to restore. The write's result is dropped, so a failed
    // rewrite leaves the echo in place.
    if (outside && lock && isBackdropEcho(*outside))
        (void)greeter_.write(lock->toLocalFile());
}

std::optional<QUrl> GreeterDesktopPictures::outsideLockChoice() const {
    const std::optional<QUrl> outside = greeter_.outsideChoice();
    if (!outside || isBackdropEcho(*outside))
        return std::nullopt;
    return outside;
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
    // With no outside change on either side, the greeter's entry is read, which maps Plindo's copy
    // back to the picture it was made from.
    return greeter_.read();
}

Result<void> GreeterDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display&,
                                                        const DesktopImageOptions&) {
    // The display and options are ignored because the greeter keeps one picture for all displays.
    const Result<QString> file = readableFile(url);
    if (!file)
        return file.error();
    return greeter_.write(file.value());
}

} // namespace plindo::desktop
