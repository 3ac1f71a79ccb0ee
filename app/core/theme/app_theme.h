#pragma once
// The two themes. AppTheme::light() is the theme of the whole application; AppTheme::dark() is
// applied only to the widget of a screen that asks for it (sign-in frame, update and contract
// screens, profile).
//
// Screens pick a control's look through dynamic properties the style sheets know:
//  - QPushButton "class": "primary" (filled), "outlined", "text", "chip" (checkable); none is the
//    plain (elevated) button;
//  - QFrame "card" = true: white card with a light border; "dialog" = true: a dialog's panel;
//    "snackBar" = true: the transient message; "appBar" = true: the title row, whose QLabel has
//    "appBarTitle" = true; "divider" = true (a horizontal rule; a QFrame HLine/VLine also works): 1 px.
//  - QLabel "secondary" = true: secondary text (muted on light, lavender on dark).
// A property changed after the widget was shown needs style()->unpolish/polish to take effect.
//
// Colours of a subtree travel through style sheets, not palettes: under an application style sheet
// a label created without a parent and then put into a layout keeps the application palette
// (Qt 6.4), so a parent's setPalette() does not reach it. The dark sheet therefore sets the text
// colour itself; a screen that wants another colour for one widget gives it its own style sheet.

#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

class AppTheme
{
public:
    enum class Brightness { Light, Dark };

    static AppTheme light();
    static AppTheme dark();

    // "PT Sans" when the system has it, else the toolkit's default family.
    static QString fontFamily();

    // Sets palette, font and style sheet on the whole application.
    void applyToApplication() const;
    // Sets palette and style sheet on `widget` and its children only; the widget fills its
    // background with the theme's page colour.
    void applyTo(QWidget *widget) const;

    Brightness brightness = Brightness::Light;
    QPalette palette;
    QFont font;
    QString styleSheet;
};
