#pragma once
// The printed weekly menu: A4 landscape, the business's name, the week and the diet, and a table of
// the seven days by the five meals; one page when the week fits on it. Built as PDF bytes from the
// week's dishes (a long week takes a while: off the window's thread); the caller hands them to the
// printing service under nombreArchivoMenu().

#include "models/personal_model.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct MenuSemanalDoc
{
    std::optional<QString> comercio; // the business's name; "Residencia" when none or blank
    QDate lunes; // the Monday of the week
    QString dieta; // the diet whose dishes are printed
    QList<MenuModel> menus; // the week's dishes, every diet; the first match of a cell is printed
};

// The PDF bytes. Texts are written in the PDF standard Helvetica (Windows-1252: accents, ñ, ¿, ¡);
// characters outside it print as "?". Every text is printed whole: the title and the dishes wrap
// (a word wider than its column is broken), a week that does not fit on a page goes on over more
// pages with the table's header on each, a day moving whole to the next page when it fits on one
// and cut between its lines (its name on every part) when it does not. Throws AppError when the
// PDF cannot be built.
QByteArray menuSemanalPdf(const MenuSemanalDoc &doc);

// "Menu 2025-06-02.pdf".
QString nombreArchivoMenu(QDate lunes);
