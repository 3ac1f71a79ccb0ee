#pragma once
// The printed weekly menu: one A4 landscape page with the business's name, the week and the diet,
// and a table of the seven days by the five meals. Built as PDF bytes from the week's dishes; the
// caller hands them to the printing service under nombreArchivoMenu().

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
// characters outside it print as "?". Dish texts wrap inside their cells; when a week does not fit
// on the page, the longest cells are cut with "…". Throws AppError when the PDF cannot be built.
QByteArray menuSemanalPdf(const MenuSemanalDoc &doc);

// "Menu 2025-06-02.pdf".
QString nombreArchivoMenu(QDate lunes);
