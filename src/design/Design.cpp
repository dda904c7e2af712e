/*
 * Supplies the interface's colours and fonts. Each colour is a light and a dark variant passed to
 * `dynamic`, and `isDark` decides between the appearances from an override or, when there is none,
 * from the application palette. An event filter on the application turns palette changes into
 * `appearanceChanged`. Fonts come from bundled faces by name through the registrar and fall back
 * to system families when a face is absent. They are sized so that one requested point is one
 * logical pixel. QML code reaches the singleton through `of`.
 */
#include "design/Design.h"

#include "design/FontRegistrar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QScreen>
#include <algorithm>

namespace plindo {

Design::Design(FontRegistrar* fonts, QObject* parent) : QObject(parent), fonts_(fonts) {
    // With no application yet, no filter is installed, and later palette changes do not emit
    // `appearanceChanged`.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

Design* Design::of(QQmlEngine& engine) {
    // A negative id means the type is not registered, so the result is null instead of a lookup
    // with an invalid id.
    const int type = qmlTypeId("Plindo.Design", 1, 0, "Design");
    return type < 0 ? nullptr : engine.singletonInstance<Design*>(type);
}

bool Design::isDark() const {
    if (darkOverride_)
        return *darkOverride_;
    // Dark when the palette's window colour has lightness below one half; a lightness of 0.2 gives
    // dark and 0.8 gives light.
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

void Design::setDarkOverride(std::optional<bool> dark) {
    // Compares the effective appearance before and after, so an override that matches what the
    // palette already gives, or clearing such an override, emits nothing.
    const bool before = isDark();
    darkOverride_ = dark;
    if (before != isDark())
        emit appearanceChanged();
}

bool Design::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        emit appearanceChanged();
    // The event always continues on its way; the filter only observes.
    return QObject::eventFilter(watched, event);
}

// The label colours of the platform's light and dark appearances.
QColor Design::ink() const {
    return dynamic(black(0.85), white(0.88));
}
QColor Design::inkSecondary() const {
    return dynamic(black(0.55), white(0.58));
}
QColor Design::inkTertiary() const {
    return dynamic(black(0.30), white(0.30));
}
QColor Design::success() const {
    return dynamic(QColor(0x34, 0xC7, 0x59), QColor(0x30, 0xD1, 0x58));
}
QColor Design::warning() const {
    return dynamic(QColor(0xFF, 0x95, 0x00), QColor(0xFF, 0x9F, 0x0A));
}
QColor Design::accent() const {
    return dynamic(QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF));
}
QColor Design::destructive() const {
    return dynamic(QColor(0xFF, 0x3B, 0x30), QColor(0xFF, 0x45, 0x3A));
}
// The backdrop that stands in for the under-window material: a soft, slightly cool gradient.
QColor Design::windowBackground() const {
    return dynamic(QColor(0xF6, 0xF5, 0xF8), QColor(0x23, 0x23, 0x27));
}
QColor Design::windowBackgroundEnd() const {
    return dynamic(QColor(0xEC, 0xEB, 0xF0), QColor(0x1B, 0x1B, 0x1F));
}
// Translucent fills that stand in for glass: `glassFill` over wallpapers, `glassTint` over the
// window's own background.
QColor Design::glassFill() const {
    return dynamic(QColor::fromRgbF(0.12f, 0.12f, 0.14f, 0.38f),
                   QColor::fromRgbF(0.1f, 0.1f, 0.12f, 0.45f));
}
QColor Design::glassTint() const {
    return dynamic(QColor::fromRgbF(1, 1, 1, 0.72f), QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.78f));
}

QColor Design::sheetFill() const {
    return dynamic(QColor(0xFB, 0xFB, 0xFD), QColor(0x2C, 0x2C, 0x30));
}

// A translucent colour laid over an opaque or translucent one, as the toolkit's tint does.
QColor Design::glassTintHovered() const {
    const QColor base = glassTint();
    const QColor over = hairline();
    // Source-over compositing: with an over alpha of 0.1 and a base alpha of 0.72, the result
    // alpha is 0.1 + 0.9 × 0.72 = 0.748. Each channel is weighted by the over colour's alpha
    // alone.
    const float a = over.alphaF();
    const float rest = 1.0f - a;
    return QColor::fromRgbF(over.redF() * a + base.redF() * rest,
                            over.greenF() * a + base.greenF() * rest,
                            over.blueF() * a + base.blueF() * rest, a + rest * base.alphaF());
}

QColor Design::toneColor(Tone tone) const {
    switch (tone) {
    case Tone::Warning:
        return warning();
    case Tone::Accent:
        return accent();
    case Tone::Success:
        return success();
    case Tone::Neutral:
        break;
    }
    // Neutral, and any value outside the named cases, get the tertiary ink.
    return inkTertiary();
}

QVariantList Design::toneColors() const {
    QVariantList colors;
    // The fixed order makes index 0 Neutral, 1 Warning, 2 Accent and 3 Success.
    for (const Tone tone : {Tone::Neutral, Tone::Warning, Tone::Accent, Tone::Success})
        colors.append(toneColor(tone));
    return colors;
}

QString Design::textFaceName(Weight weight) {
    switch (weight) {
    case Weight::UltraLight:
    case Weight::Thin:
    case Weight::Light:
        // Light weights share the Regular face, Medium takes SemiBold, the heavy weights take
        // Bold, and Regular takes the Medium face below.
        return QStringLiteral("Viri-Regular");
    case Weight::Medium:
        return QStringLiteral("Viri-SemiBold");
    case Weight::Semibold:
    case Weight::Bold:
    case Weight::Heavy:
    case Weight::Black:
        return QStringLiteral("Viri-Bold");
    case Weight::Regular:
        break;
    }
    return QStringLiteral("Viri-Medium");
}

QFont::Weight Design::qtWeight(Weight weight) {
    switch (weight) {
    case Weight::UltraLight:
        return QFont::ExtraLight;
    case Weight::Thin:
        return QFont::Thin;
    case Weight::Light:
        return QFont::Light;
    case Weight::Regular:
        return QFont::Normal;
    case Weight::Medium:
        return QFont::Medium;
    case Weight::Semibold:
        return QFont::DemiBold;
    case Weight::Bold:
        return QFont::Bold;
    case Weight::Heavy:
        return QFont::ExtraBold;
    case Weight::Black:
        return QFont::Black;
    }
    // Reached only by a value outside the named cases.
    return QFont::Normal;
}

bool Design::hasFamily(const QString& family) {
    // Case-insensitive, so "inter" also counts as a match for "Inter".
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QString Design::systemTextFamily() {
    // Chosen once on the first call; fonts that are added later do not change the result.
    static const QString family =
        hasFamily(QStringLiteral("Inter"))
            ? QStringLiteral("Inter")
            : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

QString Design::systemSerifFamily() {
    static const QString family = [] {
        for (const QString& candidate :
             {QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif")})
            if (hasFamily(candidate))
                return candidate;
        // The generic family name, used when neither serif candidate is installed.
        return QStringLiteral("serif");
    }();
    return family;
}

void Design::registerFonts() const {
    // Without a registrar nothing is registered, and `font` and `display` use system families.
    if (fonts_)
        fonts_->registerBundledFonts();
}

// Sizes are in points of the platform whose point is one logical pixel; the toolkit's points are
// scaled by the screen's logical resolution.
QFont Design::sized(QFont font, qreal points) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // Sizes are clamped to at least 1 and converted to toolkit points: 13 at 96 dpi gives 13 × 72
    // / 96 = 9.75, and at 72 dpi it stays 13. A missing screen or a non-positive dpi counts as 96.
    font.setPointSizeF(std::max(points, 1.0) * 72.0 / (dpi > 0 ? dpi : 96.0));
    return font;
}

QFont Design::font(qreal size, Weight weight) const {
    // Registration is requested on every call. When there is no registrar or the named face is
    // absent, the system family with the matching toolkit weight is used.
    registerFonts();
    if (const auto face = fonts_ ? fonts_->face(textFaceName(weight)) : std::nullopt)
        return sized(*face, size);
    QFont fallback(systemTextFamily());
    fallback.setWeight(qtWeight(weight));
    return sized(fallback, size);
}

QFont Design::display(qreal size) const {
    registerFonts();
    if (const auto face = fonts_ ? fonts_->face(displayFaceName()) : std::nullopt)
        return sized(*face, size);
    QFont fallback(systemSerifFamily());
    // The serif hint lets font matching pick a serif face when the chosen family is not installed.
    fallback.setStyleHint(QFont::Serif);
    fallback.setWeight(QFont::Normal);
    return sized(fallback, size);
}

qreal Design::widestDigit(const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    // The largest advance of the digits 0 through 9, a width that fits any single digit in this
    // font.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QString(QChar(digit))));
    return widest;
}

} // namespace plindo
