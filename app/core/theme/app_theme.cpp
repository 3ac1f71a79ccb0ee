#include "core/theme/app_theme.h"

#include "core/theme/app_colors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QWidget>

namespace {

const QString kPreferredFamily = QStringLiteral("PT Sans");
// Body text size, in logical pixels.
constexpr int kBodyPixelSize = 14;

QColor color(QRgb rgb, qreal opacity = 1.0)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}

// Fills "{name}" placeholders of a style sheet template: colours as #RRGGBB or rgba(...), and
// {family} as the quoted font family.
QString fill(QString sheet, const QHash<QString, QColor> &colors)
{
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        const QColor &c = it.value();
        const QString value = c.alpha() == 255 ? c.name(QColor::HexRgb).toUpper()
                                               : QStringLiteral("rgba(%1, %2, %3, %4)")
                                                         .arg(c.red())
                                                         .arg(c.green())
                                                         .arg(c.blue())
                                                         .arg(c.alphaF(), 0, 'f', 2);
        sheet.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), value);
    }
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

// The controls of both themes; each theme fills the colour placeholders. Text fields: radius 10,
// the focus border drawn 2 px with the padding taken in by 1 px so the text does not move. Buttons:
// at least 64 by 48 (46 inside a 1 px border), radius 12.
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
QLabel[secondary="true"] {
    color: {secondaryText};
}
)";

// What only the application-wide light theme draws.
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
QFrame[snackBar="true"] {
    background-color: {text};
    border: none;
    border-radius: 12px;
}
QFrame[snackBar="true"] QLabel {
    color: {white};
    background: transparent;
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
)";

// The dark subtree sets its text colour itself (see app_theme.h); the control rules after it win.
const char kDarkFirst[] = R"(
QWidget {
    color: {white};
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
    const QHash<QString, QColor> colors {
            {QStringLiteral("white"), white},
            {QStringLiteral("text"), text},
            {QStringLiteral("border"), border},
            {QStringLiteral("fieldFill"), white},
            {QStringLiteral("fieldText"), text},
            {QStringLiteral("fieldBorder"), border},
            {QStringLiteral("fieldDisabledFill"), page},
            {QStringLiteral("focus"), purple},
            {QStringLiteral("selectionText"), white},
            {QStringLiteral("elevated"), QColor(0xF3, 0xEF, 0xF8)},
            {QStringLiteral("elevatedHover"), QColor(0xEC, 0xE6, 0xF4)},
            {QStringLiteral("elevatedPressed"), color(AppColors::lavender)},
            {QStringLiteral("buttonText"), purple},
            {QStringLiteral("primaryFill"), purple},
            {QStringLiteral("primaryText"), white},
            {QStringLiteral("primaryHover"), purple.lighter(112)},
            {QStringLiteral("primaryPressed"), purple.darker(115)},
            {QStringLiteral("outlinedText"), purple},
            {QStringLiteral("outline"), border},
            {QStringLiteral("textButton"), purple},
            {QStringLiteral("chipText"), text},
            {QStringLiteral("overlay"), color(AppColors::purple, 0.08)},
            {QStringLiteral("chipSelected"), color(AppColors::purple, 0.12)},
            {QStringLiteral("secondaryText"), muted},
            {QStringLiteral("disabledFill"), color(AppColors::darkPurple, 0.12)},
            {QStringLiteral("disabledText"), disabledText},
    };
    t.styleSheet = fill(QString::fromUtf8(kControls) + QString::fromUtf8(kLightOnly), colors);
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
    const QHash<QString, QColor> colors {
            {QStringLiteral("white"), white},
            {QStringLiteral("fieldFill"), QColor(Qt::transparent)},
            {QStringLiteral("fieldText"), white},
            {QStringLiteral("fieldBorder"), halfLavender},
            {QStringLiteral("fieldDisabledFill"), QColor(Qt::transparent)},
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
            {QStringLiteral("outlinedText"), white},
            {QStringLiteral("outline"), halfLavender},
            {QStringLiteral("textButton"), lavender},
            {QStringLiteral("chipText"), white},
            {QStringLiteral("overlay"), color(AppColors::lavender, 0.08)},
            {QStringLiteral("chipSelected"), color(AppColors::lavender, 0.16)},
            {QStringLiteral("secondaryText"), lavender},
            {QStringLiteral("disabledFill"), color(AppColors::lavender, 0.12)},
            {QStringLiteral("disabledText"), disabledText},
    };
    t.styleSheet = fill(QString::fromUtf8(kDarkFirst) + QString::fromUtf8(kControls), colors);
    return t;
}

void AppTheme::applyToApplication() const
{
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    qApp->setStyleSheet(styleSheet);
}

void AppTheme::applyTo(QWidget *widget) const
{
    if (!widget)
        return;
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setStyleSheet(styleSheet);
}
