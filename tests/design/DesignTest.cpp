/*
 * Tests the Design theme object, its font registrar and its symbol lookup. Design maps each
 * semantic weight to a shipped text face one step heavier, and falls back to the installed system
 * faces when no registrar supplies fonts. It also exposes named colours as Qt properties that
 * switch with the dark override. FontRegistrarTest builds a throwaway folder tree in a
 * QTemporaryDir, writes font files into it and hands the folders to FontRegistrar, which a Design
 * can then be built on. The Symbols tests check name lookup, the fallback glyph and single-colour
 * rendering.
 */
#include "design/Design.h"

#include "design/FontRegistrar.h"
#include "design/Symbols.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using Weight = Design::Weight;

namespace {

// Converts a font's point size back to logical pixels: points times logical DPI over 72. The tests
// expect Design sizes in logical pixels, so at 96 DPI font(12) must hold 9 points, and 9 × 96 / 72
// gives back 12.
qreal logicalPoints(const QFont& font) {
    return font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
}

// Each weight from Regular to Semibold takes the next heavier face, so Regular draws with
// Viri-Medium. Weights lighter than Regular share Viri-Regular, and those from Semibold up all use
// Viri-Bold, the heaviest face in the table.
TEST(Design, TextFaceIsOneStepHeavierUpToSemibold) {
    const std::pair<Weight, const char*> rows[] = {
        {Weight::UltraLight, "Viri-Regular"}, {Weight::Thin, "Viri-Regular"},
        {Weight::Light, "Viri-Regular"},      {Weight::Regular, "Viri-Medium"},
        {Weight::Medium, "Viri-SemiBold"},    {Weight::Semibold, "Viri-Bold"},
        {Weight::Bold, "Viri-Bold"},          {Weight::Heavy, "Viri-Bold"},
        {Weight::Black, "Viri-Bold"},
    };
    for (auto [weight, face] : rows)
        EXPECT_EQ(Design::textFaceName(weight), face);
}

// A default-built Design has no registrar, so every face is a system one. Text uses the system
// text family at the requested weight and display text uses the system serif at Normal weight,
// both sized so the logical size matches the request within 0.01.
TEST(Design, WithoutShippedFontsTheSystemFacesAreUsed) {
    Design design;
    const QFont text = design.font(12);
    EXPECT_EQ(text.family(), Design::systemTextFamily());
    EXPECT_EQ(text.weight(), QFont::Normal);
    EXPECT_NEAR(logicalPoints(text), 12.0, 0.01);
    // Medium and Semibold map onto QFont::Medium and QFont::DemiBold, Qt's names for those
    // weights.
    EXPECT_EQ(design.font(13, Weight::Medium).weight(), QFont::Medium);
    EXPECT_EQ(design.font(13, Weight::Semibold).weight(), QFont::DemiBold);

    const QFont display = design.display(18);
    EXPECT_EQ(display.family(), Design::systemSerifFamily());
    EXPECT_EQ(display.weight(), QFont::Normal);
    EXPECT_NEAR(logicalPoints(display), 18.0, 0.01);
}

// Each check runs only on hosts where the named family is installed; elsewhere it is skipped, and
// the test passes without asserting anything.
TEST(Design, HostSystemFacesAreTheInstalledOnes) {
    if (Design::hasFamily("Inter")) {
        EXPECT_EQ(Design::systemTextFamily(), "Inter");
    }
    if (Design::hasFamily("Noto Serif")) {
        EXPECT_EQ(Design::systemSerifFamily(), "Noto Serif");
    }
}

// The same Design object answers with the light pair and then, once the override flips, with the
// dark pair; no second Design is built.
TEST(Design, TwoValuedColoursFollowTheAppearanceWithoutNewObjects) {
    Design design;
    int changes = 0;
    QObject::connect(&design, &Design::appearanceChanged, [&] { ++changes; });
    design.setDarkOverride(false);
    // Read after forcing light, so whatever that first call emitted is not counted; the switch to
    // dark must then add exactly one change.
    const int before = changes;
    EXPECT_EQ(design.hairline(), QColor::fromRgbF(0, 0, 0, 0.10f));
    EXPECT_EQ(design.hairlineStrong(), QColor::fromRgbF(0, 0, 0, 0.22f));
    EXPECT_EQ(design.well(), QColor::fromRgbF(0, 0, 0, 0.04f));
    design.setDarkOverride(true);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(design.hairline(), QColor::fromRgbF(1, 1, 1, 0.12f));
    EXPECT_EQ(design.hairlineStrong(), QColor::fromRgbF(1, 1, 1, 0.26f));
    EXPECT_EQ(design.well(), QColor::fromRgbF(1, 1, 1, 0.05f));
    // previewRadius is static, so it is the same in either appearance.
    EXPECT_EQ(Design::previewRadius(), 12.0);
}

// The display size grows through 11, 13, 26 and 64. widestDigit must equal the largest
// horizontalAdvance among the ten digits, and that width must strictly rise with each size, so a
// result that ignored the size would fail from the second step.
TEST(Design, WidestDigitIsTheLargestDigitAdvanceAtEverySize) {
    Design design;
    qreal previous = 0;
    for (const qreal size : {11.0, 13.0, 26.0, 64.0}) {
        const QFont font = design.display(size);
        const QFontMetricsF metrics(font);
        qreal widest = 0;
        for (const QString digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
            widest = std::max(widest, metrics.horizontalAdvance(digit));
        EXPECT_DOUBLE_EQ(Design::widestDigit(font), widest) << size;
        EXPECT_GT(widest, previous) << size;
        previous = widest;
    }
}

// Every colour the windows draw comes from a named token; each keeps its value in both appearances
// and is read by QML under its name.
TEST(Design, NamedColoursInBothAppearances) {
    // Base colours for the rows below; the glass and accent bases never appear with their own
    // alpha.
    const QColor glassLight = QColor::fromRgbF(1, 1, 1, 0.72f);
    const QColor glassDark = QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.78f);
    const QColor accentLight(0x00, 0x7A, 0xFF), accentDark(0x0A, 0x84, 0xFF);
    // Copies a colour and replaces its alpha, so menuFill is glassLight at 0.98 rather than at
    // 0.72.
    auto alpha = [](QColor color, float a) {
        color.setAlphaF(a);
        return color;
    };
    auto white = [](float a) { return QColor::fromRgbF(1, 1, 1, a); };
    auto black = [](float a) { return QColor::fromRgbF(0, 0, 0, a); };
    struct Row {
        const char* token;
        QColor light, dark;
    };
    // Tokens whose light and dark entries are equal are still checked in both appearances, because
    // the loop reads every row twice.
    const Row rows[] = {
        {"sheetFill", QColor(0xFB, 0xFB, 0xFD), QColor(0x2C, 0x2C, 0x30)},
        {"menuFill", alpha(glassLight, 0.98f), alpha(glassDark, 0.98f)},
        {"cardFill", alpha(glassLight, 0.985f), alpha(glassDark, 0.985f)},
        {"dropFill", alpha(accentLight, 0.18f), alpha(accentDark, 0.18f)},
        {"liveBadgeFill", alpha(accentLight, 0.14f), alpha(accentDark, 0.14f)},
        {"onAccent", Qt::white, Qt::white},
        {"onAccentSecondary", white(0.8f), white(0.8f)},
        {"onWallpaper", Qt::white, Qt::white},
        {"scrim", black(0.18f), black(0.18f)},
        {"shadow", Qt::black, Qt::black},
        {"glassEdge", white(0.22f), white(0.22f)},
        {"chromeInk", white(0.92f), white(0.92f)},
        {"chromeShadow", black(0.25f), black(0.25f)},
        {"menuBarFill", white(0.22f), white(0.22f)},
        {"menuBarInk", white(0.85f), white(0.85f)},
        {"dockFill", white(0.24f), white(0.24f)},
        {"dockEdge", white(0.3f), white(0.3f)},
        {"switchKnob", Qt::white, Qt::white},
        {"switchKnobEdge", black(0.08f), black(0.08f)},
        {"tileShadow", black(0.06f), black(0.06f)},
        {"tileShadowHovered", black(0.16f), black(0.16f)},
        {"tileShade", black(0.45f), black(0.45f)},
        {"progressTrack", white(0.3f), white(0.3f)},
        {"badgeShadow", black(0.2f), black(0.2f)},
        {"closeButton", QColor(0xFF, 0x5F, 0x57), QColor(0xFF, 0x5F, 0x57)},
        {"minimizeButton", QColor(0xFE, 0xBC, 0x2E), QColor(0xFE, 0xBC, 0x2E)},
        {"zoomButton", QColor(0x28, 0xC8, 0x40), QColor(0x28, 0xC8, 0x40)},
        {"windowButtonEdge", black(0.12f), black(0.12f)},
        {"windowButtonGlyph", black(0.55f), black(0.55f)},
    };
    Design design;
    for (const bool dark : {false, true}) {
        design.setDarkOverride(dark);
        for (const Row& row : rows) {
            // QObject::property looks the token up through Qt's property system, the way QML reads
            // it by name. An invalid QVariant means the name is unknown, and ASSERT stops the test
            // there.
            const QVariant value = design.property(row.token);
            ASSERT_TRUE(value.isValid()) << row.token;
            // rgba64 compares the channel values only, so a colour built from floats equals one
            // built from bytes when their channels agree.
            EXPECT_EQ(value.value<QColor>().rgba64(), (dark ? row.dark : row.light).rgba64())
                << row.token << (dark ? " dark" : " light");
        }
    }
}

// The status tones in the order of Design::Tone, each the colour of its token.
TEST(Design, ToneColoursFollowTheirTokens) {
    // toneColors is indexed by the integer value of each Design::Tone, so the list order must
    // follow the enum order; its four entries reuse the inkTertiary, warning, accent and success
    // tokens.
    Design design;
    for (const bool dark : {false, true}) {
        design.setDarkOverride(dark);
        const QVariantList colors = design.toneColors();
        ASSERT_EQ(colors.size(), 4);
        EXPECT_EQ(colors[int(Design::Tone::Neutral)].value<QColor>(), design.inkTertiary());
        EXPECT_EQ(colors[int(Design::Tone::Warning)].value<QColor>(), design.warning());
        EXPECT_EQ(colors[int(Design::Tone::Accent)].value<QColor>(), design.accent());
        EXPECT_EQ(colors[int(Design::Tone::Success)].value<QColor>(), design.success());
        EXPECT_NE(design.warning(), design.success());
    }
}

// The shades the controls derive from the accent and the glass are the ones QML's own colour
// functions gave them, in both appearances.
TEST(Design, DerivedShadesMatchTheToolkitsColourFunctions) {
    // An inline QML object recomputes each shade with Qt.darker, Qt.lighter and Qt.tint from
    // inputs fed in from Design. The C++ accessors must match what those functions give at 16-bit
    // channel precision; shinePressed uses a lighter factor of 1.0.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nQtObject {\n"
                      "  property color accent; property color glass; property color hairline\n"
                      "  readonly property color pressed: Qt.darker(accent, 1.12)\n"
                      "  readonly property color shine: Qt.lighter(accent, 1.08)\n"
                      "  readonly property color shinePressed: Qt.lighter(accent, 1.0)\n"
                      "  readonly property color shadePressed: Qt.darker(accent, 1.1)\n"
                      "  readonly property color hovered: Qt.tint(glass, hairline) }",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Declared after the engine, so the created object is destroyed before it.
    std::unique_ptr<QObject> shades(component.create());
    Design design;
    for (const bool dark : {false, true}) {
        design.setDarkOverride(dark);
        // The inputs are set for each appearance; the readonly bindings recompute when the inputs
        // change, so the reads below see the new shades.
        shades->setProperty("accent", design.accent());
        shades->setProperty("glass", design.glassTint());
        shades->setProperty("hairline", design.hairline());
        const std::pair<const char*, QColor> rows[] = {
            {"pressed", design.accentPressed()},
            {"shine", design.accentShine()},
            {"shinePressed", design.accentShinePressed()},
            {"shadePressed", design.accentShadePressed()},
            {"hovered", design.glassTintHovered()},
        };
        for (const auto& [shade, token] : rows)
            EXPECT_EQ(shades->property(shade).value<QColor>().rgba64(), token.rgba64())
                << shade << (dark ? " dark" : " light");
    }
}

// Each test gets its own QTemporaryDir, removed along with the fixture. dir() creates a relative
// folder path, parents included, inside it and returns the full path. write() replaces a file's
// contents, and the QFile closes when it leaves scope.
class FontRegistrarTest : public ::testing::Test {
protected:
    QString dir(const QString& relative) {
        const QString path = root.filePath(relative);
        QDir().mkpath(path);
        return path;
    }
    void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QTemporaryDir root;
};

// The expected order puts the home serif first, then Viri-Medium from the bundle's Fonts folder
// ahead of the system copy, then Viri-Bold from the second bundle folder; the .otf twin does not
// appear.
TEST_F(FontRegistrarTest, CandidatesInSearchOrderAndOnlyExistingFiles) {
    const QString bundleFonts = dir("Plindo.app/Contents/Resources/Fonts");
    const QString bundle = dir("Plindo.app/Contents/Resources");
    const QString home = dir("home");
    const QString system = dir("Library/Fonts");
    // The registrar searches home's Library/Fonts subfolder, while the system folder is searched
    // as given, as the expected paths show.
    dir("home/Library/Fonts");
    write(bundleFonts + "/Viri-Medium.ttf", "x");
    write(system + "/Viri-Medium.ttf", "x");
    write(home + "/Library/Fonts/GeistSerif-Variable.ttf", "x");
    write(bundle + "/Viri-Bold.ttf", "x");
    write(bundle + "/Viri-Bold.otf", "x"); // only .ttf counts
    FontRegistrar registrar({bundleFonts, bundle}, home, system);
    EXPECT_EQ(registrar.candidateFiles(),
              (QStringList{home + "/Library/Fonts/GeistSerif-Variable.ttf",
                           bundleFonts + "/Viri-Medium.ttf", system + "/Viri-Medium.ttf",
                           bundle + "/Viri-Bold.ttf"}));
}

// A .ttf holding plain text is found but registers nothing, so registerBundledFonts returns 0 and
// still flips hasRegistered. The second call comes after hasRegistered is already true and again
// yields 0. A Design on this registrar falls back to the system text family.
TEST_F(FontRegistrarTest, DamagedFilesAreSkippedAndRegistrationRunsOnce) {
    const QString fonts = dir("Fonts");
    write(fonts + "/Viri-Regular.ttf", "not a font at all");
    FontRegistrar registrar({fonts}, QString(), QString());
    EXPECT_FALSE(registrar.hasRegistered());
    EXPECT_EQ(registrar.registerBundledFonts(), 0);
    EXPECT_TRUE(registrar.hasRegistered());
    EXPECT_EQ(registrar.registerBundledFonts(), 0);
    Design design(&registrar);
    EXPECT_EQ(design.font(12).family(), Design::systemTextFamily());
}

// A copy of a real font file whose name table is replaced: the family, style, full and PostScript
// names given, so the test holds a face named as the windows ask for it.
QByteArray renamedFont(const QString& source, const QString& family, const QString& style,
                       const QString& postScriptName) {
    // The copy keeps the source font's outlines; only the name records change.
    QFile file(source);
    // A source font that cannot be opened gives an empty array, which the caller then writes out
    // as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A new name table is appended to the end of the file and the table directory is pointed at
    // it. The old name table stays in the bytes but is no longer referenced.
    QByteArray font = file.readAll();
    const QList<std::pair<quint16, QString>> names{
        {1, family}, {2, style}, {4, family + " " + style}, {6, postScriptName}};
    QByteArray records, strings;
    // Writes a 16-bit value big-endian, high byte first, which is how every field below is stored.
    auto put16 = [](QByteArray& to, quint16 value) {
        to.append(char(value >> 8));
        to.append(char(value & 0xFF));
    };
    // Each name becomes UTF-16 big-endian text in the string area, plus a 12-byte record of six
    // 16-bit fields. The first three fields (platform, encoding, language) are the same for all
    // records; then come the name id, the byte length and the offset of the text in the string
    // area. "Medium" takes 12 bytes of text.
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text)
            put16(utf16, c.unicode());
        for (quint16 v : {quint16(3), quint16(1), quint16(0x409), id, quint16(utf16.size()),
                          quint16(strings.size())})
            put16(records, v);
        strings += utf16;
    }
    // The header holds format 0, the record count and the offset where the strings start, which is
    // the 6-byte header plus all records; four names give 6 + 48 = 54.
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(names.size()));
    put16(table, quint16(6 + records.size()));
    table += records + strings;
    // The new table must start on a 4-byte boundary, so the file is padded with zeros first.
    while (font.size() % 4)
        font.append('\0');
    const quint32 offset = quint32(font.size());
    font += table;
    // Bytes 4 and 5 hold the font's table count. Directory entries start at byte 12 and are 16
    // bytes each: the tag first, then the offset at +8 and the length at +12, both big-endian.
    const int tables = (uchar(font[4]) << 8) | uchar(font[5]);
    for (int i = 0; i < tables; ++i) {
        const int record = 12 + i * 16;
        if (font.mid(record, 4) != "name")
            continue;
        // Only the entry tagged "name" is rewritten; its offset and length now point at the
        // appended table.
        for (int b = 0; b < 4; ++b) {
            font[record + 8 + b] = char(offset >> (24 - 8 * b));
            font[record + 12 + b] = char(quint32(table.size()) >> (24 - 8 * b));
        }
    }
    return font;
}

// Relies on Noto fonts in the shared system folder; the copies written below keep Noto's outlines
// but carry Viri and Geist names.
TEST_F(FontRegistrarTest, FacesAreFoundByTheirPostScriptNamesNotTheirFamilies) {
    const QString noto = "/usr/share/fonts/truetype/noto/";
    const QString home = dir("home");
    const QString fonts = dir("home/Library/Fonts");
    write(fonts + "/Viri-Medium.ttf",
          renamedFont(noto + "NotoSans-Regular.ttf", "Viri Text", "Medium", "Viri-Medium"));
    write(fonts + "/Viri-SemiBold.ttf",
          renamedFont(noto + "NotoSans-Bold.ttf", "Viri Text", "SemiBold", "Viri-SemiBold"));
    write(fonts + "/GeistSerif-Variable.ttf",
          renamedFont(noto + "NotoSerif-Regular.ttf", "Geist Serif", "Regular",
                      "GeistSerifVF-Regular"));
    // Named like a face on disk, but the face inside is another one.
    QFile::copy(noto + "NotoSans-Regular.ttf", fonts + "/Viri-Regular.ttf");

    QFile medium(fonts + "/Viri-Medium.ttf");
    ASSERT_TRUE(medium.open(QIODevice::ReadOnly));
    EXPECT_EQ(FontRegistrar::postScriptName(medium.readAll()), QString("Viri-Medium"));
    // Bytes that are not a font give nullopt rather than an empty name.
    EXPECT_EQ(FontRegistrar::postScriptName("not a font"), std::nullopt);

    // No bundle folders and no system folder are given, so only home's Library/Fonts is searched.
    FontRegistrar registrar({}, home, QString());
    Design design(&registrar);
    struct Row {
        QFont font;
        const char* family;
        const char* style;
    };
    // font(13) at Regular draws with Viri-Medium and Medium draws with Viri-SemiBold, so QFontInfo
    // reports the renamed family and style of the next heavier face; display(18) shows the Geist
    // Serif copy.
    const Row rows[] = {
        {design.font(13), "Viri Text", "Medium"},
        {design.font(13, Weight::Medium), "Viri Text", "SemiBold"},
        {design.display(18), "Geist Serif", "Regular"},
    };
    for (const Row& row : rows) {
        const QFontInfo shown(row.font);
        EXPECT_EQ(shown.family(), row.family);
        EXPECT_EQ(shown.styleName(), row.style);
    }
    EXPECT_TRUE(registrar.face("Viri-Medium").has_value());
    EXPECT_FALSE(registrar.face("Viri-Regular").has_value()) << "a file's name is not its face";
    // Light asks for Viri-Regular, which no registered face carries, so the text falls back to the
    // system family.
    EXPECT_EQ(design.font(13, Weight::Light).family(), Design::systemTextFamily());
    // Shipped faces keep the same pixel sizing as the system ones.
    EXPECT_NEAR(logicalPoints(design.font(13)), 13.0, 0.01);
}

// Every symbol name the windows use must resolve. A name with path parts is not treated as a
// symbol. Unknown names map to questionmark.svg and still render at the requested size.
TEST(Symbols, EverySymbolTheWindowsNameIsDrawnAndMissingOnesFallBack) {
    for (const char* name :
         {"menubar.dock.rectangle", "lock", "photo.on.rectangle.angled", "gearshape",
          "arrow.left.arrow.right", "photo", "photo.badge.plus", "arrow.down.circle.fill",
          "ellipsis", "checkmark.circle.fill", "play.rectangle", "applelogo", "checkmark"})
        EXPECT_TRUE(Symbols::has(name)) << name;
    EXPECT_FALSE(Symbols::has("no.such.symbol"));
    EXPECT_FALSE(Symbols::has("../icons/photo"));
    EXPECT_TRUE(Symbols::path("no.such.symbol").endsWith("questionmark.svg"));
    const QImage image = Symbols::render("no.such.symbol", QSize(24, 24), Qt::red);
    EXPECT_EQ(image.size(), QSize(24, 24));
}

TEST(Symbols, RenderedInOneColour) {
    const QImage image = Symbols::render("checkmark.circle.fill", QSize(48, 48), QColor(0, 200, 0));
    // Pixel (8, 24) sits on the left of the middle row, inside the filled circle. It must carry
    // the exact tint channels, green 200 and red 0, with alpha above 200, so the glyph's own
    // colours are replaced.
    const QColor centreLeft = image.pixelColor(8, 24);
    EXPECT_GT(centreLeft.alpha(), 200);
    EXPECT_EQ(centreLeft.green(), 200);
    EXPECT_EQ(centreLeft.red(), 0);
}

} // namespace
