/*
 * Builds the light and dark themes as values (palette, font and a style sheet filled from
 * templates with the AppColors values) and puts them on the application or on a single widget. A
 * dynamic property left on widgets records whether a page is dark; isDark() reads it through the
 * parents, and tone() and drawFocusRing() choose their colours by it. Text colours for tinted
 * grounds are computed by contrast, darkened in steps until they can be read. applyToApplication()
 * also installs, once per application object, an event filter and a focus handler that govern
 * Enter, the wheel, label formats and scrolling to the focused control.
 */
#include "core/theme/app_theme.h"

#include <algorithm>
#include <cmath>

#include "core/theme/app_colors.h"
#include "core/theme/tinte.h"
#include "core/widgets/accesible.h"
#include "core/widgets/etiqueta_ajustada.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QFile>
#include <QFrame>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

namespace {

// Static data, built before main() runs; the font database is not asked about this family until
// fontFamily() is first called.
const QString kPreferredFamily = QStringLiteral("PT Sans");
// Body text size, in logical pixels.
constexpr int kBodyPixelSize = 14;
// The property that marks a dark page (set by applyTo of the dark theme, or by a dark bar).
const char kDarkProperty[] = "darkSurface";

// `opacity` multiplies the alpha that `rgb` already carries instead of replacing it: an opaque
// colour with 0.38 gets alpha 0.38, while one at half alpha would get 0.19.
QColor color(QRgb rgb, qreal opacity = 1.0)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity * c.alphaF());
    return c;
}

// A soft fill of `rgb` as it shows on the light page: the ground a tone's text is read on.
QColor sobrePagina(QRgb rgb, qreal opacidad)
{
    // The ground is mixed with the light page colour, so the result describes what lies under a
    // text on light pages, not on dark ones.
    return tinte(QColor::fromRgba(rgb), opacidad, QColor::fromRgba(AppColors::page));
}

// The short form drops the alpha, so it serves opaque colours alone. Purple gives #6B4E9B, and
// purple at 0.38 gives rgba(107, 78, 155, 0.38); two decimals are kept.
QString css(const QColor &c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb).toUpper()
                            : QStringLiteral("rgba(%1, %2, %3, %4)")
                                      .arg(c.red())
                                      .arg(c.green())
                                      .arg(c.blue())
                                      .arg(c.alphaF(), 0, 'f', 2);
}

// Fills "{name}" placeholders of a style sheet template: colours as #RRGGBB or rgba(...), other
// values as they are, and {family} as the quoted font family, in one pass over the sheet; any other
// brace (a rule's block) stays as it is.
QString fill(const QString &sheet, const QHash<QString, QColor> &colors,
             const QHash<QString, QString> &values = {})
{
    // Inserted text goes to `out` and is never scanned again, so a value that holds braces cannot
    // start another replacement. A name is looked up among the colours first, then the values,
    // then as {family}. It must match exactly, without spaces.
    const QStringView texto(sheet);
    QString out;
    out.reserve(sheet.size() + sheet.size() / 2);
    qsizetype desde = 0;
    for (;;) {
        const qsizetype abre = texto.indexOf(QLatin1Char('{'), desde);
        if (abre < 0)
            break;
        out += texto.mid(desde, abre - desde);
        // The nearest closing brace may belong to a placeholder inside a rule. In "QLabel { color:
        // {text}; }" the first candidate name is " color: {text", which matches nothing; only the
        // brace is copied, and the next turn starts just after it and finds {text}.
        const qsizetype cierra = texto.indexOf(QLatin1Char('}'), abre + 1);
        const QString nombre = cierra < 0 ? QString() : texto.mid(abre + 1, cierra - abre - 1).toString();
        if (const auto color = colors.constFind(nombre); color != colors.cend()) {
            out += css(color.value());
        } else if (const auto valor = values.constFind(nombre); valor != values.cend()) {
            out += valor.value();
        } else if (nombre == QLatin1String("family")) {
            out += QLatin1Char('"') + AppTheme::fontFamily() + QLatin1Char('"');
        } else {
            // Only the brace itself is passed over, so placeholders inside the block are still
            // found. A misspelt placeholder also ends here and stays in the sheet as written.
            out += QLatin1Char('{');
            desde = abre + 1;
            continue;
        }
        // A name was matched, so a closing brace exists: without one `nombre` is empty, and
        // neither theme has an entry under an empty name.
        desde = cierra + 1;
    }
    out += texto.mid(desde);
    return out;
}

// A style sheet template of the theme, compiled in from assets/theme.
QString sheet(const QString &name)
{
    // The sheets are part of the program, so a failure to open one is fatal instead of leaving a
    // half-styled interface. The name is the bare file name, with no folder.
    QFile file(QStringLiteral(":/assets/theme/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The theme's style sheet %s is missing from the resources", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

QFont themeFont()
{
    QFont font(AppTheme::fontFamily());
    // Set in pixels, so the size does not depend on the screen's logical DPI as a size in points
    // would.
    font.setPixelSize(kBodyPixelSize);
    return font;
}

// Builds a palette from its roles; the disabled texts take `disabledText`.
QPalette makePalette(std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles,
                     const QColor &disabledText)
{
    // setColor() without a group writes the active, inactive and disabled groups alike. The
    // disabled texts must therefore be set after the roles, or the loop would overwrite them.
    QPalette p;
    for (const auto &[role, c] : roles)
        p.setColor(role, c);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// The colours both themes give the same value.
QHash<QString, QColor> sharedColors()
{
    // lighter(112) multiplies the HSV value by 1.12 and darker(115) divides it by 1.15, so
    // purple's value of 155 becomes about 174 on hover and 135 when pressed.
    const QColor purple = color(AppColors::purple);
    return {
            {QStringLiteral("white"), color(AppColors::white)},
            {QStringLiteral("brand"), purple},
            {QStringLiteral("brandHover"), purple.lighter(112)},
            {QStringLiteral("brandPressed"), purple.darker(115)},
            {QStringLiteral("brandDisabled"), color(AppColors::purple, 0.38)},
            {QStringLiteral("brandBusy"), color(AppColors::purple, 0.6)},
            {QStringLiteral("onBrandDisabled"), color(AppColors::white, 0.55)},
            {QStringLiteral("iconHover"), QColor(127, 127, 127, 46)},
            {QStringLiteral("iconPressed"), QColor(127, 127, 127, 77)},
            {QStringLiteral("lavender"), color(AppColors::lavender)},
            {QStringLiteral("coral"), color(AppColors::coral)},
            {QStringLiteral("darkPurple"), color(AppColors::darkPurple)},
            {QStringLiteral("deep"), color(AppColors::deep)},
            {QStringLiteral("barRule"), color(AppColors::lavender, 0.3)},
    };
}





} // namespace

QString AppTheme::fontFamily()
{
    // The font database is asked once, at the first call, and the answer is kept for the life of
    // the process. A font registered after that call is not noticed, so register fonts before
    // building a theme. It also needs the application object to exist.
    static const bool installed = QFontDatabase::families().contains(kPreferredFamily);
    return installed ? kPreferredFamily : QFont().family();
}

// Returns a self-contained value and changes nothing on screen until it is applied. The templates
// are read and filled anew at each call.
AppTheme AppTheme::light()
{
    const QColor white = color(AppColors::white);
    const QColor text = color(AppColors::darkPurple);
    const QColor purple = color(AppColors::purple);
    const QColor page = color(AppColors::page);
    const QColor border = color(AppColors::border);
    const QColor muted = color(AppColors::muted);
    const QColor disabledText = color(AppColors::darkPurple, 0.38);

    AppTheme t;
    t.brightness = Brightness::Light;
    t.font = themeFont();
    t.palette = makePalette({{QPalette::Window, page},
                             {QPalette::WindowText, text},
                             {QPalette::Base, white},
                             {QPalette::AlternateBase, page},
                             {QPalette::Text, text},
                             {QPalette::PlaceholderText, muted},
                             {QPalette::Button, white},
                             {QPalette::ButtonText, text},
                             {QPalette::BrightText, white},
                             {QPalette::Highlight, purple},
                             {QPalette::HighlightedText, white},
                             {QPalette::Link, purple},
                             {QPalette::LinkVisited, purple},
                             {QPalette::ToolTipBase, text},
                             {QPalette::ToolTipText, white},
                             {QPalette::Light, white},
                             {QPalette::Midlight, page},
                             {QPalette::Mid, border},
                             {QPalette::Dark, muted},
                             {QPalette::Shadow, text}},
                            disabledText);
    QHash<QString, QColor> colors = sharedColors();
    // insert() adds these to the shared colours and would replace an entry of the same name. Each
    // computed text colour (successText, warningText and the like) is judged on its soft fill as
    // laid over the page, so the opacity given to sobrePagina() has to equal that of the matching
    // "...Soft" entry. If successSoft moves from 0.12, the 0.12 inside successText must move with
    // it. attentionText is judged on coral because attentionSoft is made from coral.
    colors.insert({
            {QStringLiteral("text"), text},
            {QStringLiteral("border"), border},
            {QStringLiteral("fieldFill"), white},
            {QStringLiteral("fieldText"), text},
            {QStringLiteral("fieldBorder"), border},
            {QStringLiteral("fieldDisabledFill"), page},
            {QStringLiteral("popupFill"), white},
            {QStringLiteral("selectionFill"), color(AppColors::purple, 0.12)},
            {QStringLiteral("focus"), purple},
            {QStringLiteral("selectionText"), white},
            {QStringLiteral("elevated"), color(AppColors::elevated)},
            {QStringLiteral("elevatedHover"), color(AppColors::elevatedHover)},
            {QStringLiteral("elevatedPressed"), color(AppColors::lavender)},
            {QStringLiteral("buttonText"), purple},
            {QStringLiteral("primaryFill"), purple},
            {QStringLiteral("primaryText"), white},
            {QStringLiteral("primaryHover"), purple.lighter(112)},
            {QStringLiteral("primaryPressed"), purple.darker(115)},
            {QStringLiteral("primaryRing"), text},
            {QStringLiteral("outlinedText"), purple},
            {QStringLiteral("outline"), border},
            {QStringLiteral("textButton"), purple},
            {QStringLiteral("chipText"), text},
            {QStringLiteral("overlay"), color(AppColors::purple, 0.08)},
            {QStringLiteral("chipSelected"), color(AppColors::purple, 0.12)},
            {QStringLiteral("secondaryText"), muted},
            {QStringLiteral("disabledFill"), color(AppColors::darkPurple, 0.12)},
            {QStringLiteral("disabledText"), disabledText},
            {QStringLiteral("titleText"), text},
            {QStringLiteral("bodyText"), text},
            {QStringLiteral("captionText"), muted},
            {QStringLiteral("errorText"), color(AppColors::errorText)},
            {QStringLiteral("scrollHandle"), color(AppColors::muted, 0.35)},
            {QStringLiteral("scrollHandleHover"), color(AppColors::muted, 0.55)},
            {QStringLiteral("checkBorder"), muted},
            {QStringLiteral("checkFill"), purple},
            {QStringLiteral("checkRing"), text},
            {QStringLiteral("snackFill"), text},
            {QStringLiteral("snackText"), white},
            // The tones of the screens' roles (roles.qss): a soft fill, a border and a text colour.
            {QStringLiteral("muted"), muted},
            {QStringLiteral("neutralSoft"), color(AppColors::muted, 0.10)},
            {QStringLiteral("success"), color(AppColors::success)},
            {QStringLiteral("successHover"), color(AppColors::success).lighter(110)},
            {QStringLiteral("successSoft"), color(AppColors::success, 0.12)},
            {QStringLiteral("successBorder"), color(AppColors::success, 0.40)},
            {QStringLiteral("successText"), AppTheme::legible(color(AppColors::success).darker(130), sobrePagina(AppColors::success, 0.12))},
            {QStringLiteral("cellFill"), color(AppColors::lavender, 0.45)},
            {QStringLiteral("whiteChip"), color(AppColors::white, 0.7)},
            {QStringLiteral("successSoftest"), color(AppColors::success, 0.07)},
            {QStringLiteral("warningSoftest"), color(AppColors::warning, 0.07)},
            {QStringLiteral("warningSoft"), color(AppColors::warning, 0.14)},
            {QStringLiteral("warningBorder"), color(AppColors::warning, 0.55)},
            {QStringLiteral("warningText"), AppTheme::legible(color(AppColors::warning).darker(160), sobrePagina(AppColors::warning, 0.14))},
            {QStringLiteral("errorSoft"), color(AppColors::error, 0.10)},
            {QStringLiteral("errorBorder"), color(AppColors::error, 0.45)},
            {QStringLiteral("brandSoft"), color(AppColors::purple, 0.10)},
            {QStringLiteral("attentionSoft"), color(AppColors::coral, 0.12)},
            {QStringLiteral("attentionText"), AppTheme::legible(color(AppColors::attention).darker(140), sobrePagina(AppColors::coral, 0.12))},
            {QStringLiteral("infoSoft"), color(AppColors::info, 0.14)},
            {QStringLiteral("infoText"), AppTheme::legible(color(AppColors::info).darker(130), sobrePagina(AppColors::info, 0.14))},
            {QStringLiteral("tealSoft"), color(AppColors::teal, 0.10)},
            {QStringLiteral("tealText"), AppTheme::legible(color(AppColors::teal).darker(140), sobrePagina(AppColors::teal, 0.10))},
    });
    // These are pasted in without conversion, so units and resource paths must be written just as
    // the sheet needs them.
    const QHash<QString, QString> values {
            {QStringLiteral("titleWeight"), QStringLiteral("bold")},
            {QStringLiteral("comboRadius"), QStringLiteral("10px")},
            {QStringLiteral("arrowImage"), QStringLiteral(":/assets/theme/arrow_down_muted.svg")},
            {QStringLiteral("checkImage"), QStringLiteral(":/assets/theme/check_on_purple.svg")},
    };
    // The sheets are joined into one text before filling, so they share one set of names. In a
    // style sheet the later of two equally specific rules wins, which makes the order of the three
    // parts matter.
    t.styleSheet = fill(sheet(QStringLiteral("controles.qss")) + sheet(QStringLiteral("claro.qss"))
                                + sheet(QStringLiteral("roles.qss")),
                        colors, values);
    return t;
}

// Same construction as light(), but roles.qss is not part of the dark sheet, so names such as
// successSoft or tealText have no dark value here.
AppTheme AppTheme::dark()
{
    const QColor white = color(AppColors::white);
    const QColor deep = color(AppColors::deep);
    const QColor darkPurple = color(AppColors::darkPurple);
    const QColor lavender = color(AppColors::lavender);
    const QColor halfLavender = color(AppColors::lavender, 0.5);
    const QColor coral = color(AppColors::coral);
    const QColor muted = color(AppColors::muted);
    const QColor disabledText = color(AppColors::lavender, 0.38);

    AppTheme t;
    t.brightness = Brightness::Dark;
    t.font = themeFont();
    t.palette = makePalette({{QPalette::Window, deep},
                             {QPalette::WindowText, white},
                             {QPalette::Base, deep},
                             {QPalette::AlternateBase, darkPurple},
                             {QPalette::Text, white},
                             {QPalette::PlaceholderText, color(AppColors::lavender, 0.7)},
                             {QPalette::Button, darkPurple},
                             {QPalette::ButtonText, lavender},
                             {QPalette::BrightText, white},
                             {QPalette::Highlight, coral},
                             {QPalette::HighlightedText, deep},
                             {QPalette::Link, coral},
                             {QPalette::LinkVisited, coral},
                             {QPalette::ToolTipBase, lavender},
                             {QPalette::ToolTipText, deep},
                             {QPalette::Light, lavender},
                             {QPalette::Midlight, muted},
                             {QPalette::Mid, muted},
                             {QPalette::Dark, darkPurple},
                             {QPalette::Shadow, QColor(Qt::black)}},
                            disabledText);
    QHash<QString, QColor> colors = sharedColors();
    // controles.qss is filled by both themes, so a placeholder added to it needs a value in
    // light() and in dark(), or in sharedColors(); otherwise it stays as literal text in one of
    // the sheets.
    colors.insert({
            {QStringLiteral("fieldFill"), QColor(Qt::transparent)},
            {QStringLiteral("fieldText"), white},
            {QStringLiteral("fieldBorder"), halfLavender},
            {QStringLiteral("fieldDisabledFill"), QColor(Qt::transparent)},
            {QStringLiteral("popupFill"), deep},
            {QStringLiteral("selectionFill"), color(AppColors::lavender, 0.16)},
            {QStringLiteral("focus"), coral},
            {QStringLiteral("selectionText"), deep},
            {QStringLiteral("elevated"), color(AppColors::lavender, 0.08)},
            {QStringLiteral("elevatedHover"), color(AppColors::lavender, 0.16)},
            {QStringLiteral("elevatedPressed"), color(AppColors::lavender, 0.24)},
            {QStringLiteral("buttonText"), lavender},
            {QStringLiteral("primaryFill"), lavender},
            {QStringLiteral("primaryText"), darkPurple},
            {QStringLiteral("primaryHover"), white},
            {QStringLiteral("primaryPressed"), lavender.darker(110)},
            {QStringLiteral("primaryRing"), coral},
            {QStringLiteral("outlinedText"), white},
            {QStringLiteral("outline"), halfLavender},
            {QStringLiteral("textButton"), lavender},
            {QStringLiteral("chipText"), white},
            {QStringLiteral("overlay"), color(AppColors::lavender, 0.08)},
            {QStringLiteral("chipSelected"), color(AppColors::lavender, 0.16)},
            {QStringLiteral("secondaryText"), lavender},
            {QStringLiteral("disabledFill"), color(AppColors::lavender, 0.12)},
            {QStringLiteral("disabledText"), disabledText},
            {QStringLiteral("titleText"), white},
            {QStringLiteral("bodyText"), white},
            {QStringLiteral("captionText"), lavender},
            {QStringLiteral("errorText"), color(AppColors::errorOnDark)},
            {QStringLiteral("scrollHandle"), color(AppColors::lavender, 0.3)},
            {QStringLiteral("scrollHandleHover"), color(AppColors::lavender, 0.5)},
            {QStringLiteral("checkBorder"), lavender},
            {QStringLiteral("checkFill"), lavender},
            {QStringLiteral("checkRing"), coral},
            {QStringLiteral("snackFill"), lavender},
            {QStringLiteral("snackText"), darkPurple},
            {QStringLiteral("cardFill"), color(AppColors::lavender, 0.06)},
            {QStringLiteral("cardBorder"), color(AppColors::lavender, 0.2)},
            {QStringLiteral("cardHover"), color(AppColors::lavender, 0.12)},
            {QStringLiteral("cardHoverBorder"), halfLavender},
    });
    const QHash<QString, QString> values {
            {QStringLiteral("titleWeight"), QStringLiteral("normal")},
            {QStringLiteral("comboRadius"), QStringLiteral("4px")},
            {QStringLiteral("arrowImage"), QStringLiteral(":/assets/theme/arrow_down_lavender.svg")},
            {QStringLiteral("checkImage"), QStringLiteral(":/assets/theme/check_on_lavender.svg")},
    };
    // One dark sheet goes before the common controls, whose equally specific rules override it,
    // and the other goes after them, to override them in turn. Moving a rule between the two can
    // change which one wins.
    t.styleSheet = fill(sheet(QStringLiteral("oscuro_primero.qss")) + sheet(QStringLiteral("controles.qss"))
                                + sheet(QStringLiteral("oscuro.qss")),
                        colors, values);
    return t;
}

// Needs a live QApplication. It may be called again to change theme: palette, font and sheet are
// replaced, while installControlDefaults() does nothing the second time.
void AppTheme::applyToApplication() const
{
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    qApp->setStyleSheet(styleSheet);
    installControlDefaults();
}

// The theme's font is not set here; only applyToApplication() uses it. A null widget is ignored.
void AppTheme::applyTo(QWidget *widget) const
{
    if (!widget)
        return;
    // Light is written as false rather than cleared, so a light widget inside a dark page stops
    // the search in isDark() and is taken as light.
    widget->setProperty(kDarkProperty, brightness == Brightness::Dark);
    widget->setPalette(palette);
    // A plain child widget does not fill its own background by default; this makes it paint the
    // palette's Window colour.
    widget->setAutoFillBackground(true);
    widget->setStyleSheet(styleSheet);
}

void AppTheme::paintPage(QWidget *page)
{
    if (!page)
        return;
    // Works on a copy of the page's own palette, so roles other than Window keep their colours.
    // The dark mark is left untouched.
    QPalette p = page->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(AppColors::page));
    page->setPalette(p);
    page->setAutoFillBackground(true);
}

// Only leaves the mark; palette and style sheet stay as they are. Widgets below it are then taken
// as dark too, unless a nearer parent says otherwise.
void AppTheme::markDark(QWidget *widget)
{
    if (widget)
        widget->setProperty(kDarkProperty, true);
}

// The nearest widget that carries the mark decides, starting with the widget itself.
// parentWidget() also crosses window borders, so a dialog with a dark parent counts as dark unless
// it has its own mark. With no mark found, or a null widget, the answer is light.
bool AppTheme::isDark(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kDarkProperty);
        if (v.isValid())
            return v.toBool();
    }
    return false;
}

// The switch has no default, so a compiler that checks enum switches can report a tone added
// without a case; a value that matches none gives an invalid QColor.
QColor AppTheme::tone(Tone tone, Brightness on)
{
    const bool dark = on == Brightness::Dark;
    switch (tone) {
    case Tone::Success:
        return QColor::fromRgba(dark ? AppColors::successOnDark : AppColors::success);
    case Tone::Warning:
        return QColor::fromRgba(dark ? AppColors::warningOnDark : AppColors::warning);
    case Tone::Error:
        return QColor::fromRgba(dark ? AppColors::errorOnDark : AppColors::error);
    case Tone::Info:
        // The info tone has no constant for dark grounds, so it is derived. Its HSV value of 224
        // times 1.4 would be about 314; Qt stops at 255 and takes the excess off the saturation,
        // which drops from about 150 to 92 and gives a paler blue.
        return QColor::fromRgba(dark ? QColor::fromRgba(AppColors::info).lighter(140).rgba() : AppColors::info);
    }
    return {};
}

QColor AppTheme::tone(Tone t, const QWidget *on)
{
    return tone(t, isDark(on) ? Brightness::Dark : Brightness::Light);
}

// These strings become the value of the "textRole" property in setRole(), so style sheet selectors
// on that property must use the same spelling.
QString AppTheme::roleName(TextRole role)
{
    switch (role) {
    case TextRole::Title:
        return QStringLiteral("title");
    case TextRole::Subtitle:
        return QStringLiteral("subtitle");
    case TextRole::Body:
        return QStringLiteral("body");
    case TextRole::Caption:
        return QStringLiteral("caption");
    case TextRole::Error:
        return QStringLiteral("error");
    }
    return {};
}

void AppTheme::darRol(QWidget *widget, const QString &rol, const QString &tono)
{
    if (!widget)
        return;
    // An invalid QVariant removes a dynamic property, so an empty string clears the role or tone
    // and selectors that test for it stop matching.
    widget->setProperty("rol", rol.isEmpty() ? QVariant() : QVariant(rol));
    widget->setProperty("tono", tono.isEmpty() ? QVariant() : QVariant(tono));
    // Lets the background given by a style sheet be painted on frames and tab widgets; labels are
    // frames too, so they get it as well.
    if (qobject_cast<QFrame *>(widget) || widget->inherits("QTabWidget"))
        widget->setAttribute(Qt::WA_StyledBackground, true);
    // Qt does not evaluate property selectors again when a property changes; unpolishing and
    // polishing makes the new role take effect on a widget already styled.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black and white (1.05 / 0.05). Alpha
// is ignored, so a translucent colour must be blended with its ground first, as sobrePagina()
// does.
double AppTheme::contraste(const QColor &a, const QColor &b)
{
    const auto luminancia = [](const QColor &c) {
        const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    double la = luminancia(a);
    double lb = luminancia(b);
    // The lighter one goes on top, so the order of the arguments does not matter and the ratio is
    // never below 1.
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

namespace {

// `color` darkened as little as needed to reach `minimo` against `otro` (a text on a ground, or a
// ground under a text: contrast is symmetric); a colour that already reaches it is given back as it is.
QColor oscurecidoHasta(const QColor &color, const QColor &otro, double minimo)
{
    // Returned untouched, its alpha included; a colour that has to be darkened comes back opaque.
    if (AppTheme::contraste(color, otro) >= minimo)
        return color;
    // Lowering only the value in HSV darkens the colour while keeping its hue and saturation, give
    // or take rounding.
    QColor c = color.toHsv();
    c.setAlpha(255);
    // Judged as drawn: in 8 bits a channel, as a style sheet names the colour.
    const auto enOcho = [](const QColor &h) { return QColor(h.toRgb().name()); };
    // Each step takes 4 off a value of at most 255, so black is reached after 64 steps at the
    // latest and the limit of 100 is only a stop. For coral on white at 3:1 the value goes from
    // 232 to 212 in five steps. `otro` should be the lighter colour: against a dark one, darkening
    // may end at black without reaching `minimo`.
    for (int paso = 0; paso < 100 && AppTheme::contraste(enOcho(c), otro) < minimo; ++paso)
        c.setHsv(c.hsvHue(), c.hsvSaturation(), std::max(0, c.value() - 4));
    return enOcho(c);
}

} // namespace

// 4.5:1 is the WCAG AA minimum for text of normal size. Only `color` is adjusted, and only towards
// black, so this is meant for light grounds; `fondo` should be opaque.
QColor AppTheme::legible(const QColor &color, const QColor &fondo)
{
    return oscurecidoHasta(color, fondo, 4.5);
}

// Plain coral has only about 2.55:1 against white, so it is darkened in both cases, further when
// `grande` is false.
QColor AppTheme::coralBajoBlanco(bool grande)
{
    // 3:1 is enough under large text and icons.
    return oscurecidoHasta(QColor::fromRgba(AppColors::coral), QColor::fromRgba(AppColors::white), grande ? 3.0 : 4.5);
}

// Translucent, to be laid over another colour: each channel moves 12% of the way to white, so a
// channel at 30 becomes 57.
QColor AppTheme::veloBlanco()
{
    return QColor::fromRgbF(1, 1, 1, 0.12f);
}

// Looks up the exact ARGB value, so a tone that was lightened, darkened or made translucent is not
// recognised. Two pairs of colours share a name. An unknown colour gives an empty string, which
// darRol() takes as no tone.
QString AppTheme::nombreTono(const QColor &c)
{
    static const QHash<QRgb, QString> tonos {
            {AppColors::success, QStringLiteral("exito")},   {AppColors::openGreen, QStringLiteral("exito")},
            {AppColors::warning, QStringLiteral("aviso")},
            {AppColors::error, QStringLiteral("error")},     {AppColors::purple, QStringLiteral("marca")},
            {AppColors::coral, QStringLiteral("atencion")},  {AppColors::attention, QStringLiteral("atencion")},
            {AppColors::info, QStringLiteral("info")},
            {AppColors::teal, QStringLiteral("turquesa")},
    };
    return tonos.value(c.rgba());
}

// The label belongs to `parent`; without one, the caller has to delete it or give it a parent.
QLabel *AppTheme::label(const QString &text, TextRole role, Qt::Alignment align, QWidget *parent)
{
    auto *l = new EtiquetaAjustada({}, parent);
    // Set before the text, so characters such as "<" in names or notes are shown as typed and
    // never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    // Vertical centring is added here, so `align` should carry only the horizontal part.
    l->setAlignment(align | Qt::AlignVCenter);
    l->setText(text);
    setRole(l, role);
    return l;
}

void AppTheme::setRole(QLabel *label, TextRole role, bool strong)
{
    if (!label)
        return;
    // Only the automatic format is replaced; a label that was explicitly set to rich text keeps
    // it.
    if (label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
    label->setProperty("textRole", roleName(role));
    label->setProperty("strong", strong);
    // As in darRol(), the label has to be polished again for selectors on these two properties to
    // be evaluated anew.
    if (label->style()) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

// The painter's state is saved and restored, so the caller's pen, brush and render hints survive.
void AppTheme::drawFocusRing(QPainter &painter, const QWidget *widget, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(isDark(widget) ? AppColors::coral : AppColors::purple), 2));
    // A pen 2 wide is centred on its path, one unit to each side. With the path drawn in by 1 the
    // ring ends exactly at the edge of `rect`: for a width of 100 the path runs from 1 to 99 and
    // the ink from 0 to 100.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

namespace {

// See AppTheme::installControlDefaults.
class ControlDefaults : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees events before the objects they are meant for.
    // Returning true keeps an event from its object; cases that only observe or adjust fall
    // through to the base class, and the event goes on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                // WheelFocus is StrongFocus plus the wheel bit, so the comparison asks for the
                // full set and leaves weaker policies alone. Without this change, turning the
                // wheel over a control would give it the focus, and the hasFocus() test in the
                // wheel case would no longer hold it back.
                if (takesWheel(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                    w->setFocusPolicy(Qt::StrongFocus);
                if (auto *l = qobject_cast<QLabel *>(w); l && l->textFormat() == Qt::AutoText)
                    l->setTextFormat(Qt::PlainText);
                // Named for a screen reader when it shows: an icon button by its tooltip, a field by
                // its hint (kept in step by nombrarControles for a page or a dialog as a whole).
                nombrarControl(w);
            }
            break;
        case QEvent::KeyPress:
            // Enter on a focused button presses it, as Space does, whatever the button and wherever it
            // stands (a sidebar entry, a tile, a card, a dialog's Cancelar). A check box or a radio
            // button takes Space only: Enter on it goes on to the form's or the dialog's default action.
            if (auto *boton = qobject_cast<QAbstractButton *>(watched); boton && pulsaConEnter(boton)) {
                const auto *tecla = static_cast<QKeyEvent *>(event);
                const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
                // Enter on the numeric keypad arrives with KeypadModifier, which must not count as
                // a modifier here. Ctrl+Enter and the like are left to their normal handling.
                const Qt::KeyboardModifiers resto = tecla->modifiers() & ~Qt::KeypadModifier;
                if (enter && resto == Qt::NoModifier) {
                    // A held key presses the button once; its repeats are still consumed, so they
                    // do not reach a dialog's default button. The click may run code that deletes
                    // the button, so nothing after it touches `boton`.
                    if (!tecla->isAutoRepeat())
                        boton->click();
                    return true;
                }
            }
            break;
        case QEvent::Move:
            if (auto *w = qobject_cast<QWidget *>(watched))
                seguirFoco(w, static_cast<QMoveEvent *>(event));
            break;
        case QEvent::Wheel:
            if (auto *w = qobject_cast<QWidget *>(watched); w && takesWheel(w) && !w->hasFocus()) {
                // Not taken here: the application hands the wheel on to the parents, so the page
                // under the control scrolls.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The control with the keyboard, seen in a scroll area, stays seen when the page's layout moves it
    // (a block above it that takes its final height after the keyboard came to it): each area in which
    // its top was in view before the move and is not after it brings it back. A scroll of the area
    // (its content moved as a whole) is the user's and is left alone.
    static void seguirFoco(QWidget *movido, const QMoveEvent *evento)
    {
        // Runs for every widget that moves, so the cheap tests come first: only a visible widget
        // that is the focused one, or contains it, can have moved it.
        QWidget *foco = QApplication::focusWidget();
        if (!foco || (movido != foco && !movido->isAncestorOf(foco)) || !movido->isVisible())
            return;
        const QWidget *visor = movido->parentWidget();
        // A scroll area scrolls by moving its content widget inside the viewport, so the moved
        // widget's grandparent is the area itself. Without this exit, scrolling away from the
        // focused control would pull the view straight back.
        if (auto *propia = visor ? qobject_cast<QScrollArea *>(visor->parentWidget()) : nullptr;
            propia && propia->widget() == movido)
            return;
        // The move event arrives with the new position already in force, so positions mapped below
        // are those after the move; subtracting this shift gives those before it.
        const QPoint desplazamiento = evento->pos() - evento->oldPos();
        for (QWidget *w = movido->parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(w);
            // The moved widget must lie inside the area's content, not beside it as a scroll bar
            // does. This also ensures the viewport is an ancestor of the focused control, which
            // mapTo() requires.
            if (!area || !area->widget() || !area->widget()->isAncestorOf(movido))
                continue;
            const QPoint arriba = foco->mapTo(area->viewport(), QPoint(0, 0));
            const QRect vista = area->viewport()->rect();
            // With a viewport 400 high, a control at 380 pushed down 60 by a block above is now at
            // 440: in view before, out of view now, so it is brought back with a vertical margin
            // of 12. One the user had already scrolled out of view fails the first test and stays
            // there.
            if (vista.contains(arriba - desplazamiento) && !vista.contains(arriba))
                area->ensureWidgetVisible(foco, 0, 12);
        }
    }
    static bool pulsaConEnter(const QAbstractButton *b)
    {
        // The button that has its window's keyboard (the window's focus widget).
        const bool enfocado = b->hasFocus() || b->window()->focusWidget() == b;
        // hasFocus() is true only in the active window; the window's own focus widget also covers
        // a window that is not active at the moment.
        return enfocado && b->isEnabled() && b->isVisible() && !qobject_cast<const QCheckBox *>(b)
                && !qobject_cast<const QRadioButton *>(b);
    }
    static bool takesWheel(const QWidget *w)
    {
        return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
    }
};

} // namespace

void AppTheme::installControlDefaults()
{
    // The QPointer clears itself when the filter is destroyed along with its application, so a
    // later application object gets its own. With no application yet, nothing is installed and a
    // later call can still do it.
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new ControlDefaults(qApp);
    qApp->installEventFilter(installed);
    // The control that takes the keyboard comes into view in every scroll area it lies in, however
    // the keyboard came to it (Tab from outside the area, a page that opens on it): Qt scrolls only
    // for Tab from inside the area. A control whose top is already in view is left where it is, so
    // a page that opens on a list low on it still shows its head (a resident's allergies).
    QObject::connect(qApp, &QApplication::focusChanged, installed, [](QWidget *, QWidget *ahora) {
        // Goes from the innermost area outwards, so each outer area is tested after the inner ones
        // have scrolled. When the focus leaves the application `ahora` is null and the loop does
        // not run.
        for (QWidget *w = ahora ? ahora->parentWidget() : nullptr; w; w = w->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(w);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(ahora))
                continue;
            const QPoint arriba = ahora->mapTo(area->viewport(), QPoint(0, 0));
            if (!area->viewport()->rect().contains(arriba))
                area->ensureWidgetVisible(ahora, 0, 12);
        }
    });
}
