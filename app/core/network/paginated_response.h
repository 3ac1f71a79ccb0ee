#pragma once
// One page of a paged list: {"data": [...], "current_page": 1, "last_page": 3, "total": 42}.

#include "core/json/json_reader.h"

#include <QList>

template<typename T>
struct PaginatedResponse
{
    QList<T> data;
    qint64 currentPage = 0;
    qint64 lastPage = 0;
    qint64 total = 0;

    // `parser` turns one JSON object into a T. "data" must be a list of objects and the three
    // numbers JSON integers; anything else is a FormatError for the whole page.
    template<typename Parser>
    static PaginatedResponse fromJson(const Json &json, Parser &&parser)
    {
        const Json &page = json::object(json, QStringLiteral("página"));
        PaginatedResponse out;
        out.data = json::listOf<T>(page, "data", std::forward<Parser>(parser));
        out.currentPage = json::integer(page, "current_page");
        out.lastPage = json::integer(page, "last_page");
        out.total = json::integer(page, "total");
        return out;
    }
};
