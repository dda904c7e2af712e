#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <optional>

namespace plindo {

class FontRegistrar;

// The one place the windows take their colours, corner radius and fonts from. The two-valued
// colours resolve against the current appearance each time they are read; `appearanceChanged`
// tells bound views to redraw, so a switch between light and dark re-creates no view.
// Main thread only.
class Design : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkTertiary READ inkTertiary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hairlineStrong READ hairlineStrong NOTIFY appearanceChanged)
    Q_PROPERTY(QColor well READ well NOTIFY appearanceChanged)
    Q_PROPERTY(QColor success READ success NOTIFY appearanceChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY appearanceChanged)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor windowBackgroundEnd READ windowBackgroundEnd NOTIFY appearanceChanged)
    Q_PROPERTY(QColor glassFill READ glassFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor glassTint READ glassTint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor sheetFill READ sheetFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor menuFill READ menuFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor cardFill READ cardFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dropFill READ dropFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor liveBadgeFill READ liveBadgeFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentPressed READ accentPressed NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentShine READ accentShine NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentShinePressed READ accentShinePressed NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentShadePressed READ accentShadePressed NOTIFY appearanceChanged)
    Q_PROPERTY(QColor glassTintHovered READ glassTintHovered NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onAccentSecondary READ onAccentSecondary CONSTANT)
    Q_PROPERTY(QColor onWallpaper READ onWallpaper CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor glassEdge READ glassEdge CONSTANT)
    Q_PROPERTY(QColor chromeInk READ chromeInk CONSTANT)
    Q_PROPERTY(QColor chromeShadow READ chromeShadow CONSTANT)
    Q_PROPERTY(QColor menuBarFill READ menuBarFill CONSTANT)
    Q_PROPERTY(QColor menuBarInk READ menuBarInk CONSTANT)
    Q_PROPERTY(QColor dockFill READ dockFill CONSTANT)
    Q_PROPERTY(QColor dockEdge READ dockEdge CONSTANT)
    Q_PROPERTY(QColor switchKnob READ switchKnob CONSTANT)
    Q_PROPERTY(QColor switchKnobEdge READ switchKnobEdge CONSTANT)
    Q_PROPERTY(QColor tileShadow READ tileShadow CONSTANT)
    Q_PROPERTY(QColor tileShadowHovered READ tileShadowHovered CONSTANT)
    Q_PROPERTY(QColor tileShade READ tileShade CONSTANT)
    Q_PROPERTY(QColor progressTrack READ progressTrack CONSTANT)
    Q_PROPERTY(QColor badgeShadow READ badgeShadow CONSTANT)
    Q_PROPERTY(QColor closeButton READ closeButton CONSTANT)
    Q_PROPERTY(QColor minimizeButton READ minimizeButton CONSTANT)
    Q_PROPERTY(QColor zoomButton READ zoomButton CONSTANT)
    Q_PROPERTY(QColor windowButtonEdge READ windowButtonEdge CONSTANT)
    Q_PROPERTY(QColor windowButtonGlyph READ windowButtonGlyph CONSTANT)
    Q_PROPERTY(qreal previewRadius READ previewRadius CONSTANT)
    // The colour of each `Tone`, indexed by the tone.
    Q_PROPERTY(QVariantList toneColors READ toneColors NOTIFY appearanceChanged)

public:
    // The weights a font request names, in the toolkit-neutral order of the requests.
    enum class Weight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };
    Q_ENUM(Weight)
    // What a status mark says, whatever colour the appearance gives it: nothing to note, a
    // warning, an action waiting, or done.
    enum class Tone { Neutral, Warning, Accent, Success };
    Q_ENUM(Tone)

    // `fonts` may be null (no shipped fonts); it is asked to register before the first font.
    explicit Design(FontRegistrar* fonts = nullptr, QObject* parent = nullptr);

    // The instance QML in `engine` uses (each engine makes its own), or null.
    static Design* of(QQmlEngine& engine);
    // Shipped fonts to register before the first font is made.
    void setFonts(FontRegistrar* fonts) { fonts_ = fonts; }

    // The appearance in force: forced by `setDarkOverride`, otherwise read from the application
    // palette (a dark window colour means the dark appearance).
    bool isDark() const;
    void setDarkOverride(std::optional<bool> dark);

    // An appearance-dependent colour: `dark` in the dark appearance, `light` otherwise.
    QColor dynamic(const QColor& light, const QColor& dark) const {
        return isDark() ? dark : light;
    }

    QColor ink() const;
    QColor inkSecondary() const;
    QColor inkTertiary() const;
    QColor hairline() const { return dynamic(black(0.10), white(0.12)); }
    QColor hairlineStrong() const { return dynamic(black(0.22), white(0.26)); }
    QColor well() const { return dynamic(black(0.04), white(0.05)); }
    QColor success() const;
    QColor warning() const;
    QColor accent() const;
    // Text on an accent fill (a highlighted menu item, a prominent button).
    static QColor onAccent() { return QColor(Qt::white); }
    // The system red that marks an action that throws something away.
    QColor destructive() const;
    QColor windowBackground() const;
    QColor windowBackgroundEnd() const;
    QColor glassFill() const;
    QColor glassTint() const;
    // The fill of sheets and alerts.
    QColor sheetFill() const;
    // The tinted glass, nearly opaque: popup menus and the settings card.
    QColor menuFill() const { return withAlpha(glassTint(), 0.98); }
    QColor cardFill() const { return withAlpha(glassTint(), 0.985); }
    // The accent washed over a preview that a file is dragged onto, and behind the "Live" badge.
    QColor dropFill() const { return withAlpha(accent(), 0.18); }
    QColor liveBadgeFill() const { return withAlpha(accent(), 0.14); }
    // The accent of a prominent button: pressed, the top of its sheen and, pressed, the sheen's
    // top and bottom.
    QColor accentPressed() const { return accent().darker(112); }
    QColor accentShine() const { return accent().lighter(108); }
    QColor accentShinePressed() const { return accent().lighter(100); }
    QColor accentShadePressed() const { return accent().darker(110); }
    // The tinted glass under the pointer: the hairline laid over it.
    QColor glassTintHovered() const;
    // Secondary text on an accent fill (a selected row's count).
    static QColor onAccentSecondary() { return white(0.8); }
    // Text and marks drawn over a wallpaper or a darkened thumbnail.
    static QColor onWallpaper() { return QColor(Qt::white); }
    // The dimming behind a modal sheet or alert.
    static QColor scrim() { return black(0.18); }
    // The colour of soft shadows; their opacity is their own.
    static QColor shadow() { return QColor(Qt::black); }
    // The edge of the clear glass over wallpapers.
    static QColor glassEdge() { return white(0.22); }
    // The mock lock screen and desktop drawn over a preview.
    static QColor chromeInk() { return white(0.92); }
    static QColor chromeShadow() { return black(0.25); }
    static QColor menuBarFill() { return white(0.22); }
    static QColor menuBarInk() { return white(0.85); }
    static QColor dockFill() { return white(0.24); }
    static QColor dockEdge() { return white(0.3); }
    static QColor switchKnob() { return QColor(Qt::white); }
    static QColor switchKnobEdge() { return black(0.08); }
    // Browser tiles: the shadow under a tile, the shade over its picture behind the hover buttons
    // and a running download, the download's track, and the applied badges' shadow.
    static QColor tileShadow() { return black(0.06); }
    static QColor tileShadowHovered() { return black(0.16); }
    static QColor tileShade() { return black(0.45); }
    static QColor progressTrack() { return white(0.3); }
    static QColor badgeShadow() { return black(0.2); }
    // The three window buttons of the hidden title bar while the window is active.
    static QColor closeButton() { return QColor(0xFF, 0x5F, 0x57); }
    static QColor minimizeButton() { return QColor(0xFE, 0xBC, 0x2E); }
    static QColor zoomButton() { return QColor(0x28, 0xC8, 0x40); }
    static QColor windowButtonEdge() { return black(0.12); }
    static QColor windowButtonGlyph() { return black(0.55); }
    static constexpr qreal previewRadius() { return 12.0; }
    // Neutral is the tertiary ink; the others are the colours of their names.
    QColor toneColor(Tone tone) const;
    QVariantList toneColors() const;

    // The shipped face a weight asks for: one step heavier than the weight's name up to semibold.
    static QString textFaceName(Weight weight);
    static QString displayFaceName() { return QStringLiteral("GeistSerifVF-Regular"); }
    // The host's system faces, the fallbacks of every request.
    static QString systemTextFamily();
    static QString systemSerifFamily();

    // A font of the text face at `size` points; the system face with `weight` when the shipped face
    // is missing.
    Q_INVOKABLE QFont font(qreal size, plindo::Design::Weight weight = Weight::Regular) const;
    // The display face at `size` points; the regular serif system face when it is missing.
    Q_INVOKABLE QFont display(qreal size) const;
    // The advance of the widest of the ten digits in `font`: the width every digit takes in a
    // number that must not shift its neighbours as it changes.
    Q_INVOKABLE static qreal widestDigit(const QFont& font);

    static QFont::Weight qtWeight(Weight weight);
    static bool hasFamily(const QString& family);

signals:
    void appearanceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QColor black(qreal alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }
    static QColor white(qreal alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
    static QColor withAlpha(QColor color, qreal alpha) {
        color.setAlphaF(float(alpha));
        return color;
    }
    void registerFonts() const;
    QFont sized(QFont font, qreal points) const;

    FontRegistrar* fonts_;
    std::optional<bool> darkOverride_;
};

} // namespace plindo
