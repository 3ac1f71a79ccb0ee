#pragma once
// The two themes. AppTheme::light() is the theme of the whole application; AppTheme::dark() is
// applied only to the widget of a screen that asks for it (sign-in frame, update and contract
// screens, profile), which becomes a dark page.
//
// Screens name roles, never colours:
//  - text: AppTheme::label(text, TextRole::Title) or AppTheme::setRole(label, role) give a label its
//    size, weight and colour from the theme of the page it is on (title, subtitle, body, caption,
//    error); "strong" makes body or caption bold. Labels made this way show plain text.
//  - tones: AppTheme::tone(Tone::Error, widget) is the colour of a success, warning or error mark,
//    as it reads on the widget's page (light or dark).
//  - QPushButton "class": "primary" (filled), "outlined", "text", "chip" (checkable); none is the
//    plain (elevated) button; QToolButton "class" = "icon": a flat round icon button.
//  - QFrame "card" = true: a card (white on light pages, a soft lavender panel on dark ones);
//    "dialog" = true: a dialog's panel; "snackBar" = true: the transient message; "appBar" = true:
//    the title row, whose QLabel has "appBarTitle" = true; "divider" = true (a horizontal rule; a
//    QFrame HLine/VLine also works): 1 px.
//  - QLabel "secondary" = true: secondary text (muted on light, lavender on dark).
//  - roles of the screens (assets/theme/roles.qss), through darRol(widget, "chip", "error"): texts
//    "tituloSeccion", "tituloDialogo", "tituloFicha", "negrita", "pequena", "destacada", "nota",
//    "importe"; "chip" (QFrame or QLabel; "borde" = true: outlined), "insignia" (badge), "banner",
//    "panel" (a soft tinted panel), "cajaCampo" (the white box around a bare field),
//    "cajaResultados", "tarjetaBlanca"; QPushButton "opcion" (left-aligned); QToolButton
//    "sinFlecha"; QTabWidget "pestanasBlancas". Tones ("tono"): "exito", "aviso", "error", "info", "marca",
//    "atencion"; a QLabel with a tone and no role is a text in that tone, a QPushButton with
//    "exito" a filled green button.
// A property changed after the widget was shown needs style()->unpolish/polish to take effect
// (setRole does it).
//
// Colours of a subtree travel through style sheets, not palettes: under an application style sheet
// a label created without a parent and then put into a layout keeps the application palette
// (Qt 6.4), so a parent's setPalette() does not reach it. The dark sheet therefore sets the text
// colour itself; a screen that wants another colour for one widget gives it a role.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

enum class TextRole { Title, Subtitle, Body, Caption, Error };
enum class Tone { Success, Warning, Error, Info };

class AppTheme
{
public:
    enum class Brightness { Light, Dark };

    static AppTheme light();
    static AppTheme dark();

    // "PT Sans" when the system has it, else the toolkit's default family.
    static QString fontFamily();

    // Sets palette, font and style sheet on the whole application, and the behaviour every control
    // shares (see installControlDefaults).
    void applyToApplication() const;
    // Makes `widget` a page of this theme: its palette and style sheet reach its children, and it
    // fills its background with the theme's page colour.
    void applyTo(QWidget *widget) const;

    // A page of the light theme that does not take the light sheet again (the application has it):
    // it only fills its background with the light page colour, so nothing behind shows through.
    static void paintPage(QWidget *page);

    // Marks a dark element of a light page (the top bar): what lies on it takes the tones and the
    // focus ring of dark pages. The element paints its own ground.
    static void markDark(QWidget *widget);
    // Whether `widget` lies on a dark page (a widget made dark with applyTo, or inside one).
    static bool isDark(const QWidget *widget);

    static QColor tone(Tone tone, Brightness on = Brightness::Light);
    static QColor tone(Tone tone, const QWidget *on);

    // Text roles. The label shows plain text: text from the service or from users never turns into
    // markup.
    static QLabel *label(const QString &text, TextRole role, Qt::Alignment align = Qt::AlignLeft,
                         QWidget *parent = nullptr);
    static void setRole(QLabel *label, TextRole role, bool strong = false);
    static QString roleName(TextRole role);
    // Gives `widget` a role of roles.qss and a tone (empty: none), and polishes it again.
    static void darRol(QWidget *widget, const QString &rol, const QString &tono = {});
    // The tone of roles.qss a colour of AppColors stands for ("exito" for success, "marca" for the
    // brand purple, ...); empty for any other colour (neutral).
    static QString nombreTono(const QColor &color);

    // The contrast ratio of two opaque colours (WCAG 2), from 1 to 21.
    static double contraste(const QColor &a, const QColor &b);
    // `color` darkened as little as needed for a text on `fondo` to reach 4.5:1 (a colour that
    // already reaches it is given back as it is). For texts in a colour that is data or a tone.
    static QColor legible(const QColor &color, const QColor &fondo = QColor(Qt::white));
    // The coral of filled surfaces under white text and icons (an urgent pill, a large main
    // button), as little darker as the white on it needs: 4.5:1, or 3:1 for large text (`grande`).
    static QColor coralBajoBlanco(bool grande);
    // The translucent white of a quiet pill on a dark ground.
    static QColor veloBlanco();

    // A 2 px ring in the focus colour of the widget's page, around `rect` with corner `radius`;
    // painted widgets call it when they have the keyboard focus.
    static void drawFocusRing(QPainter &painter, const QWidget *widget, const QRectF &rect, qreal radius);

    // Behaviour every control of the application shares, installed once on the application:
    //  - combo and spin boxes take the mouse wheel only while they have the focus; otherwise the wheel
    //    scrolls the page under them (and a wheel never gives them the focus);
    //  - labels left in Qt's automatic text format show plain text;
    //  - Enter on a focused button presses it, as Space does (a check box or a radio button leaves
    //    Enter to the form's or the dialog's default action);
    //  - the control that takes the keyboard is scrolled into view in every scroll area it lies in;
    //  - an icon button is named by its tooltip and a field by its label or hint (nombrarControl).
    static void installControlDefaults();

    Brightness brightness = Brightness::Light;
    QPalette palette;
    QFont font;
    QString styleSheet;
};
