#include "core/theme/app_theme.h"

#include "core/theme/app_colors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

namespace {

const QString kPreferredFamily = QStringLiteral("PT Sans");
// Body text size, in logical pixels.
constexpr int kBodyPixelSize = 14;
// The property that marks a dark page (set by applyTo of the dark theme, or by a dark bar).
const char kDarkProperty[] = "darkSurface";

QColor color(QRgb rgb, qreal opacity = 1.0)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity * c.alphaF());
    return c;
}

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
// values as they are, and {family} as the quoted font family.
QString fill(QString sheet, const QHash<QString, QColor> &colors, const QHash<QString, QString> &values = {})
{
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        sheet.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), css(it.value()));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sheet.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    sheet.replace(QStringLiteral("{family}"), QLatin1Char('"') + AppTheme::fontFamily() + QLatin1Char('"'));
    return sheet;
}

QFont themeFont()
{
    QFont font(AppTheme::fontFamily());
    font.setPixelSize(kBodyPixelSize);
    return font;
}

// Builds a palette from its roles; the disabled texts take `disabledText`.
QPalette makePalette(std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles,
                     const QColor &disabledText)
{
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

// The controls of both themes; each theme fills the colour placeholders. Text fields: radius 10,
// the focus border drawn 2 px with the padding taken in by 1 px so the text does not move. Buttons:
// at least 64 by 48 (46 inside a 1 px border), radius 12; with the focus their border is 2 px in the
// focus colour and the inside 1 px smaller, so nothing moves.
const char kControls[] = R"(
QLineEdit, QPlainTextEdit, QTextEdit {
    background-color: {fieldFill};
    color: {fieldText};
    border: 1px solid {fieldBorder};
    border-radius: 10px;
    selection-background-color: {focus};
    selection-color: {selectionText};
}
QLineEdit {
    padding: 9px 12px;
    min-height: 22px;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {
    border: 2px solid {focus};
}
QLineEdit:focus {
    padding: 8px 11px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled {
    color: {disabledText};
    background-color: {fieldDisabledFill};
}
AppTextField QLineEdit, AppTextField QLineEdit:focus, AppTextField QLineEdit:disabled {
    background: transparent;
    border: none;
    padding: 0px;
    margin: 0px;
    min-height: 0px;
    color: {white};
    selection-background-color: {coral};
    selection-color: {deep};
    lineedit-password-character: 8226;
    font-size: 15px;
}
QComboBox {
    background-color: {fieldFill};
    color: {fieldText};
    border: 1px solid {fieldBorder};
    border-radius: {comboRadius};
    padding: 0px 12px;
    min-height: 46px;
}
QComboBox:focus, QComboBox:on {
    border: 2px solid {focus};
    padding: 0px 11px;
    min-height: 44px;
}
QComboBox:disabled {
    color: {disabledText};
}
QComboBox::drop-down {
    border: none;
    width: 32px;
}
QComboBox::down-arrow {
    image: url({arrowImage});
    width: 16px;
    height: 16px;
}
QComboBox QAbstractItemView {
    background-color: {popupFill};
    color: {fieldText};
    border: 1px solid {fieldBorder};
    selection-background-color: {selectionFill};
    selection-color: {fieldText};
    outline: none;
}
QCheckBox {
    spacing: 10px;
    color: {bodyText};
}
QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 2px solid {checkBorder};
    border-radius: 4px;
    background-color: transparent;
}
QCheckBox::indicator:hover, QCheckBox::indicator:focus {
    border-color: {focus};
}
QCheckBox::indicator:checked {
    background-color: {checkFill};
    border-color: {checkFill};
    image: url({checkImage});
}
QCheckBox::indicator:checked:focus {
    border-color: {checkRing};
}
QCheckBox::indicator:disabled {
    border-color: {disabledText};
}
QPushButton {
    min-width: 30px;
    min-height: 46px;
    padding: 0px 16px;
    border: 1px solid transparent;
    border-radius: 12px;
    background-color: {elevated};
    color: {buttonText};
}
QPushButton:hover {
    background-color: {elevatedHover};
}
QPushButton:pressed {
    background-color: {elevatedPressed};
}
QPushButton:disabled {
    background-color: {disabledFill};
    color: {disabledText};
}
QPushButton[class="primary"] {
    background-color: {primaryFill};
    color: {primaryText};
    font: bold 15px {family};
}
QPushButton[class="primary"]:hover {
    background-color: {primaryHover};
}
QPushButton[class="primary"]:pressed {
    background-color: {primaryPressed};
}
QPushButton[class="primary"]:disabled {
    background-color: {disabledFill};
    color: {disabledText};
}
QPushButton[class="outlined"], QPushButton[class="text"], QPushButton[class="chip"] {
    background-color: transparent;
    color: {outlinedText};
    border: 1px solid {outline};
}
QPushButton[class="text"] {
    min-height: 38px;
    padding: 0px 12px;
    border-radius: 19px;
    border-color: transparent;
    color: {textButton};
}
QPushButton[class="chip"] {
    min-width: 0px;
    min-height: 30px;
    padding: 0px 12px;
    border-radius: 10px;
    color: {chipText};
}
QPushButton[class="outlined"]:hover, QPushButton[class="text"]:hover {
    background-color: {overlay};
}
QPushButton[class="outlined"]:disabled, QPushButton[class="text"]:disabled {
    background-color: transparent;
    color: {disabledText};
}
QPushButton[class="chip"]:checked {
    background-color: {chipSelected};
}
QPushButton:focus {
    border: 2px solid {focus};
    min-height: 44px;
    padding: 0px 15px;
}
QPushButton[class="primary"]:focus {
    border-color: {primaryRing};
}
QPushButton[class="text"]:focus {
    min-height: 36px;
    padding: 0px 11px;
}
QPushButton[class="chip"]:focus {
    min-height: 28px;
    padding: 0px 11px;
}
PrimaryButton {
    background-color: {brand};
    color: {white};
    border: 2px solid transparent;
    border-radius: 10px;
    padding: 0px 16px;
    min-height: 44px;
    max-height: 44px;
    font: 600 15px {family};
}
PrimaryButton:hover {
    background-color: {brandHover};
}
PrimaryButton:pressed {
    background-color: {brandPressed};
}
PrimaryButton:disabled {
    background-color: {brandDisabled};
    color: {onBrandDisabled};
}
PrimaryButton[busy="true"] {
    background-color: {brandBusy};
}
PrimaryButton:focus {
    border: 2px solid {primaryRing};
    padding: 0px 16px;
    min-height: 44px;
}
QToolButton[class="icon"] {
    border: 2px solid transparent;
    border-radius: 20px;
    background-color: transparent;
}
QToolButton[class="icon"]:hover {
    background-color: {iconHover};
}
QToolButton[class="icon"]:pressed {
    background-color: {iconPressed};
}
QToolButton[class="icon"]:focus {
    border-color: {focus};
}
QScrollArea {
    background: transparent;
    border: none;
}
QScrollArea > QWidget, QScrollArea > QWidget > QWidget {
    background: transparent;
}
QScrollBar:vertical {
    background: transparent;
    width: 10px;
    margin: 2px 2px 2px 0px;
}
QScrollBar:horizontal {
    background: transparent;
    height: 10px;
    margin: 0px 2px 2px 2px;
}
QScrollBar::handle:vertical, QScrollBar::handle:horizontal {
    background: {scrollHandle};
    border-radius: 4px;
}
QScrollBar::handle:vertical {
    min-height: 32px;
}
QScrollBar::handle:horizontal {
    min-width: 32px;
}
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover {
    background: {scrollHandleHover};
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: transparent;
}
QLabel[secondary="true"] {
    color: {secondaryText};
}
QLabel[textRole="title"] {
    color: {titleText};
    font-size: 24px;
    font-weight: {titleWeight};
}
QLabel[textRole="subtitle"] {
    color: {titleText};
    font-size: 18px;
    font-weight: bold;
}
QLabel[textRole="body"] {
    color: {bodyText};
    font-size: 14px;
}
QLabel[textRole="caption"] {
    color: {captionText};
    font-size: 13px;
}
QLabel[textRole="error"] {
    color: {errorText};
    font-size: 12px;
}
QLabel[strong="true"] {
    font-weight: bold;
}
QLabel[tone="success"] {
    color: {successTone};
}
QLabel[tone="warning"] {
    color: {warningTone};
}
QLabel[tone="error"] {
    color: {errorTone};
}
QFrame[snackBar="true"] {
    background-color: {snackFill};
    border: none;
    border-radius: 12px;
}
QFrame[snackBar="true"] QLabel {
    color: {snackText};
    background: transparent;
}
)";

// What only the application-wide light theme draws: dialogs, cards, the bars of the frame.
const char kLightOnly[] = R"(
QDialog {
    background-color: {white};
}
QFrame[dialog="true"] {
    background-color: {white};
    border: none;
    border-radius: 20px;
}
QFrame[card="true"] {
    background-color: {white};
    border: 1px solid {border};
    border-radius: 16px;
}
QFrame[snackBar="true"][onDark="true"] {
    background-color: {lavender};
}
QFrame[snackBar="true"][onDark="true"] QLabel {
    color: {darkPurple};
}
QFrame[appBar="true"] {
    background-color: {white};
    border: none;
    border-bottom: 1px solid {border};
}
QLabel[appBarTitle="true"] {
    color: {text};
    font: bold 19px {family};
}
QFrame[divider="true"], QFrame[frameShape="HLine"], QFrame[frameShape="VLine"] {
    background-color: {border};
    border: none;
}
QFrame[divider="true"], QFrame[frameShape="HLine"] {
    min-height: 1px;
    max-height: 1px;
}
QFrame[frameShape="VLine"] {
    min-width: 1px;
    max-width: 1px;
}
QToolTip {
    color: {white};
    background-color: {text};
    border: none;
    padding: 4px 8px;
}
#filaTitulo {
    background-color: {brand};
    border: none;
}
#filaTitulo QLabel {
    color: {white};
    background: transparent;
    font-size: 16px;
    font-weight: bold;
}
#filaTitulo QToolButton[class="icon"]:focus {
    border-color: {white};
}
#homeTopBar {
    background-color: {darkPurple};
    border: none;
}
#homeTopBar QLabel {
    color: {white};
    background: transparent;
}
#homeTopBar QLabel[secondary="true"] {
    color: {lavender};
}
#homeTopBar #separadorBarra {
    background-color: {barRule};
    border: none;
}
#homeTopBar QToolButton[class="icon"]:focus {
    border-color: {coral};
}
)";

// The dark subtree sets its text colour itself (see app_theme.h); the control rules after it win.
const char kDarkFirst[] = R"(
QWidget {
    color: {white};
}
)";

// What only dark pages draw: their panels and the sign-in frame's own pieces.
const char kDarkOnly[] = R"(
QFrame[card="true"] {
    background-color: {cardFill};
    border: 1px solid {cardBorder};
    border-radius: 16px;
}
QFrame[card="true"]:hover, QFrame[card="true"]:focus {
    background-color: {cardHover};
    border-color: {cardHoverBorder};
}
QFrame[card="true"][static="true"]:hover {
    background-color: {cardFill};
    border-color: {cardBorder};
}
QFrame[card="true"] QLabel {
    background: transparent;
    border: none;
}
QLabel#authTagline {
    color: {lavender};
    font-size: 17px;
}
QLabel#businessName {
    color: {white};
    font-size: 16px;
    font-weight: 600;
}
LoginGoogleButton {
    background: transparent;
    color: {white};
    border: 1px solid {outline};
    border-radius: 10px;
    min-height: 46px;
    max-height: 46px;
    padding: 0px 16px;
    font: 600 15px {family};
}
LoginGoogleButton:hover {
    background-color: {overlay};
}
LoginGoogleButton:pressed {
    background-color: {chipSelected};
}
LoginGoogleButton:focus {
    border: 2px solid {focus};
    min-height: 44px;
    max-height: 44px;
    padding: 0px 15px;
}
LoginGoogleButton:disabled {
    color: {disabledText};
    border-color: {disabledFill};
}
#avisoActualizacion QLabel#avisoTitulo {
    color: {white};
}
#avisoActualizacion QLabel#avisoNotas {
    color: {lavender};
}
#avisoActualizacion QPushButton#avisoActualizar {
    color: {white};
}
#insigniaLogo {
    background-color: {coral};
    border-radius: 12px;
}
)";

} // namespace

QString AppTheme::fontFamily()
{
    static const bool installed = QFontDatabase::families().contains(kPreferredFamily);
    return installed ? kPreferredFamily : QFont().family();
}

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
            {QStringLiteral("successTone"), color(AppColors::success)},
            {QStringLiteral("warningTone"), color(AppColors::warning)},
            {QStringLiteral("errorTone"), color(AppColors::error)},
            {QStringLiteral("scrollHandle"), color(AppColors::muted, 0.35)},
            {QStringLiteral("scrollHandleHover"), color(AppColors::muted, 0.55)},
            {QStringLiteral("checkBorder"), muted},
            {QStringLiteral("checkFill"), purple},
            {QStringLiteral("checkRing"), text},
            {QStringLiteral("snackFill"), text},
            {QStringLiteral("snackText"), white},
    });
    const QHash<QString, QString> values {
            {QStringLiteral("titleWeight"), QStringLiteral("bold")},
            {QStringLiteral("comboRadius"), QStringLiteral("10px")},
            {QStringLiteral("arrowImage"), QStringLiteral(":/assets/theme/arrow_down_muted.svg")},
            {QStringLiteral("checkImage"), QStringLiteral(":/assets/theme/check_on_purple.svg")},
    };
    t.styleSheet = fill(QString::fromUtf8(kControls) + QString::fromUtf8(kLightOnly), colors, values);
    return t;
}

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
            {QStringLiteral("successTone"), color(AppColors::successOnDark)},
            {QStringLiteral("warningTone"), color(AppColors::warningOnDark)},
            {QStringLiteral("errorTone"), color(AppColors::errorOnDark)},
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
    t.styleSheet = fill(QString::fromUtf8(kDarkFirst) + QString::fromUtf8(kControls)
                                + QString::fromUtf8(kDarkOnly),
                        colors, values);
    return t;
}

void AppTheme::applyToApplication() const
{
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    qApp->setStyleSheet(styleSheet);
    installControlDefaults();
}

void AppTheme::applyTo(QWidget *widget) const
{
    if (!widget)
        return;
    widget->setProperty(kDarkProperty, brightness == Brightness::Dark);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setStyleSheet(styleSheet);
}

void AppTheme::paintPage(QWidget *page)
{
    if (!page)
        return;
    QPalette p = page->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(AppColors::page));
    page->setPalette(p);
    page->setAutoFillBackground(true);
}

void AppTheme::markDark(QWidget *widget)
{
    if (widget)
        widget->setProperty(kDarkProperty, true);
}

bool AppTheme::isDark(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kDarkProperty);
        if (v.isValid())
            return v.toBool();
    }
    return false;
}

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
    }
    return {};
}

QColor AppTheme::tone(Tone t, const QWidget *on)
{
    return tone(t, isDark(on) ? Brightness::Dark : Brightness::Light);
}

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

QLabel *AppTheme::label(const QString &text, TextRole role, Qt::Alignment align, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setText(text);
    setRole(l, role);
    return l;
}

void AppTheme::setRole(QLabel *label, TextRole role, bool strong)
{
    if (!label)
        return;
    if (label->textFormat() == Qt::AutoText)
        label->setTextFormat(Qt::PlainText);
    label->setProperty("textRole", roleName(role));
    label->setProperty("strong", strong);
    if (label->style()) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

void AppTheme::setTone(QLabel *label, std::optional<Tone> tone)
{
    if (!label)
        return;
    static const char *const nombres[] = {"success", "warning", "error"};
    label->setProperty("tone", tone ? QString::fromLatin1(nombres[int(*tone)]) : QString());
    if (label->style()) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

void AppTheme::drawFocusRing(QPainter &painter, const QWidget *widget, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(isDark(widget) ? AppColors::coral : AppColors::purple), 2));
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
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                if (takesWheel(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                    w->setFocusPolicy(Qt::StrongFocus);
                if (auto *l = qobject_cast<QLabel *>(w); l && l->textFormat() == Qt::AutoText)
                    l->setTextFormat(Qt::PlainText);
            }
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
    static bool takesWheel(const QWidget *w)
    {
        return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
    }
};

} // namespace

void AppTheme::installControlDefaults()
{
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new ControlDefaults(qApp);
    qApp->installEventFilter(installed);
}
